// Generated grids of a forest map: the crosses of the coordinate grid and the sheet grid
// of the map-sheet system with its sheet names, walked into a sink that draws them on a
// canvas (map/sheet/gridsinks.h) or makes elements of a document (map/forest/docgridsink.h).
//
// Coordinates handed in and out are stored coordinates of the map (absolute = stored +
// (X0, Y0)); grid values are absolute metres of the grid's own system. Main thread only.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class trealcanvas;
struct tcoordtrans;

// What a generated grid or frame turns into: polylines of a line type, sheet names and
// texts of a type with an anchor style (MIK texts, the sheet names Windows-1251) at a point.
// The canvas sink draws them, the document sink makes elements of them.
class tgridsink {
public:
    virtual ~tgridsink() = default;
    virtual void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) = 0;
    virtual void SheetName(float x, float y, const std::string& text) = 0;
    virtual void Text(uint8_t textType, uint8_t anchor, float x, float y, const std::string& text) = 0;
};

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
