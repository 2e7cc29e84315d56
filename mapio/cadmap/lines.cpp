// The line section: groups of one line type (int16 type, int32 count, the records), ended
// by the int16 -1. The writer numbers the lines 1, 2, ... in writing order; contours refer
// to them by these numbers.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/pointregistry.h"
#include "map/cadastre/afilec.h"
#include "map/elements/line.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>

namespace qm::cadmap {

namespace {

// Bytes of a record before its vertices, by tlayout::LineRecord: the record itself, the
// extra-data flag and the vertex count.
constexpr size_t LineHead[4] = {15 + 1 + 4, 17 + 1 + 4, 19 + 1 + 4, 20 + 1 + 4};
constexpr uint8_t NoLayer = 127;

void WriteLine(twriter& w, tline& line) {
    tout& o = w.Out;
    o.Byte(line.ScaleRange.Low);
    o.Byte(line.ScaleRange.High);
    o.Single(line.PatternStart);
    o.Byte(static_cast<uint8_t>(line.Side));
    o.Int32(line.Number);
    o.Byte(line.DoubleRoad);
    o.Single(line.Value);
    o.Byte(line.Visible ? 0 : 1); // the file keeps the hidden flag
    o.Int16(static_cast<int16_t>(line.Levels));
    o.Byte(line.Layer);
    o.Byte(0); // no extra data
    o.Int32(line.PointCount());
    for (int32_t n = line.First; n <= line.Last; ++n) {
        float x = 0, y = 0;
        int32_t data = 0;
        line.Registry->GetPointData(n, x, y, data);
        o.Single(x);
        o.Single(y);
        o.Int32(data);
        o.Int32(0); // reserved
    }
}

// One record into the line; its vertices go to the registry.
void ReadLine(treader& r, tline& line) {
    tin& in = r.In;
    const int kind = r.Layout.LineRecord;
    if (kind >= 2) {
        line.ScaleRange.Low = in.Byte();
        line.ScaleRange.High = in.Byte();
    } else {
        line.ScaleRange = Nom().LineTypes[line.Type].ScaleRange;
    }
    line.PatternStart = in.Single();
    line.Side = static_cast<int8_t>(in.Byte());
    line.Number = kind == 0 ? static_cast<uint16_t>(in.Int16()) : in.Int32();
    line.DoubleRoad = in.Byte();
    line.Value = in.Single();
    line.Visible = in.Byte() == 0 ? 1 : 0;
    line.Levels = static_cast<uint16_t>(in.Int16());
    line.Layer = kind == 3 ? in.Byte() : NoLayer;
    if (in.Byte() != 0) {
        // Extra data of an older writer: read past.
        in.Str();
        in.Str();
        in.Point();
    }
    const int32_t count = in.Count("брой върхове на линия", r.Layout.VertexSize);
    line.First = 0;
    line.Last = -1;
    float px = 0, py = 0;
    for (int32_t i = 0; i < count; ++i) {
        const float x = in.Coord(r.Dx);
        const float y = in.Coord(r.Dy);
        const int32_t data = in.Int32();
        if (r.Layout.VertexSize == 16) in.Skip(4);
        // A vertex on the one kept before it adds nothing.
        if (line.Last >= line.First && std::fabs(x - px) + std::fabs(y - py) == 0) continue;
        const int32_t n = line.Registry->AddPointData(x, y, data);
        if (line.Last < line.First) line.First = n;
        line.Last = n;
        px = x;
        py = y;
    }
    line.Bounds = VertexBounds(line);
}

} // namespace

void WriteLines(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    int32_t number = 0;
    for (int type = 0; type < LineTypeCount; ++type) {
        int32_t count = 0;
        for (const tline* line = doc.LineChains[type]; line; line = line->Next)
            ++count;
        if (count == 0) continue;
        o.Int16(static_cast<int16_t>(type));
        o.Int32(count);
        for (tline* line = doc.LineChains[type]; line; line = line->Next) {
            line->Number = ++number;
            line->Bounds = VertexBounds(*line);
            w.Numbers[line] = number;
            w.LineIndex.emplace_back(line, o.Offset());
            WriteLine(w, *line);
        }
    }
    o.Int16(-1);
}

void ReadLines(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    // Lines already in the document are not those the file's contours name.
    for (tline* head : doc.LineChains)
        for (tline* line = head; line; line = line->Next)
            line->Number = -1;
    // Lines are appended in file order at the tail of the chain of their type.
    std::array<tline*, LineTypeCount> tails{};
    for (int type = 0; type < LineTypeCount; ++type)
        for (tline* line = doc.LineChains[type]; line; line = line->Next)
            tails[type] = line;
    const size_t head = LineHead[r.Layout.LineRecord];
    bool first = true;
    while (true) {
        const size_t at = in.Pos();
        int type = in.Int16();
        if (type == -1) break;
        const bool known = type >= 0 && type < LineTypeCount;
        if (first && !known) tin::Fail(at, W1251("вид линия ") + std::to_string(type));
        if (!known) type = 2;
        first = false;
        const int32_t count = in.Count("брой линии", head);
        for (int32_t i = 0; i < count; ++i) {
            r.Progress();
            auto* line = new tline(doc.Points.get(), static_cast<uint8_t>(type));
            line->Type = static_cast<uint8_t>(type);
            // Filed first, so that a line cut off by the end of the file is the document's.
            if (tails[type])
                tails[type]->Next = line;
            else
                doc.LineChains[type] = line;
            tails[type] = line;
            line->First = 0;
            line->Last = -1;
            ReadLine(r, *line);
            if (!r.Lines.emplace(line->Number, line).second)
                r.Warn.Add(W1251("Линия ") + std::to_string(line->Number) +
                           W1251(" е записана повече от веднъж; контурите ползват първата"));
        }
    }
    doc.BoundsValid = 0;
}

} // namespace qm::cadmap
