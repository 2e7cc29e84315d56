// The items placed on a cadastral sheet: plain boxes (kind 0) and boxes that show another
// cadastral map file reduced into them (kind 1). An item is placed against the map frame of
// its document (the box of tafilec::Frame) or at its own position, drawn framed, and its content is
// drawn on a second canvas that maps the content's extent onto the item's box.
//
// The item list is stored inside the cadastral map file: an int32 count, then per item its
// int32 kind and its own data (a linked map: its file name as an int32 length and that
// many bytes). Integers are little-endian.
//
// Coordinates are world units of the document (y grows upwards). Main thread only.
#pragma once

#include "core/collection.h"
#include "core/mapobject.h"
#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class tafilec;

class tcaditem : public tmapobject {
public:
    // Own box (0, 0, 100, 100), shown, tied to the frame's right and bottom edges, framed,
    // scales 1.
    tcaditem(tafilec* document, int32_t value);

    tsinglerect Rect{0, 0, 100, 100};
    int32_t Value = 0; // carried, not read here
    uint8_t Shown = 1;
    uint8_t AtFrameLeft = 0;
    uint8_t AtFrameRight = 1;
    uint8_t AtFrameTop = 0;
    uint8_t AtFrameBottom = 1;
    uint8_t Framed = 1;
    float X = 0, Y = 0; // lower-left corner when not tied to the frame; 0 takes the first placement
    float XScale = 1, YScale = 1;
    tafilec* Document = nullptr; // not owned

    virtual int32_t Kind() const { return 0; }
    void Draw(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void DrawPen(bool& stop, trealcanvas& canvas);
    void CalcBounds() override { Bounds = Rect; }
    void GetName(std::string& text) const override { text = "box"; }

    // The world box the item takes on the sheet (the frame placement described above).
    tsinglerect Placement();

    virtual void DrawContent(bool& stop, trealcanvas& canvas);
    virtual void DrawContentColor(bool& stop, trealcanvas& canvas, uint32_t colour);
    virtual void DrawContentPen(bool& stop, trealcanvas& canvas);
    virtual float ContentHeight();
    virtual float ContentWidth();
    virtual tsinglerect ContentBounds();
    virtual void StoreExtra(std::string& stream) const {}
    // Reads the item's own data at pos; a failure's message (Windows-1251) names the problem.
    virtual Status LoadExtra(std::string_view stream, size_t& pos) { return {}; }
    virtual void FreeContent() {}

private:
    enum class tpass { Screen, Colour, Pen };
    void Place(bool& stop, trealcanvas& canvas, tpass pass, uint32_t colour);
};

// A box that shows the cadastral map file FileName, read on first use and read again when
// the file changed more than 10 seconds after the time it was read. What fails in reading
// or drawing the linked map goes to the DrawErrors of the item's document.
class tcadlinkitem : public tcaditem {
public:
    using tcaditem::tcaditem;
    ~tcadlinkitem() override;

    std::string FileName;
    std::unique_ptr<tafilec> Linked;
    std::filesystem::file_time_type FileTime{};

    int32_t Kind() const override { return 1; }
    void GetName(std::string& text) const override { text = FileName; }
    void DrawContent(bool& stop, trealcanvas& canvas) override;
    void DrawContentColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void DrawContentPen(bool& stop, trealcanvas& canvas) override;
    float ContentHeight() override;
    float ContentWidth() override;
    tsinglerect ContentBounds() override;
    void StoreExtra(std::string& stream) const override;
    Status LoadExtra(std::string_view stream, size_t& pos) override;
    void FreeContent() override;
    // Drops a linked document whose file changed, and reads the file when none is held.
    void Refresh();

private:
    void PassDrawErrors();
};

// The items of a sheet; owns them.
class tcaditems : public tcollection {
public:
    // The longest file name a linked-map item may store.
    static constexpr int32_t MaxFileNameLength = 4096;

    explicit tcaditems(tafilec* document);
    ~tcaditems() override;
    tafilec* Document = nullptr;

    tcaditem* Item(int32_t index) const { return static_cast<tcaditem*>(At(index)); }
    void Draw(bool& stop, trealcanvas& canvas);
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour);
    void DrawPen(bool& stop, trealcanvas& canvas);

    void Store(std::string& stream) const;
    // Reads the list at pos. When a count, a kind or a length is wrong the items read so
    // far are dropped and the failure's message (Windows-1251) names the item and the bad
    // value.
    [[nodiscard]] Status Load(std::string_view stream, size_t& pos);
};

} // namespace qm
