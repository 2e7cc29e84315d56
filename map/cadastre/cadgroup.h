// The six contour groups of a land territory and the cadastral contour. Every group is a
// contour group (map/elements/contourgroup.h) named by the territory's EKATTE code and its table
// code ("44149KE"); the six kinds differ in how they store areas, draw labels and measure
// label boxes:
//   1 "KE" parcels and buildings   4 "PK" underground cadastre
//   2 "RG" regulation              5 "SK" old cadastre
//   3 "PM" attached places         6 "LE" forest sub-compartments
//
// Coordinates are stored singles of the document; areas square metres. Main thread only.
#pragma once

#include "map/elements/contour.h"
#include "map/elements/contourgroup.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class tafilec;
class totdbfile;
class tzeml;

// A contour of a cadastral document: its area goes into its group's table. It owns its
// inner-contour pairs (InnerRefs).
class tcadcontour : public tcontour {
public:
    tcadcontour() = default;
    ~tcadcontour() override;
    tcadcontour(const tcadcontour&) = delete;
    tcadcontour& operator=(const tcadcontour&) = delete;
    void StoreArea() override;
};

class tcadgroup : public tcontourgroup {
public:
    tcadgroup(std::string_view name, tafilec* document, tparceltable* table, tzeml* territory, int32_t number);

    uint8_t SecondPoint = 0;     // the last contour found was measured at its second label point
    tzeml* Territory = nullptr;  // not owned
    totdbfile* Rights = nullptr; // groups 1 and 5: the ownership-and-rights table (not owned)
    int32_t SecondValue = 0;     // group 4 carries 4 here
    const int32_t Number;        // 1..6

    tafilec* Document() const { return static_cast<tafilec*>(Link); }
    const tsinglerect* FrameRect() const override;

    // The label of a member (map/cadastre/cadlabel.cpp); flag 0 draws in the text types' colours.
    void DrawLabel(trealcanvas& canvas, tcontour& contour, int flag, uint32_t colour) override;
    // The label box of a member: the empty box at the group's own point unless the group
    // says otherwise.
    virtual void LabelBox(tcontour& contour, tsinglerect& box);
    void DrawTypedLabel(trealcanvas& canvas, tcontour& contour, uint32_t colour) {
        DrawLabel(canvas, contour, 0, colour);
    }

    // The member on the current layer overlapping rect whose label point (or, allowed and
    // for a building, second label point) is nearest to (x, y); 1e35 when none.
    float NearestContour(const tsinglerect& rect, tcontour*& contour, bool secondPoint, float x, float y);
    // The parcels of the group whose DATATYPE letter is a blank, into the tree (made when null).
    void CollectBlankUpi(std::unique_ptr<tcontourtree>& tree);
};

// The second label point of a building (where its floor label stands): a point inside it,
// looked for from the middle of the lower half of its bounds.
void ComputeSecondLabelPoint(tcontour& contour);

// Group n (1..6) of the territory with its own behaviour.
std::unique_ptr<tcadgroup> MakeCadGroup(int32_t n, std::string_view name, tafilec* document, tparceltable* table,
                                        tzeml* territory);

} // namespace qm
