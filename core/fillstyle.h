// Fill styles of map areas (sub-compartments, parcels, thematic classes): parallel
// hatching, cross-hatching or a solid fill. Hatching is computed here in world
// coordinates, so that screen and plotter show the same strokes. Also the colour
// lightening of selected and thematic areas and a segment clipper of single precision.
#pragma once

#include "core/canvasdevice.h"
#include "core/geometry.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qm {

class tcollection;
class trealcanvas;
class tpointarray;

enum tfill : uint8_t {
    ftHatch = 0,
    ftCrossHatch = 1,
    ftFill = 2,
};

struct tfillstyle {
    tfill Kind = ftFill;
    const tbrushbitmap* Bitmap = nullptr; // brush bitmap of a solid fill; not owned
    tbrushstyle BrushStyle = bsSolid;     // brush style of a solid fill
    uint32_t Color = 0;                   // fill or hatch colour, 0x00BBGGRR
    float PenWidth = 1.0f;                // width of hatch lines (see DrawFilled and DrawFilledRings)
    float Spacing = 1.0f;                 // distance between hatch lines, millimetres on the map
    float Angle = 0;                      // direction of hatch lines, degrees counter-clockwise from +x
    uint8_t Percent = 4;                  // lightening the area painters apply to Color before filling
};

// Puts the defaults back: a solid fill in black, pen width 1, spacing 1 mm, angle 0,
// lightening 4.
void InitFillStyle(tfillstyle& style);

// Display names of the three kinds, Windows-1251: "Щриховка", "Двойна щриховка", "Запълване".
const std::array<std::string, 3>& FillKindNames();

// Each of red, green and blue c becomes round(255 - p / 100 * (255 - c)), ties to even:
// p = 100 keeps the colour, p = 0 gives white. Results are kept within 0..255, and the
// high byte of the colour is kept.
uint32_t LightenColor(uint32_t colour, double p);

void DrawColorLine(trealcanvas& canvas, uint32_t colour, double x1, double y1, double x2, double y2);

// Cohen-Sutherland clipping of a segment to rect in single precision (the ends may be
// exchanged); false when nothing is visible. Gives up after 11 clip steps.
bool ClipLineToRect(const tsinglerect& rect, float& x1, float& y1, float& x2, float& y2);

// Fills a polygon with holes: rings[0] is the outer ring, the others are holes; every ring
// is closed (tpointarray::Close). The rings are not changed. For hatching, PenWidth counts
// in millimetres on the map here.
void DrawFilledRings(std::span<const tpointarray* const> rings, trealcanvas& canvas, const tfillstyle& style);
// The same for rings kept in a collection (every item a tpointarray).
void DrawFilledRings(const tcollection& rings, trealcanvas& canvas, const tfillstyle& style);

// One hatching pass over closed rings taken together (holes are left out by the pairing
// of the crossings): lines at the given angle (degrees), spacing millimetres apart on the
// map, in colour. Only the part of the rings inside the canvas's world rect is hatched;
// the lines lie on multiples of the spacing, so the pattern does not move with the view.
// A pass draws at most 100000 lines: when more would be visible, every n-th line is drawn.
// Stops when the canvas's CheckInter answers true.
void HatchRings(std::span<const tpointarray* const> rings, trealcanvas& canvas, uint32_t colour, double angle,
                double spacing);

} // namespace qm
