// The labels that the line and contour elements draw through the document drawing: the
// label of a sub-compartment (its name over its area) and the "+" and label of a line that
// forms a sub-compartment by itself. Texts are MIK bytes drawn in the stroked fonts.
#pragma once

#include <cstdint>
#include <optional>

namespace qm {

class tcontour;
class tline;
class trealcanvas;

// Switches of the map drawing that these labels read (on by default).
struct tlabelswitches {
    bool PlotNomerB = true;       // sub-compartment numbers
    bool PlotAsDrob = true;       // sub-compartment labels as name over area
    float AreaDivisor = 10000.0f; // square metres to hectares
    int AreaDecimals = 1;
};
tlabelswitches& LabelSwitches();

class tdrob;

// The fraction object every sub-compartment label is drawn with (filled anew each time).
tdrob& PodFraction();

// The label of one sub-compartment contour in the colour: its name over its area (map
// area, or with PlotLeso the inventory's project area, read once and kept in DbArea), and
// for a cut-out part the sub-compartment that encloses it. Nothing when stop is set.
void DrawPodLabel(bool& stop, trealcanvas& canvas, tcontour& contour, uint32_t colour);
// The "+" at the middle of a line that carries a sub-compartment link and, when the link
// is shown, its label; in the line type's colour when no colour is given. Only in display
// regime 1 with sub-compartment numbers on.
void DrawLineLinkLabel(trealcanvas& canvas, tline& line, std::optional<uint32_t> colour);

} // namespace qm
