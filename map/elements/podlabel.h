// The labels of the forest map drawing: the label of a sub-compartment (its name over its
// area, with the sub-compartment it is cut out of and its inventory lines), the label of a
// compartment (its number over its area), the "+" and label of a line that forms a
// sub-compartment by itself, and the dot of a stored vertex. Texts are MIK bytes drawn in
// the stroked fonts; the switches are those of Engine() and Nom(). Not reentrant (shared
// fraction objects); main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

class tcontour;
class tdrob;
class tline;
class totdel;
class trealcanvas;
struct tpodlabelinfo;

// The fraction objects every sub-compartment and every compartment label is drawn with
// (filled anew each time).
tdrob& PodFraction();
tdrob& OtdelFraction();

// The label of one sub-compartment contour in the colour: its name over its area (map
// area, or with PlotLeso the inventory's project area, kept in DbArea while the tables are
// not written: totdel::FollowTables), for
// a cut-out part the sub-compartment that encloses it, and the inventory lines. Nothing
// when stop is set.
void DrawPodLabel(bool& stop, trealcanvas& canvas, tcontour& contour, uint32_t colour);
// The label of one compartment in the colour: its number, over its area when compartment
// areas are on (the sum of its sub-compartments' project areas, kept in Area while the
// tables are not written: totdel::FollowTables).
void DrawOtdelLabel(bool& stop, trealcanvas& canvas, totdel& otdel, uint32_t colour);
// The inventory lines under a sub-compartment label (MIK), one part per label switch that
// is on, parts separated by LF CR. info is read from the document's sub-compartment table
// when not given; empty when there is nothing to show.
std::string PodInventoryText(const tcontour& contour, const tpodlabelinfo* info);
// The "+" at the middle of a line that carries a sub-compartment link and, when the link
// is shown, its label; in the line type's colour when no colour is given. Only in display
// regime 1 with sub-compartment labels on.
void DrawLineLinkLabel(trealcanvas& canvas, tline& line, std::optional<uint32_t> colour);
// A dot of two pixels' radius at (x, y) when the point lies in the canvas's view; the pen
// colour is set either way.
void DrawVertexDot(trealcanvas& canvas, uint32_t colour, float x, float y);
// The area text of a label: area / AreaDivisor with AreaDecimals decimals, the first "."
// made ",".
std::string LabelAreaText(double area);

} // namespace qm
