// The end of the cadastral map file: text A once more, the contour index (the contours of
// the first group of the current territory), the line index and the 40-byte trailer with
// the section offsets and the saved rectangle.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"

#include <charconv>

namespace qm::cadmap {

namespace {

constexpr size_t TrailerSize = 40;
constexpr size_t ContourIndexRecord = 24, LineIndexRecord = 27;

// The contour's number as an integer, blanks left out; 0 for a number that is none or
// does not fit.
int32_t IndexNumber(std::string_view name) {
    std::string digits;
    for (char c : name)
        if (c != ' ') digits += c;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

int32_t Int32At(const tin& in, size_t at) {
    tin value(in.Data(), at);
    return value.Int32();
}

void WriteRect(tout& o, const tsinglerect& r) {
    o.Single(r.Left);
    o.Single(r.Top);
    o.Single(r.Right);
    o.Single(r.Bottom);
}

} // namespace

void WriteTail(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    // Text A was checked with the document fields.
    o.Str(std::string_view(doc.HeaderTexts[0]).substr(0, 255), w.Warn, [] { return std::string(); });

    w.Sections[3] = o.Offset();
    if (!doc.CurZeml) {
        o.Int32(0);
    } else {
        o.Int32(static_cast<int32_t>(w.ContourIndex.size()) - 1);
        for (auto [c, offset] : w.ContourIndex) {
            c->CalcBounds();
            o.Int32(IndexNumber(c->Name));
            o.Int32(offset);
            WriteRect(o, c->Bounds);
        }
    }

    w.Sections[4] = o.Offset();
    o.Int32(static_cast<int32_t>(w.LineIndex.size()));
    for (auto [line, offset] : w.LineIndex) {
        o.Int32(line->Number);
        o.Int32(offset);
        WriteRect(o, line->Bounds);
        o.Byte(line->Type);
        o.Int16(static_cast<int16_t>(line->Levels));
    }

    for (int32_t offset : w.Sections)
        o.Int32(offset);
    WriteRect(o, doc.HomeExtent);
}

void ReadTail(treader& r) {
    tin& in = r.In;
    const size_t size = in.Size();
    if (size - in.Pos() < TrailerSize) {
        // Older writers may end early; the saved rectangle then stays as it was.
        if (!r.Layout.Current) return;
        in.Fail(W1251("краят на файла е отрязан"));
    }
    tin trailer(in.Data(), size - TrailerSize);
    std::array<int64_t, 6> offsets{};
    for (int64_t& offset : offsets)
        offset = trailer.Int32();
    tsinglerect saved;
    saved.Left = trailer.Single();
    saved.Top = trailer.Single();
    saved.Right = trailer.Single();
    saved.Bottom = trailer.Single();

    if (r.Layout.Current) {
        // This program's own layout: the tail must be what its writer makes of what was read.
        in.Str();
        const size_t contours = in.Pos();
        const size_t end = size - TrailerSize;
        const auto broken = [&](size_t at, const char* what) { tin::Fail(at, W1251(what)); };
        if (offsets[0] != r.Sections[0] || offsets[1] != r.Sections[1] || offsets[2] != r.Sections[2] ||
            offsets[5] != r.Sections[5] || offsets[3] != static_cast<int64_t>(contours))
            broken(end, "отместванията в края на файла не отговарят на разделите му");
        const int64_t lines = offsets[4];
        if (lines < static_cast<int64_t>(contours) + 4 || lines > static_cast<int64_t>(end) - 4)
            broken(end + 16, "индексът на линиите е извън файла");
        const int32_t first = in.Int32();
        const size_t records = static_cast<size_t>(lines) - contours - 4;
        const size_t count = records / ContourIndexRecord;
        if (records % ContourIndexRecord != 0 ||
            !(static_cast<int64_t>(count) == int64_t(first) + 1 || (count == 0 && (first == 0 || first == -1))))
            broken(contours, "индексът на контурите е повреден");
        tin index(in.Data(), static_cast<size_t>(lines));
        const int32_t written = index.Int32();
        if (written < 0 || static_cast<size_t>(written) != (end - index.Pos()) / LineIndexRecord ||
            (end - index.Pos()) % LineIndexRecord != 0)
            broken(static_cast<size_t>(lines), "индексът на линиите е повреден");
        // The territory that was current when the file was written becomes current again:
        // the one whose contours the index lists, or one whose first group is empty.
        if (count > 0) {
            const auto found = r.FirstGroupRecords.find(static_cast<size_t>(Int32At(in, contours + 8)));
            if (found != r.FirstGroupRecords.end()) r.Doc.CurZeml = found->second;
        } else if (first == -1) {
            for (tbaseobject* item : r.Doc.Zemls->Items()) {
                tzeml* zeml = static_cast<tzeml*>(item);
                if (zeml->Group(1) && zeml->Group(1)->Members->Count() == 0) {
                    r.Doc.CurZeml = zeml;
                    break;
                }
            }
        }
    }
    r.Doc.HomeExtent = saved;
}

} // namespace qm::cadmap
