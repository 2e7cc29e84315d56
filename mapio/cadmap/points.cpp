// The point section: groups of one survey-point kind (int16 kind, int32 count, the
// records), ended by the int16 -1. Survey points keep double coordinates.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "map/cadastre/afilec.h"
#include "map/elements/pnt.h"
#include "map/nomenclature/nomenclature.h"

#include <memory>

namespace qm::cadmap {

namespace {

constexpr uint8_t NoLayer = 127;
// The smallest record of each layout (tlayout::PointRecord), the layer of V6.21 and V6.22
// not counted; V6.23 adds its text's length byte.
constexpr size_t PointRecordSize[4] = {18, 23, 30, 68};

// The scale range, number, position and the first attribute bytes of the older layouts.
void ReadOlderPoint(treader& r, tpnt& p) {
    tin& in = r.In;
    const int kind = r.Layout.PointRecord;
    if (kind >= 1) {
        p.ScaleRange.Low = in.Byte();
        p.ScaleRange.High = in.Byte();
    } else {
        p.ScaleRange = Nom().PntTypes[p.Kind].ScaleRange;
    }
    // Integer numbers became texts with V6.20.
    p.Number = kind == 2 ? in.Str10() : std::to_string(in.Int32());
    size_t at = in.Pos();
    p.X = tin::Finite(in.Single() + r.Dx, at);
    at = in.Pos();
    p.Y = tin::Finite(in.Single() + r.Dy, at);
    at = in.Pos();
    p.Height = static_cast<float>(tin::Finite(in.Single(), at));
    p.Class = in.Byte();
    p.LabelAngle = in.Byte();
    p.Spare = kind >= 1 ? in.Byte() : 0;
    p.Levels = kind >= 1 ? static_cast<uint16_t>(in.Int16()) : 0;
    p.Layer = kind == 2 && r.Layout.PointLayer ? in.Byte() : NoLayer;
}

// From V6.20 a reader replaces a scale range out of order by that of a new map object.
bool ScaleRangeInOrder(const tscalerange& range) {
    return range.Low <= range.High && range.High <= 20;
}

void ReadPoint(treader& r, tpnt& p) {
    tin& in = r.In;
    p.ScaleRange.Low = in.Byte();
    p.ScaleRange.High = in.Byte();
    p.Number = in.Str10();
    p.X = in.CoordDouble(r.Dx);
    p.Y = in.CoordDouble(r.Dy);
    const size_t at = in.Pos();
    p.Height = static_cast<float>(tin::Finite(in.Single(), at));
    p.Class = in.Byte();
    p.LabelAngle = in.Byte();
    p.Spare = in.Byte();
    for (double& v : p.Values)
        v = in.Double();
    for (uint8_t& f : p.Flags)
        f = in.Byte();
    p.Levels = static_cast<uint16_t>(in.Int16());
    p.Layer = in.Byte();
    p.Comment = in.Str();
}

} // namespace

void WritePoints(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    w.Sections[2] = o.Offset();
    for (int kind = 0; kind < PntTypeCount; ++kind) {
        int32_t count = 0;
        for (const tpnt* p = (*doc.PntKinds)[kind].Head; p; p = p->Next)
            ++count;
        if (count == 0) continue;
        o.Int16(static_cast<int16_t>(kind));
        o.Int32(count);
        for (const tpnt* p = (*doc.PntKinds)[kind].Head; p; p = p->Next) {
            // What an older file held out of order is written as it reads back.
            const tscalerange range = ScaleRangeInOrder(p->ScaleRange) ? p->ScaleRange : Engine().NewObjectScaleRange;
            o.Byte(range.Low);
            o.Byte(range.High);
            if (p->Number.size() > 10)
                w.Warn.Add(W1251("Точка ") + OemToAnsiStr(p->Number) + W1251(": номерът е съкратен до 10 знака"));
            o.Str10(p->Number);
            o.Double(p->X);
            o.Double(p->Y);
            o.Single(p->Height);
            o.Byte(p->Class);
            o.Byte(p->LabelAngle);
            o.Byte(p->Spare);
            for (double v : p->Values)
                o.Double(v);
            for (uint8_t f : p->Flags)
                o.Byte(f);
            o.Int16(static_cast<int16_t>(p->Levels));
            o.Byte(p->Layer);
            o.Str(p->Comment, w.Warn, [p] { return W1251("Точка ") + OemToAnsiStr(p->Number); });
        }
    }
    o.Int16(-1);
}

void ReadPoints(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    const tlayout& layout = r.Layout;
    r.Sections[2] = static_cast<int64_t>(in.Pos());
    const size_t least = PointRecordSize[layout.PointRecord] + (layout.PointRecord == 2 && layout.PointLayer ? 1 : 0);
    while (true) {
        const int kind = in.Int16();
        if (kind == -1) break;
        const int filedKind = kind < 0 || kind >= PntTypeCount ? 2 : kind;
        const int32_t count = in.Count("брой точки", least);
        int32_t filed = 0;
        for (int32_t i = 0; i < count; ++i) {
            r.Progress();
            auto p = std::make_unique<tpnt>(static_cast<uint8_t>(filedKind));
            if (layout.PointRecord == 3)
                ReadPoint(r, *p);
            else
                ReadOlderPoint(r, *p);
            if (p->Levels == 0) p->Levels = Nom().PntTypes[filedKind].Levels;
            if (layout.PointScaleChecked && !ScaleRangeInOrder(p->ScaleRange))
                p->ScaleRange = Engine().NewObjectScaleRange;
            p->CalcBounds();
            if (doc.InsertPoint(p.get(), filedKind)) {
                p.release();
                ++filed;
            } else {
                ++r.DroppedPoints;
            }
        }
        ReverseHead((*doc.PntKinds)[filedKind].Head, filed);
    }
}

} // namespace qm::cadmap
