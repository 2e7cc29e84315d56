// `tpnt`, a survey point of a cadastral map: a boundary or control point with exact
// double-precision coordinates, its number, an optional height and a kind 0..52 (an index
// into Nom().PntTypes) that chooses its symbol and the text types of its labels.
//
// A cadastral document keeps its points per kind in a chain and in an AVL tree ordered by
// ComparePnt (x, then y, within 0.01; then height; then number). The order depends on the
// position and the height, so a point filed in a tree is taken out and filed again around
// every change of either (SetPos, MoveTo, SetHeight): a point never moves inside its tree.
//
// Coordinates are offsets from the document's reference point, in metres; the label angle
// counts in units of pi/100. The number and the comment are MIK bytes. Main thread only.
#pragma once

#include "core/mapobject.h"
#include "core/ptrtree.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class tpnt;

// The colour arguments of tpnt::DrawColor that choose the kind's own colours: the screen
// colours of the kind and of its text and sign types, or their plotter colours.
inline constexpr uint32_t PntScreenColours = 0xFFFFFFFF;
inline constexpr uint32_t PntPlotColours = 0xFFFFFFFE;

// -1, 0 or 1 (see the .cpp): the order of the survey-point trees.
int ComparePnt(const tpnt& a, const tpnt& b);

// The points of one kind in the order of ComparePnt; one point per place. Does not own its
// points (the document's chain does); each filed point knows its tree.
class tpnttree : public tptrtree {
public:
    ~tpnttree() override;
    int Compare(const tbaseobject* key, const tbaseobject* item) override;
    // A point refused by an insertion or a rebuild leaves the tree and stays alive.
    void FreeItem(tbaseobject* item) override;

    // Files the point; false, with the point left out, when an equal one is filed.
    bool Add(tpnt* point);
    // Takes the point out; nothing when it is not filed here.
    void Remove(tpnt* point);
    // Files every point again after their positions changed (a coordinate transformation);
    // a point that now equals one filed before it leaves the tree.
    void RebuildOrder();
};

class tpnt : public tmapobject {
public:
    // Number "0", everything else 0; Levels from the kind's entry, Layer := the current
    // layer.
    explicit tpnt(uint8_t kind);
    // Leaves its tree.
    ~tpnt() override;
    tpnt(const tpnt&) = delete;
    tpnt& operator=(const tpnt&) = delete;

    std::string Number = "0"; // at most 10 characters
    double X = 0;             // easting offset
    double Y = 0;             // northing offset
    float Height = 0;         // 0: none
    uint8_t Class = 0;        // shown as a small Roman numeral for kinds 40..52
    uint8_t LabelAngle = 0;   // direction of the label, units of pi/100; 0 none
    uint8_t Spare = 0;
    std::array<double, 3> Values{};
    std::array<uint8_t, 4> Flags{};
    uint16_t Levels = 0;
    uint8_t Layer = 0;
    std::string Comment;
    uint8_t Kind = 0;         // 0..52
    tpnt* Next = nullptr;     // next point of the kind's chain (not owned)
    tpnttree* Tree = nullptr; // the tree it is filed in (not owned)

    // DrawColor with IndicatedColor when selected, else with the kind's own colours.
    void Draw(bool& stop, trealcanvas& canvas) override;
    // colour: PntScreenColours, PntPlotColours or one colour for every part.
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void SetPos(float x, float y) override { MoveTo(x, y); }
    // angle in radians; stored as round(angle / pi x 100).
    void SetAngle(float angle) override;
    void GetPos(float& x, float& y) const override;
    void GetAngle(float& angle) const override;
    // The box of the symbol and the labels as DrawColor places them.
    void CalcBounds() override;
    bool CanMove() const override { return false; }
    void GetName(std::string& text) const override;
    bool Equals(const tmapobject& other) const override;
    // Every field but Next and Tree; the position through MoveTo and SetHeight.
    void Assign(const tmapobject& other) override;

    // Position and height changes; a filed point is filed again under its new place
    // (leaving the tree when another point holds it).
    void MoveTo(double x, double y);
    void SetHeight(float height);
    // The plotter form: DrawColor with the plotter colours and the global stop flag.
    void DrawPen(trealcanvas& canvas);
};

// The pruned in-order walks of one kind's tree drawing the points whose x lies in the
// canvas's clip rectangle: with Draw, with DrawColor in the colour, and with DrawPen.
void DrawPntTree(const tpnttree* tree, bool& stop, trealcanvas& canvas);
void DrawPntTreeColor(const tpnttree* tree, bool& stop, trealcanvas& canvas, uint32_t colour);
void DrawPntTreePen(const tpnttree* tree, trealcanvas& canvas);

} // namespace qm
