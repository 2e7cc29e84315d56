// The map-sheet frames and sheet names of the 1970 coordinate system drawn over a map view:
// the zone rectangles K-3, K-5, K-7 and K-9, their 1:100 000 sheets and the grids and
// names of the 1:50 000, 1:25 000, 1:10 000 and 1:5 000 levels, each zone turned into the
// zone system of the map. The walk hands lines and names to a sink: a canvas (below) or a
// recorder in tests.
//
// Coordinates: the walk works in absolute metres (x the easting with its zone prefix) and
// hands stored coordinates (absolute minus the document's reference point) to the sink.
// Names are MIK bytes. Main thread only.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <string>

namespace qm {

class trealcanvas;

// The levels and zones of the `Ramki` setting.
enum : uint16_t {
    rkSheet5k = 2,
    rkSheet10k = 4,
    rkSheet25k = 8,
    rkSheet50k = 16,
    rkSheet100k = 32,
    rkZoneRect = 64,
    rkZoneK3 = 128,
    rkZoneK5 = 256,
    rkZoneK7 = 512,
    rkZoneK9 = 1024,
};

// What the walk draws with. Colours are the small colour values of the walk (3..15, one
// more per level below the zone's own); the canvas sink turns them into colours.
class tsheetsink {
public:
    virtual ~tsheetsink() = default;
    virtual void Line(uint32_t colour, double x1, double y1, double x2, double y2) = 0;
    // A sheet name anchored at its top right corner (anchor 5), size adjustment -0.2.
    virtual void Name(uint8_t textType, uint32_t colour, double x, double y, const std::string& text) = 0;
    // Asked after every sheet and grid line; true ends the whole drawing.
    virtual bool Interrupted() = 0;
};

// What one drawing covers: the enabled levels and zones (`Ramki`), the zone system of the
// map (`SheetKind` 0..4: none, K-3, K-5, K-7, K-9), the document's reference point and the
// visible window in stored coordinates. Sheets outside the window are skipped with all
// their sub-sheets.
struct tsheetview {
    uint16_t Ramki = 0;
    uint8_t SheetKind = 0;
    double RefX = 0;
    double RefY = 0;
    tsinglerect Window;
};

// Draws the enabled levels of the enabled zones; nothing when Ramki is below 2.
void DrawSheetFrames(const tsheetview& view, tsheetsink& sink);

// The same on a canvas over its clip window (the view's Window is taken from the canvas):
// lines with the canvas's coloured line operation, names as temporary texts of their
// level's text type (with the type's pen on a plotter); the interrupt check of the canvas
// ends the drawing.
void DrawSheetFrames(uint16_t ramki, uint8_t sheetKind, double refX, double refY, trealcanvas& canvas);

// The colour of a small colour value 0..15 (the sixteen basic colours), 0x00BBGGRR;
// greater values are colours already.
uint32_t SheetColour(uint32_t value);

// The zone-to-zone transformation the walk applies to the sheets of zone `from` (1..4:
// K-3, K-5, K-7, K-9) on a map of SheetKind `kind`; false (identity) where the sheets are
// drawn as stored.
struct tsheettransform {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    void Apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + b * y + c;
        oy = d * x + e * y + f;
    }
};
bool SheetTransformFor(uint8_t kind, uint8_t from, tsheettransform& t);

} // namespace qm
