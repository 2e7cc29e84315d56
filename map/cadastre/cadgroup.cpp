/*
 * Stores the areas of a land territory's contour groups, measures their labels and finds the
 * member whose label is nearest to a point. MakeCadGroup picks the class from the group number,
 * and the classes differ only in what StoreAreas and LabelBox do. Areas go to the group's parcel
 * table when it has one. LabelBox also fills in missing second label points, which are among the
 * points NearestContour measures to.
 */
#include "map/cadastre/cadgroup.h"

#include "core/engine.h"
#include "map/cadastre/afilec.h"
#include "map/elements/cadid.h"
#include "map/elements/contourops.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "map/tablelinks.h"

#include <bit>
#include <cmath>

namespace qm {

namespace {

void YieldToEvents() {
    if (Engine().ProcessEvents) Engine().ProcessEvents();
}

// The group's own point: the two words of the contour group hold two singles.
tsinglerect EmptyBoxAtGroupPoint(const tcontourgroup& group) {
    const float x = std::bit_cast<float>(group.Word1), y = std::bit_cast<float>(group.Word2);
    return {x, y, x, y};
}

// The area a contour's row gets: the one computed from the coordinates as read while the
// contour keeps them (an exchange file's reading), else the one of its singles; the
// contours inside it taken off either way.
double TableArea(const tcontour& contour) {
    // RefArea 500 with RefInnerArea 120 gives 380. Changing the coordinate system sets RefArea to
    // 0, and from then on Area is used.
    return contour.RefArea > 0 ? contour.RefArea - contour.RefInnerArea : contour.Area;
}

// Groups 1 and 5: the area of every contour that is not a separate object goes into the
// group's table under its number.
void StoreParcelAreas(tcontourgroup& group) {
    for (int32_t i = 0; i < group.Members->Count(); ++i) {
        YieldToEvents();
        const tcontour* c = group.Members->Member(i);
        if (c->ObjectNo == 0 && group.Table) group.Table->SetPlost(c->Name, TableArea(*c));
    }
}

bool OnCurrentLayerInFirstRange(const tcontour& contour) {
    const EngineContext& engine = Engine();
    return InScaleRange(engine.DefaultScaleRanges[0], engine.CurrentScaleIndex) && contour.Layer == Nom().CurrentLayer;
}

class tcadgroup1 : public tcadgroup {
public:
    using tcadgroup::tcadgroup;
    void StoreAreas() override { StoreParcelAreas(*this); }
    void LabelBox(tcontour& contour, tsinglerect& box) override;
};

class tcadgroup2 : public tcadgroup {
public:
    using tcadgroup::tcadgroup;
};

class tcadgroup4 : public tcadgroup {
public:
    using tcadgroup::tcadgroup;
    // Group 4 is made without a table, so no area is stored here; the loop only lets events be
    // handled once per member.
    void StoreAreas() override {
        for (int32_t i = 0; i < Members->Count(); ++i)
            YieldToEvents();
    }
};

} // namespace

void ComputeSecondLabelPoint(tcontour& contour) {
    contour.CalcBounds();
    const tsinglerect& b = contour.Bounds;
    // The search starts a quarter of the height from Top: with Top 0 and Bottom 40 it starts at y
    // = 10.
    float x = (b.Left + b.Right) / 2, y = b.Top + (b.Bottom - b.Top) / 4;
    FindLabelPoint(contour, x, y);
    contour.Label2X = x;
    contour.Label2Y = y;
}

void tcadgroup1::LabelBox(tcontour& contour, tsinglerect& box) {
    box = {contour.LabelX, contour.LabelY, contour.LabelX, contour.LabelY};
    if (!OnCurrentLayerInFirstRange(contour)) return;
    const tnomenclature& nom = Nom();
    if (IsRajon(contour) && (nom.CadLevels & 8)) {
        // dx is half the box width: a scale of 1000 gives 5 on each side, a box 10 wide. The
        // height is that of text type 69.
        const float dx = Engine().CurrentScale * 5 / 1000, dy = nom.TextTypes[69].ScaledHeight / 2;
        box = {contour.LabelX - dx, contour.LabelY - dy, contour.LabelX + dx, contour.LabelY + dy};
        return;
    }
    if (!IsSgrada(contour) || !(nom.CadLevels & 2) || nom.SgradaLabelMode == 4) return;
    contour.LoadCadAttributes();
    const int32_t mode = nom.SgradaLabelMode;
    if (!nom.ImotKindSet.test(uint8_t(contour.TypeChar)) || (mode != 1 && mode != 3) || contour.CadAttr3 != 1) return;
    // Two zeros mean the point was never set, and a point outside the bounds no longer fits the
    // contour; in both cases it is worked out anew, otherwise it is kept.
    if ((contour.Label2X == 0 && contour.Label2Y == 0) || !contour.Bounds.Contains(contour.Label2X, contour.Label2Y))
        ComputeSecondLabelPoint(contour);
}

tcadcontour::~tcadcontour() {
    delete InnerRefs;
    InnerRefs = nullptr;
}

void tcadcontour::StoreArea() {
    if (Group && Group->Table) Group->Table->SetPlost(Name, TableArea(*this));
}

tcadgroup::tcadgroup(std::string_view name, tafilec* document, tparceltable* table, tzeml* territory, int32_t number)
    : tcontourgroup(name, table, document), Territory(territory), Number(number) {}

const tsinglerect* tcadgroup::FrameRect() const {
    const tafilec* doc = Document();
    if (!doc || !doc->Frame) return nullptr;
    const tsinglerect& box = doc->Frame->box;
    // A frame without width or height counts as no frame.
    return box.Right > box.Left && box.Bottom > box.Top ? &box : nullptr;
}

void tcadgroup::LabelBox(tcontour&, tsinglerect& box) {
    box = EmptyBoxAtGroupPoint(*this);
}

float tcadgroup::NearestContour(const tsinglerect& rect, tcontour*& contour, bool secondPoint, float x, float y) {
    float best = 1e35f;
    const uint8_t layer = Nom().CurrentLayer;
    for (int32_t i = 0; i < Members->Count(); ++i) {
        tcontour* c = Members->Member(i);
        if (c->Layer != layer || !c->Bounds.Overlaps(rect)) continue;
        const bool second = secondPoint && IsSgrada(*c);
        const float px = second ? c->Label2X : c->LabelX, py = second ? c->Label2Y : c->LabelY;
        float d = std::hypot(px - x, py - y);
        if (d < best) {
            best = d;
            contour = c;
            SecondPoint = 0;
        }
        // Kinds 13 to 18 are measured at both label points, and SecondPoint records that the
        // second one won. A tie stays with the first, because the comparison is strict.
        if (c->Kind >= 13 && c->Kind <= 18) {
            d = std::hypot(c->Label2X - x, c->Label2Y - y);
            if (d < best) {
                best = d;
                contour = c;
                SecondPoint = 1;
            }
        }
    }
    return best;
}

void tcadgroup::CollectBlankUpi(std::unique_ptr<tcontourtree>& tree) {
    for (int32_t i = 0; i < Members->Count(); ++i)
        Members->Member(i)->CalcBounds();
    // The tree is made even when no parcel qualifies, and an existing one is added to, so one tree
    // can gather several groups.
    if (!tree) tree = std::make_unique<tcontourtree>();
    for (int32_t i = 0; i < Members->Count(); ++i) {
        tcontour* c = Members->Member(i);
        c->CalcBounds();
        if (!IsImot(*c)) continue;
        // TypeChar is read only after the attributes have been loaded.
        c->LoadCadAttributes();
        if (c->TypeChar == ' ') InsertContourInTree(*tree, c);
    }
}

std::unique_ptr<tcadgroup> MakeCadGroup(int32_t n, std::string_view name, tafilec* document, tparceltable* table,
                                        tzeml* territory) {
    // The number is not checked: 2, 3, 6 and anything unlisted get the class without overrides.
    // Group 4 drops the table it is given.
    switch (n) {
    case 1:
    case 5:
        return std::make_unique<tcadgroup1>(name, document, table, territory, n);
    case 4:
        return std::make_unique<tcadgroup4>(name, document, nullptr, territory, n);
    default:
        return std::make_unique<tcadgroup2>(name, document, table, territory, n);
    }
}

} // namespace qm
