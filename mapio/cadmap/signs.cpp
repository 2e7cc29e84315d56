// The sign section: groups of one sign type (int16 type, int32 count, the records), ended
// by the int16 -1 or by the end of the file.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "map/cadastre/afilec.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"

#include <memory>

namespace qm::cadmap {

namespace {

constexpr uint8_t NoLayer = 127;
// Position and angle; then the scale range, the size factor and the level mask, and the
// layer.
constexpr size_t SignBase = 12;

} // namespace

void WriteSigns(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    w.Sections[1] = o.Offset();
    for (int type = 0; type < UzTypeCount; ++type) {
        int32_t count = 0;
        for (const tuz* sign = doc.UzChains[type].Head; sign; sign = sign->Next)
            ++count;
        if (count == 0) continue;
        o.Int16(static_cast<int16_t>(type));
        o.Int32(count);
        for (const tuz* sign = doc.UzChains[type].Head; sign; sign = sign->Next) {
            o.Byte(sign->ScaleRange.Low);
            o.Byte(sign->ScaleRange.High);
            o.Single(sign->X);
            o.Single(sign->Y);
            o.Single(sign->Angle);
            o.Single(sign->Scale);
            o.Int16(static_cast<int16_t>(sign->Levels));
            o.Byte(sign->Layer);
        }
    }
    o.Int16(-1);
}

void ReadSigns(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    const tlayout& layout = r.Layout;
    r.Sections[1] = static_cast<int64_t>(in.Pos());
    const size_t least = SignBase + (layout.ElementScale ? 8 : 0) + (layout.ElementLayer ? 1 : 0);
    while (in.Left() >= 2) {
        const int type = in.Int16();
        if (type == -1) break;
        const int filedType = type < 0 || type >= UzTypeCount ? 2 : type;
        const int32_t count = in.Count("брой знаци", least);
        int32_t filed = 0;
        for (int32_t i = 0; i < count; ++i) {
            r.Progress();
            auto sign = std::make_unique<tuz>(static_cast<uint16_t>(filedType));
            if (layout.ElementScale) {
                sign->ScaleRange.Low = in.Byte();
                sign->ScaleRange.High = in.Byte();
            } else {
                sign->ScaleRange = Nom().UzTypes[filedType].ScaleRange;
            }
            sign->X = in.Coord(r.Dx);
            sign->Y = in.Coord(r.Dy);
            sign->Angle = in.Single();
            if (layout.ElementScale) {
                sign->Scale = in.Single();
                // Older signs have no level mask and are hidden at every level.
                sign->Levels = static_cast<uint16_t>(in.Int16());
            }
            if (!(sign->Scale > 0.1f)) sign->Scale = 1.0f;
            sign->Layer = layout.ElementLayer ? in.Byte() : NoLayer;
            sign->CalcBounds();
            if (doc.InsertUz(sign.get(), filedType)) {
                sign.release();
                ++filed;
            } else {
                ++r.DroppedSigns;
            }
        }
        ReverseHead(doc.UzChains[filedType].Head, filed);
    }
}

} // namespace qm::cadmap
