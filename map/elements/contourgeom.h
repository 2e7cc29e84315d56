// Where points and lines lie relative to a contour, a contour's extent, perimeter and
// inner label point, and a contour as a closed ring of points. Coordinates are stored
// singles (offsets from the document's reference point). Main thread only.
#pragma once

#include "core/geometry.h"

namespace qm {

class tcontour;
class tline;
class tmapobject;
class totdel;
class tpointarray;
class trealcanvas;

// 0 inside, 1 outside, 2 on the border. A missing contour or a linear object: 1.
int ContourLocatePoint(const tcontour* contour, float x, float y);
// Inside or on the border.
bool ContourContainsPoint(const tcontour* contour, float x, float y);
// Whether the line lies inside the contour or on its border.
bool LineInsideContour(const tline& line, const tcontour& contour);
// Whether contour a lies inside contour b.
bool ContourInsideContour(const tcontour& a, const tcontour& b);
// The union of the bounds of the contour's lines; unchanged when it has none.
void ContourBounds(const tcontour& contour, tsinglerect& rect);
// ContourBounds of the contour united with that of each following contour of its chain
// with the same name (the parts of one sub-compartment).
void PodBounds(const tcontour& contour, tsinglerect& rect);
// The union of the ContourBounds of the compartment's contours; without contours the
// square of 100 either side of its label point.
void OtdelBounds(const totdel& otdel, tsinglerect& rect);
// The object recomputes its bounds; whether they overlap the canvas's world box.
bool ObjectInView(const trealcanvas& canvas, tmapobject& object);
// The 1970-system zone (0 none, 3, 5, 7, 9) of a map whose stored rectangle is rect and
// whose reference point is (x0, y0): that of the rectangle's Left, Top corner, else that
// of its Right, Bottom corner.
int DetectRectCoordSystem(const tsinglerect& rect, double x0, double y0);
// Sum of the lengths of its lines.
float ContourPerimeter(const tcontour& contour);
// Recomputes bounds (the union of its lines' bounds) and the inner point InnerX, InnerY.
void ContourLabelPoint(tcontour& contour, tsinglerect& bounds);
// The closed ring of the contour's vertices in travel order (repeated points dropped),
// slots 0 and Count + 1 holding the wrap-around copies; with numbers, Extra holds the
// registry point number of every vertex. False for a linear object, a contour without
// lines and a ring longer than a point array holds. The caller owns the array.
bool ContourToPointArray(const tcontour& contour, tpointarray*& points, bool withNumbers);

} // namespace qm
