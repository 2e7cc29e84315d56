/*
 * Draws boxed items on a map sheet and writes and reads their list. The three drawing calls meet
 * in Place, which asks Placement for the box and maps the item's content onto it through a second
 * canvas, so content is drawn in its own coordinates. A linked item shows another map file; its
 * size and drawing methods call Refresh first, which loads the file or reloads it after a change.
 * The list owns its items, and Store and Load must keep the same order of fields.
 */
#include "map/cadastre/caditems.h"

#include "core/codepage.h"
#include "core/realcanvas.h"
#include "map/cadastre/afilec.h"
#include "map/sheet/ramka.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qm {

namespace {

// Lowest byte first on any machine: 258 goes out as 2, 1, 0, 0. GetInt32 reads the same order.
void PutInt32(std::string& stream, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        stream += static_cast<char>((u >> (8 * i)) & 0xFF);
}

bool GetInt32(std::string_view stream, size_t& pos, int32_t& v) {
    // pos is compared with the size first, because the unsigned subtraction would wrap if pos lay
    // beyond the end. On failure pos does not move.
    if (pos > stream.size() || stream.size() - pos < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<uint8_t>(stream[pos + i])) << (8 * i);
    v = static_cast<int32_t>(u);
    pos += 4;
    return true;
}

} // namespace

// --- Box ---

tcaditem::tcaditem(tafilec* document, int32_t value) : Value(value), Document(document) {}

tsinglerect tcaditem::Placement() {
    const float w = ContentWidth() * XScale, h = ContentHeight() * YScale;
    const tsinglerect frame = Document && Document->Frame ? Document->Frame->box : tsinglerect{0, 0, 0, 0};
    const float left = std::min(frame.Left, frame.Right), right = std::max(frame.Left, frame.Right);
    const float lower = std::min(frame.Top, frame.Bottom), upper = std::max(frame.Top, frame.Bottom);
    // The left edge wins over the right when both are set. In a frame from 0 to 100 an item 20
    // wide at the right edge gets x = 80.
    const float x = AtFrameLeft ? left : AtFrameRight ? right - w : X;
    // A 0 in X means not placed yet: it takes the first position found and keeps it, while an
    // anchored box is still worked out from the frame each time.
    if (X == 0) X = x;
    // y is the lower edge of the box, so the item's height is taken off at the top of the frame
    // and not at the bottom.
    const float y = AtFrameTop ? upper - h : AtFrameBottom ? lower : Y;
    if (Y == 0) Y = y;
    return {x, y, x + w, y + h};
}

void tcaditem::Place(bool& stop, trealcanvas& canvas, tpass pass, uint32_t colour) {
    if (!Shown || stop) return;
    const tsinglerect box = Placement();
    if (Framed) {
        if (pass == tpass::Colour) canvas.SetPenColor(colour);
        canvas.RectOutline(box);
    }
    const tdevicerect device = canvas.RectToDevice(box);
    // The inner canvas stretches the content's bounds over the box on the device. Plotter and
    // PrintMode are handed on so that the content is drawn for the same kind of output.
    trealcanvas inner(canvas.Device, device, ContentBounds());
    inner.Plotter = canvas.Plotter;
    inner.PrintMode = canvas.PrintMode;
    switch (pass) {
    case tpass::Screen:
        DrawContent(stop, inner);
        break;
    case tpass::Colour:
        DrawContentColor(stop, inner, colour);
        break;
    case tpass::Pen:
        DrawContentPen(stop, inner);
        break;
    }
    // The outer canvas gives its pen back to the device.
    canvas.SetDevice(canvas.Device);
}

void tcaditem::Draw(bool& stop, trealcanvas& canvas) {
    Place(stop, canvas, tpass::Screen, 0);
}

void tcaditem::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    Place(stop, canvas, tpass::Colour, colour);
}

void tcaditem::DrawPen(bool& stop, trealcanvas& canvas) {
    Place(stop, canvas, tpass::Pen, 0);
}

void tcaditem::DrawContent(bool&, trealcanvas& canvas) {
    canvas.SetPenColor(0);
    canvas.RectOutline(Rect);
}

void tcaditem::DrawContentColor(bool&, trealcanvas& canvas, uint32_t colour) {
    canvas.SetPenColor(colour);
    canvas.RectOutline(Rect);
}

void tcaditem::DrawContentPen(bool& stop, trealcanvas& canvas) {
    DrawContent(stop, canvas);
}

float tcaditem::ContentHeight() {
    return Rect.Bottom - Rect.Top;
}

float tcaditem::ContentWidth() {
    return Rect.Right - Rect.Left;
}

tsinglerect tcaditem::ContentBounds() {
    return Rect;
}

// --- Linked map ---

tcadlinkitem::~tcadlinkitem() {
    Linked.reset();
}

void tcadlinkitem::Refresh() {
    std::error_code ec;
    const bool exists = !FileName.empty() && std::filesystem::exists(FileName, ec);
    if (Linked && exists) {
        const auto time = std::filesystem::last_write_time(FileName, ec);
        // The file must be more than 10 seconds newer than the loaded one: a stamp 9 seconds later
        // does not cause a reload. If the time cannot be read, the loaded map stays.
        if (!ec && time > FileTime + std::chrono::seconds(10)) Linked.reset();
    }
    // A loaded map outlives its file: when the file disappears, the map goes on being drawn.
    if (Linked || !exists) return;
    // Linked is set before reading and stays set after a failure, so a broken file is not read
    // again at each drawing but only after it changes.
    Linked = std::make_unique<tafilec>(Document ? Document->Owner : nullptr, Rect);
    // A file that cannot be read leaves the box empty; this runs inside drawings, so the
    // failure waits for the window in the document's list.
    if (const Result<tcadfilereport> read = Linked->LoadFromFile(FileName, nullptr, 0); !read.ok() && Document)
        Document->DrawErrors.Record(read.status().message());
    Linked->RecalcBounds({}, true);
    FileTime = std::filesystem::last_write_time(FileName, ec);
}

void tcadlinkitem::DrawContent(bool& stop, trealcanvas& canvas) {
    Refresh();
    if (!Linked) return;
    Linked->Draw(stop, canvas, false);
    PassDrawErrors();
}

void tcadlinkitem::DrawContentColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    Refresh();
    if (!Linked) return;
    Linked->DrawColor(stop, canvas, false, colour);
    PassDrawErrors();
}

void tcadlinkitem::DrawContentPen(bool& stop, trealcanvas& canvas) {
    Refresh();
    if (!Linked) return;
    Linked->DrawPen(stop, canvas, false);
    PassDrawErrors();
}

// The window reads the list of the document it shows, not the linked one's.
void tcadlinkitem::PassDrawErrors() {
    if (!Document || !Linked) return;
    for (const std::string& text : Linked->DrawErrors.Take())
        Document->DrawErrors.Record(text);
}

// Without a loaded map width and height are 0, so the box shrinks to a point at its place.
float tcadlinkitem::ContentHeight() {
    Refresh();
    return Linked ? Linked->Bounds.Bottom - Linked->Bounds.Top : 0;
}

float tcadlinkitem::ContentWidth() {
    Refresh();
    return Linked ? Linked->Bounds.Right - Linked->Bounds.Left : 0;
}

tsinglerect tcadlinkitem::ContentBounds() {
    Refresh();
    return Linked ? Linked->Bounds : Rect;
}

void tcadlinkitem::StoreExtra(std::string& stream) const {
    PutInt32(stream, static_cast<int32_t>(FileName.size()));
    stream += FileName;
}

Status tcadlinkitem::LoadExtra(std::string_view stream, size_t& pos) {
    int32_t length = 0;
    if (!GetInt32(stream, pos, length)) return Status(1, W1251("липсва дължината на името на файла"));
    if (length < 0 || length > tcaditems::MaxFileNameLength || static_cast<size_t>(length) > stream.size() - pos)
        return Status(1, W1251("дължина на името на файла ") + std::to_string(length) + W1251(", остават ") +
                             std::to_string(stream.size() - pos) + W1251(" байта"));
    FileName.assign(stream.substr(pos, static_cast<size_t>(length)));
    pos += static_cast<size_t>(length);
    return {};
}

void tcadlinkitem::FreeContent() {
    Linked.reset();
}

// --- List ---

tcaditems::tcaditems(tafilec* document) : tcollection(2, 2), Document(document) {}

tcaditems::~tcaditems() {
    FreeAll();
}

void tcaditems::Draw(bool& stop, trealcanvas& canvas) {
    // stop is tested before each item, so an item that sets it ends the drawing of the list.
    for (int32_t i = 0; i < Count() && !stop; ++i)
        Item(i)->Draw(stop, canvas);
}

void tcaditems::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    for (int32_t i = 0; i < Count() && !stop; ++i)
        Item(i)->DrawColor(stop, canvas, colour);
}

void tcaditems::DrawPen(bool& stop, trealcanvas& canvas) {
    for (int32_t i = 0; i < Count() && !stop; ++i)
        Item(i)->DrawPen(stop, canvas);
}

void tcaditems::Store(std::string& stream) const {
    PutInt32(stream, Count());
    for (tbaseobject* item : Items()) {
        const auto& it = *static_cast<const tcaditem*>(item);
        PutInt32(stream, it.Kind());
        it.StoreExtra(stream);
    }
}

Status tcaditems::Load(std::string_view stream, size_t& pos) {
    // Loaded items are added after those already present. A failure removes the new ones from the
    // end backwards, so the list is as it was, though pos stays where reading stopped.
    const int32_t before = Count();
    auto fail = [&](std::string text) {
        while (Count() > before)
            AtFree(Count() - 1);
        return Status(1, std::move(text));
    };
    int32_t count = 0;
    if (!GetInt32(stream, pos, count)) return fail(W1251("Списъкът на обектите на листа е непълен."));
    // Every item takes at least its four-byte kind.
    if (count < 0 || static_cast<size_t>(count) > (stream.size() - pos) / 4)
        return fail(W1251("Грешен брой обекти на листа: ") + std::to_string(count));
    for (int32_t i = 0; i < count; ++i) {
        const std::string where = W1251("Обект ") + std::to_string(i + 1) + ": ";
        int32_t kind = 0;
        if (!GetInt32(stream, pos, kind)) return fail(where + W1251("липсва видът"));
        std::unique_ptr<tcaditem> item;
        if (kind == 0)
            item = std::make_unique<tcaditem>(Document, 0);
        else if (kind == 1)
            item = std::make_unique<tcadlinkitem>(Document, 0);
        else
            return fail(where + W1251("непознат вид ") + std::to_string(kind));
        if (const Status extra = item->LoadExtra(stream, pos); !extra.ok()) return fail(where + extra.message());
        // Until here the pointer owns the item, so an early return frees it; from here the list
        // does.
        Insert(item.release());
    }
    return {};
}

} // namespace qm
