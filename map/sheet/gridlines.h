// Generated grids of a forest map: the crosses of the coordinate grid and the sheet grid
// of the map-sheet system with its sheet names. Each is drawn on a canvas, or, given a
// document, made into lines (and texts) of that document recorded as one undo group.
//
// Coordinates handed in and out are stored coordinates of the map (absolute = stored +
// (X0, Y0)); grid values are absolute metres of the grid's own system. Main thread only.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class tafile;
class trealcanvas;
struct tcoordtrans;

// What a generated grid turns into: polylines of a line type and sheet names (MIK texts)
// at a point. The canvas sink draws them, the document sink makes elements of them.
class tgridsink {
public:
    virtual ~tgridsink() = default;
    virtual void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) = 0;
    virtual void SheetName(float x, float y, const std::string& text) = 0;
};

// The crosses of the coordinate grid (only when PlotNet is on): one every scale x 0.1
// metres at the absolute multiples of that spacing, arms of scale x 0.0015 each way, row by
// row from the south, alternately west to east and east to west. On a canvas, drawn in
// the colour unless the spacing is below 10 pixels; with a document, made into lines of
// type 7 over the document's extent and filed in its undo history as one group.
void DrawGridCrosses(bool& cancel, trealcanvas& canvas, uint32_t colour, double x0, double y0, float scale,
                     tafile* document);
// The same walk handing each cross as two two-point polylines of line type 7 to the sink
// over the box (stored coordinates); stops on the cancel flag or the canvas interrupt.
// Nothing for a box that would take more than 1000000 crosses.
void GridCrosses(bool& cancel, trealcanvas* canvas, const tsinglerect& box, double x0, double y0, float scale,
                 tgridsink& sink);

// The map window's cache of the sheet grid's conversion: the map system it was made for
// and the conversion from that system into the grid's system (none until filled).
struct tgraticulecache {
    int32_t CachedSystem = -1;
    const tcoordtrans* Record = nullptr;
};

// The sheet grid (only when PlotIsekNet is on, the cache holds a conversion and x0 is at
// least 100000): rows and columns of the grid's system every sy and sx metres over the
// canvas's view, brought back into the map's system, rows carrying the sheet names. With a
// document they become lines and texts of it in one undo group, otherwise they are drawn in
// the colours of their line types (names in the colour).
void DrawGeoGraticule(bool& cancel, trealcanvas& canvas, uint32_t colour, int32_t coordSystem, double x0, double y0,
                      double sx, double sy, tgraticulecache& cache, tafile* document);
// The walk itself over the canvas's view, handing rows, columns and names to the sink.
// maxSteps limits the steps in either direction (0: no limit).
void GeoGraticule(bool& cancel, trealcanvas& canvas, int32_t coordSystem, double x0, double y0, double sx, double sy,
                  tgraticulecache& cache, int32_t maxSteps, tgridsink& sink);

// The line type of a grid row or column of constant value c: 10 when c x 60 is within
// 0.01 of a whole number, else 9 for c x 360, else 8 for c x 3600, else 11.
uint8_t GraticuleLineType(double c);
// The sheet name at the node (northing n, easting e) of a grid whose target system is not
// 8: " " + row letter + column digit + "-" + sheet number; empty where there is none.
std::string SheetNameAt(double n, double e);

} // namespace qm
