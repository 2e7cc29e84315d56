// The territory section: for every land territory its contour groups, each a name, two
// values and the contour records ended by an empty string; an empty string ends the
// section. Contours refer to the lines of the line section by the writer's numbers.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace qm::cadmap {

namespace {

// The layer given to a contour whose layout carries no layer byte.
constexpr uint8_t NoLayer = 127;
// The smallest line reference: an int32, or three bytes in V6.11.
constexpr size_t RefSize = 4, ShortRefSize = 3;

// Names and numbers are held in the OEM code page, so they are converted before they join the ANSI
// message text.
std::string GroupWhat(const std::string& name) {
    return W1251("Група ") + OemToAnsiStr(name);
}

std::string ContourWhat(const std::string& group, const std::string& number) {
    return GroupWhat(group) + W1251(", контур ") + OemToAnsiStr(TrimSpaces(number));
}

// Writes one contour record in the field order that ReadContour takes for the current layout. The
// line numbers in w.Numbers must be complete before this runs, since the references are looked up
// there.
void WriteContour(twriter& w, tcontour& c, const std::string& groupName) {
    tout& o = w.Out;
    std::string number = c.Name;
    if (TrimSpaces(number).empty()) {
        // An empty number would end the group when read back.
        number = " ";
        w.Warn.Add(GroupWhat(groupName) + W1251(": контур без номер е записан с номер интервал"));
    }
    const auto what = [&] { return ContourWhat(groupName, number); };
    o.Str(number, w.Warn, what);
    o.Point({c.LabelX, c.LabelY});
    o.Point({c.Label2X, c.Label2Y});
    o.Point({c.Label3X, c.Label3Y});
    o.Int32(c.CadValue);
    o.Byte(c.Linear);
    o.Int16(c.CadWord);
    o.Byte(c.ScaleRange.Low);
    o.Byte(c.ScaleRange.High);
    o.Byte(c.Layer);
    o.Int16(c.ObjectNo);

    // The pair count is stored in one byte, so a longer list is cut at 255 and the loss is
    // reported.
    int32_t pairs = c.InnerRefs ? c.InnerRefs->Count() : 0;
    if (pairs > 255) {
        w.Warn.Add(what() + W1251(": записани са 255 от ") + std::to_string(pairs) + W1251(" двойки вътрешни контури"));
        pairs = 255;
    }
    o.Byte(static_cast<uint8_t>(pairs));
    for (int32_t k = 0; k < pairs; ++k) {
        o.Str(c.InnerRefs->Item(k)->First, w.Warn, what);
        o.Str(c.InnerRefs->Item(k)->Second, w.Warn, what);
    }

    // The references are gathered before the count is written, because lines missing from
    // w.Numbers are skipped and the count must match what follows it.
    std::vector<int32_t> refs;
    for (const tlineref* ref = c.Lines; ref; ref = ref->Next) {
        const auto found = w.Numbers.find(ref->Line);
        if (found == w.Numbers.end()) {
            w.Warn.Add(what() + W1251(": линия извън документа не е записана"));
            continue;
        }
        refs.push_back(ref->Forward ? found->second : -found->second);
    }
    // The count is a signed int16, so 32767 is the most a record can hold.
    if (refs.size() > 32767) {
        w.Warn.Add(what() + W1251(": записани са 32767 от ") + std::to_string(refs.size()) + W1251(" линии"));
        refs.resize(32767);
    }
    o.Int16(static_cast<int16_t>(refs.size()));
    for (int32_t ref : refs)
        o.Int32(ref);
}

// A contour read but not filed leaves the lists of its lines and is freed.
void FreeContour(tcontour* c) {
    // Each line was given a pointer to the contour by LinkContour; deleting the contour first
    // would leave those pointers dangling.
    for (tlineref* ref = c->Lines; ref; ref = ref->Next)
        ref->Line->RemoveContour(c);
    delete c;
}

// Owns a contour while it is being read, so that a format error or an early return unlinks and
// frees it. Setting c to null hands the contour over.
struct tcontourguard {
    tcontour* c;
    ~tcontourguard() {
        if (c) FreeContour(c);
    }
};

// Points on the edge count as inside; Top is the smaller y and Bottom the larger.
bool Outside(const tsinglerect& box, float x, float y) {
    return x < box.Left || x > box.Right || y < box.Top || y > box.Bottom;
}

// One contour record after its number; returns it when it is to be filed, else null.
tcontour* ReadContour(treader& r, const std::string& number, int32_t position, tcadgroup& group) {
    tin& in = r.In;
    const tlayout& layout = r.Layout;
    r.Progress();
    // The guard is set up before the first read, as any read below may throw, even when some lines
    // are already linked.
    tcontourguard guard{new tcadcontour};
    tcontour& c = *guard.c;
    std::string trimmed = TrimSpaces(number);
    if (trimmed.size() > 10) {
        r.Warn.Add(ContourWhat(group.GroupName, trimmed) + W1251(": номерът е съкратен до 10 знака"));
        trimmed.resize(10);
    }
    // The number is right-aligned in ten characters: "12" gets eight blanks in front. A number of
    // blanks only becomes ten blanks and is still accepted by the check at the end.
    c.Name = PadLeftSpaces(trimmed, 10);
    const auto what = [&] { return ContourWhat(group.GroupName, c.Name); };

    c.LabelX = in.Coord(r.Dx);
    c.LabelY = in.Coord(r.Dy);
    if (layout.LabelPoints) {
        // Both points are read before either is checked, so the offsets for error messages are
        // counted from here: four singles, at 0, 4, 8 and 12 bytes.
        const size_t at = in.Pos();
        const tsinglepoint second = in.Point(), third = in.Point();
        c.CadValue = in.Int32();
        // An empty label point (x 0) stays empty.
        c.Label2X = second.x != 0 ? tin::CheckCoord(second.x + r.Dx, at) : 0;
        // The test is on the stored x, not the shifted one, because adding the origin to an empty
        // point would make it look set.
        c.Label2Y = second.x != 0 ? tin::CheckCoord(second.y + r.Dy, at + 4) : second.y;
        c.Label3X = third.x != 0 ? tin::CheckCoord(third.x + r.Dx, at + 8) : 0;
        c.Label3Y = third.x != 0 ? tin::CheckCoord(third.y + r.Dy, at + 12) : third.y;
    }
    c.Linear = in.Byte();
    c.CadWord = in.Int16();
    if (layout.ContourScale) {
        c.ScaleRange.Low = in.Byte();
        c.ScaleRange.High = in.Byte();
    }
    if (layout.ContourLayer) {
        c.Layer = in.Byte();
        c.ObjectNo = in.Int16();
    } else {
        c.Layer = NoLayer;
    }

    int32_t pairs = 0;
    if (layout.PairCount) {
        const size_t at = in.Pos();
        pairs = in.Byte();
        // A pair takes at least two bytes, the length bytes of its strings. With 5 bytes left, 2
        // pairs pass and 3 are refused before the loop starts.
        if (static_cast<size_t>(pairs) > in.Left() / 2)
            tin::Fail(at, W1251("брой двойки вътрешни контури ") + std::to_string(pairs) + W1251(", остават ") +
                              std::to_string(in.Left()) + W1251(" байта"));
    } else {
        // This layout has a flag in place of a count: any nonzero byte means exactly one pair.
        pairs = in.Byte() != 0 ? 1 : 0;
    }
    for (int32_t k = 0; k < pairs; ++k) {
        const std::string first = in.Str();
        const std::string second = in.Str();
        // The list is made only for the first pair, so a contour without pairs keeps a null list,
        // which WriteContour counts as 0.
        if (!c.InnerRefs) c.InnerRefs = new tinnercontours;
        auto pair = std::make_unique<tinnercontour>(first, second);
        // A negative result means the list did not take the pair, which then stays with the
        // unique_ptr and is freed.
        if (c.InnerRefs->Insert(pair.get()) >= 0) pair.release();
    }

    const size_t at = in.Pos();
    const int32_t count = in.Int16();
    const size_t each = layout.ShortRefs ? ShortRefSize : RefSize;
    // The count is held against the bytes left: with 12 bytes, four-byte references allow 3 and
    // three-byte ones 4.
    if (count < 0 || static_cast<size_t>(count) > in.Left() / each)
        tin::Fail(at, W1251("брой линии на контур ") + std::to_string(count) + W1251(", остават ") +
                          std::to_string(in.Left()) + W1251(" байта"));
    // Points at the link to fill next, so references are appended and the chain keeps file order.
    tlineref** tail = &c.Lines;
    int64_t previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        int64_t lineNo = 0;
        bool forward = true;
        if (layout.ShortRefs) {
            lineNo = static_cast<uint16_t>(in.Int16());
            forward = in.Byte() != 0;
            const int64_t signedRef = forward ? lineNo : -lineNo;
            if (i > 0 && signedRef == previous) {
                r.Warn.Add(what() + W1251(": повторена линия ") + std::to_string(lineNo));
                continue;
            }
            previous = signedRef;
        } else {
            const int64_t ref = in.Int32();
            // The 64-bit type holds the absolute value of the smallest int32, 2147483648, which
            // the range test below then keeps out of the lookup.
            lineNo = std::llabs(ref);
            forward = ref > 0;
        }
        const auto found = lineNo <= INT32_MAX ? r.Lines.find(static_cast<int32_t>(lineNo)) : r.Lines.end();
        if (found == r.Lines.end()) {
            // An unknown line costs only its own reference; the contour goes on with the others.
            r.Warn.Add(W1251("грешна страна ") + std::to_string(lineNo));
            continue;
        }
        tlineref* ref = nullptr;
        NewContourLineRef(ref);
        ref->Line = found->second;
        ref->Forward = forward ? 1 : 0;
        *tail = ref;
        tail = &ref->Next;
        // Linked as soon as it is chained, so that FreeContour finds every chained line also
        // linked.
        found->second->LinkContour(&c);
    }

    c.Kind = position;
    c.Group = &group;
    // Area and bounds come after the references are chained, and the label checks below need the
    // bounds.
    c.CalcArea();
    c.CalcBounds();
    // An x of 0 is the mark of an empty label point, so clearing x alone removes the label.
    if (c.Label2X != 0 && Outside(c.Bounds, c.Label2X, c.Label2Y)) c.Label2X = 0;
    if (c.Label3X != 0 && Outside(c.Bounds, c.Label3X, c.Label3Y)) c.Label3X = 0;
    // Contours of group 5 take the range of a new map object whatever their record held, the
    // others only when their upper limit is 0.
    if (position == 5 || c.ScaleRange.High == 0) c.ScaleRange = Engine().NewObjectScaleRange;

    const auto lead = static_cast<unsigned char>(c.Name[0]);
    // Because of the padding, a number shorter than ten characters starts with a blank and passes;
    // the digit test decides only for numbers that fill all ten.
    if (!c.Lines || !(lead == ' ' || std::isdigit(lead))) {
        r.Warn.Add(what() + W1251(c.Lines ? ": номерът не започва с цифра; контурът е пропуснат"
                                          : ": контур без линии е пропуснат"));
        // The guard still holds the contour here and frees it.
        return nullptr;
    }
    tcontour* kept = guard.c;
    guard.c = nullptr;
    return kept;
}

// The contours of one group, filed when the group ends in file order; the group puts a new
// contour before those of the same number, so a run of them is filed last to first.
void FileContours(tafilec& doc, int32_t position, std::vector<tcontour*>& keep) {
    // Finds each run of neighbours with equal numbers. For 5a, 5b, 6 the order of filing is 5b,
    // 5a, 6, which leaves 5a before 5b as in the file.
    for (size_t i = 0; i < keep.size();) {
        size_t end = i + 1;
        while (end < keep.size() && CompareGroupContours(*keep[end], *keep[i]) == 0)
            ++end;
        for (size_t k = end; k-- > i;)
            if (!doc.InsertContour(position, keep[k])) FreeContour(keep[k]);
        i = end;
    }
    keep.clear();
}

} // namespace

// Besides the section itself this collects w.ContourIndex, which WriteTail writes out later.
void WriteTerritories(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    w.Sections[5] = o.Offset();
    const tcadgroup* indexed = doc.CurZeml ? doc.CurZeml->Group(1) : nullptr;
    for (tbaseobject* item : doc.Zemls->Items()) {
        tzeml& zeml = *static_cast<tzeml*>(item);
        const int32_t groups = std::min(zeml.GroupCount, 6);
        for (int32_t n = 1; n <= groups; ++n) {
            tcadgroup* group = zeml.Group(n);
            if (!group) continue;
            const std::string name = group->GroupName.empty() ? std::string(" ") : group->GroupName;
            o.Str(name, w.Warn, [&] { return GroupWhat(name); });
            o.Int32(group->Word1); // the group's two values, kept as read
            o.Int32(group->Word2);
            for (int32_t i = 0; i < group->Members->Count(); ++i) {
                tcontour* c = group->Members->Member(i);
                // The offset is taken before the record is written, so it points at the length
                // byte of the number, the same place ReadTerritories notes for its records.
                if (group == indexed) w.ContourIndex.emplace_back(c, o.Offset());
                WriteContour(w, *c, name);
            }
            // A zero length byte reads back as the empty string that ends the group.
            o.Byte(0);
        }
    }
    o.Byte(0);
}

void ReadTerritories(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    r.Sections[5] = static_cast<int64_t>(in.Pos());
    // How many groups of each territory were read: a name the territory does not hold
    // takes the next place.
    std::map<std::string, int32_t> made;
    size_t at = in.Pos();
    std::string name = in.Str();
    while (!name.empty()) {
        name.resize(std::min<size_t>(name.size(), 10));
        // The shorter suffix is brought to the longer one and anything after it is dropped:
        // "12345SA" and "12345SA1" both become "12345SKA".
        if (name.size() >= 7 && name.compare(5, 2, "SA") == 0) name = name.substr(0, 5) + "SKA";
        const bool code = name.size() >= 5 && std::all_of(name.begin(), name.begin() + 5, [](char ch) {
                              return std::isdigit(static_cast<unsigned char>(ch));
                          });
        if (!code) tin::Fail(at, W1251("група \"") + OemToAnsiStr(name) + W1251("\" не започва с код по ЕКАТТЕ"));
        int32_t position = 0;
        if (!doc.FindGroupName(name, position)) {
            // The territory is made with its six groups named after its code.
            doc.SelectZeml(name.substr(0, 5));
            // The search is repeated now that the territory exists. A name still unknown takes the
            // place after the highest one used: after groups 1 and 4 it goes to 5, and past the
            // sixth it stays at 6.
            if (!doc.FindGroupName(name, position)) position = std::min(made[doc.CurZeml->Code] + 1, 6);
        }
        int32_t& count = made[doc.CurZeml->Code];
        count = std::max(count, position);
        if (!doc.CurZeml->Group(position)) tin::Fail(at, GroupWhat(name) + W1251(": няма такава група"));
        tcadgroup& group = *doc.CurZeml->Group(position);
        group.GroupName = name;
        group.Word1 = in.Int32();
        group.Word2 = in.Int32();

        std::vector<tcontour*> keep;
        try {
            size_t record = in.Pos();
            std::string number = in.Str();
            while (!number.empty()) {
                // Noted before the record is read, so a contour that is then dropped still
                // identifies its territory. ReadTail looks up the first offset of the contour
                // index here to restore the current territory.
                if (position == 1) r.FirstGroupRecords.emplace(record, doc.CurZeml);
                if (tcontour* c = ReadContour(r, number, position, group)) keep.push_back(c);
                record = in.Pos();
                number = in.Str();
            }
        } catch (...) {
            // Contours completed before the error are filed all the same, since ReadCadMap keeps
            // what was read; the list holds plain pointers and would otherwise leak them.
            FileContours(doc, position, keep);
            throw;
        }
        FileContours(doc, position, keep);
        at = in.Pos();
        name = in.Str();
    }
    // The writer's numbers have served their purpose once the last contour is read; the contours
    // now point at the lines themselves.
    r.Lines.clear();
}

} // namespace qm::cadmap
