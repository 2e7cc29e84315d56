// The transformation of a whole cadastral document into another coordinate system: every
// stored coordinate is made absolute, converted through the record of the pair and made
// relative to the new reference point again; the survey-point trees are filed anew,
// since their order by x may change.
#include "map/cadastre/afilec.h"

#include "core/pointregistry.h"
#include "geo/coordtrans.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"

#include <bit>
#include <cmath>
#include <vector>

namespace qm {

bool tafilec::ChangeCoordSystem(int from, int to, bool roundOrigin, double originX, double originY) {
    if (!ValidCoordSys(from) || !ValidCoordSys(to)) return false;
    if (from == to) return true;
    // Without a conversion every point would keep its place while the caller gives the map
    // the new system's number.
    const tcoordtrans& record = ProjectionTable().Record(from, to);
    if (!record.Defined()) return false;
    TransformCoords(record, roundOrigin, originX, originY);
    return true;
}

void tafilec::TransformCoords(const tcoordtrans& record, bool roundOrigin, double originX, double originY) {
    double newX = originX, newY = originY;
    if (roundOrigin) {
        // The record's origins differ by the shift of the target system; the reference
        // point moves by that shift rounded to whole 100 km.
        newY = OriginY + std::nearbyint(static_cast<double>(record.e3() - record.e1()) / 100000) * 100000;
        newX = OriginX + std::nearbyint(static_cast<double>(record.e4() - record.e2()) / 100000) * 100000;
    }
    // Stored (x, y) to the new system's stored coordinates; a point the record cannot
    // convert keeps its absolute position.
    auto convert = [&](double& x, double& y) {
        const double easting = x + OriginX, northing = y + OriginY;
        double outNorthing = northing, outEasting = easting;
        if (!record.Transform(northing, easting, outNorthing, outEasting)) {
            outNorthing = northing;
            outEasting = easting;
        }
        x = outEasting - newX;
        y = outNorthing - newY;
    };
    auto convertFloat = [&](float& x, float& y) {
        double dx = x, dy = y;
        convert(dx, dy);
        x = static_cast<float>(dx);
        y = static_cast<float>(dy);
    };

    Points->ForEachUnique([&](tpointrec& point, bool&) {
        convertFloat(point.x, point.y);
        return true;
    });
    for (tline* head : LineChains)
        for (tline* line = head; line; line = line->Next)
            line->CalcBounds();
    ForEachGroup([&](tzeml&, tcadgroup& group) {
        float gx = std::bit_cast<float>(group.Word1), gy = std::bit_cast<float>(group.Word2);
        convertFloat(gx, gy);
        group.Word1 = std::bit_cast<int32_t>(gx);
        group.Word2 = std::bit_cast<int32_t>(gy);
        for (int32_t i = 0; i < group.Members->Count(); ++i) {
            tcontour& c = *group.Members->Member(i);
            convertFloat(c.LabelX, c.LabelY);
            if (c.Label2X != 0 || c.Label2Y != 0) convertFloat(c.Label2X, c.Label2Y);
            if (c.Label3X != 0 || c.Label3Y != 0) convertFloat(c.Label3X, c.Label3Y);
            // The area as read belongs to the coordinates it was read from.
            c.RefArea = 0;
            c.CalcBounds();
        }
    });
    for (ttext* head : TextChains)
        for (ttext* text = head; text; text = text->Next) {
            convertFloat(text->X, text->Y);
            text->CalcBounds();
        }
    // The signs of a type leave their tree together and are filed again once all have
    // moved: moved one by one, a sign landing where a neighbour still stood (crosses of a
    // kilometre grid under a shift by whole kilometres) would leave the tree for good.
    std::vector<tuz*> filed;
    for (tuzchain& chain : UzChains) {
        filed.clear();
        for (tuz* sign = chain.Head; sign; sign = sign->Next) {
            if (sign->Tree == chain.Tree.get()) {
                chain.Tree->Remove(sign);
                filed.push_back(sign);
            }
            float x = sign->X, y = sign->Y;
            convertFloat(x, y);
            sign->SetPos(x, y);
            sign->CalcBounds();
        }
        for (tuz* sign : filed)
            chain.Tree->Add(sign);
    }
    for (tpntkind& kind : *PntKinds) {
        for (tpnt* point = kind.Head; point; point = point->Next) {
            convert(point->X, point->Y);
            point->CalcBounds();
        }
        if (kind.Tree) kind.Tree->RebuildOrder();
    }
    for (size_t i = 0; i < CornerX.size(); ++i)
        convertFloat(CornerX[i], CornerY[i]);
    OriginX = newX;
    OriginY = newY;
    RecalcBounds();
    BoundsValid = 0;
}

} // namespace qm
