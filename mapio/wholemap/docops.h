// Operations over every element of a forest map document: counts, the nearest line of any
// kind, line levels and the visibility derived from them, deleting by a sub-compartment
// contour, a sub-compartment's contours and points, and selecting by a rectangle.
//
// Coordinates are the document's stored offsets (metres). Texts are MIK where they come
// from the map, Windows-1251 in grids and captions. Main thread only.
#pragma once

#include "core/geometry.h"
#include "core/result.h"
#include "map/forest/deletecount.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tafile;
class tcontour;
class tfeedback;
class tline;
class tstringgrid;

int32_t TextCount(const tafile& doc);
int32_t SignCount(const tafile& doc);

// The nearest line of any type but 1 and of a type whose style is not 12, visibility
// ignored; the first met wins a tie. Returns the distance, 1e30 with line none and segment
// -1 when there is none.
float NearestAnyLine(const tafile& doc, float x, float y, float& footX, float& footY, int32_t& segment, tline*& line);

// The line types whose lines ApplyLineVisibility always gives the rivers-and-roads range.
std::bitset<256>& AlwaysVisibleLineTypes();

// Whether the contour runs the line in its own orientation (true too when it does not use it).
bool ContourSideOfLine(const tline& line, const tcontour& contour);
// The line separates compartments / lies on the outer border of the mapped sub-compartments.
bool IsOtdelBorder(const tline& line);
bool IsOuterBorder(const tline& line);

// progress (may be null) of the three operations below: it shows the run and ends it at its
// stop request, which is cleared when the operation leaves, however it leaves. A stopped
// operation returns a failure of code StoppedCode that says where it stopped.

// Every line's level mask: 1 free, 2 bounds an area, + 4 between compartments, + 8 on the
// outer border. The progress caption is LevelsCaption. Stopped, no line's mask changes.
Status DetermineLevels(tafile& doc, tfeedback* progress);
// Every line's scale range from its level mask and the default ranges (entries 4 to 8).
// The progress caption is VisibilityCaption. Stopped, no line's range changes.
Status ApplyLineVisibility(tafile& doc, tfeedback* progress);
// The captions of the two steps' progress windows (Windows-1251): "Четене на " + the file
// name, and "Определяне на видимостите линии"; a window made for a step shows its own.
std::string LevelsCaption(const tafile& doc);
std::string VisibilityCaption();

// Deletes what lies inside the contour (inside) or outside it: lines crossing its boundary
// are cut there first; lines, with the contours built on them, texts and signs go;
// compartments left without contours go too. The contour's own lines stay. Cannot be
// undone: the undo history is cleared. Stopped, what was cut or deleted stays so, each
// element whole (a line goes with every contour built on it), and the compartments left
// without contours go.
Status DeleteByContour(tafile& doc, tcontour& contour, bool inside, tfeedback* progress);
// What DeleteByContour would take (compartments left without contours not counted), the
// document left as it is.
tdeletecount CountDeleteByContour(const tafile& doc, const tcontour& contour, bool inside);

// Removes the run of contours of the sub-compartment (its first contour and the ones after
// it of the same trimmed name) with their back-references. Nothing when absent.
void DeletePodAreas(tafile& doc, std::string_view otdelNo, std::string_view podName);
// The sub-compartment's points into a 4-column grid (see the .cpp); the header only when
// it is absent.
void PodPointsToGrid(tafile& doc, std::string_view otdelNo, std::string_view podName, bool numberedOnly,
                     tstringgrid& grid);

// Selection by a rectangle: 0 inside, 1 outside, 2 inside or crossing, 3 outside or
// crossing; nothing is deselected unless deselectFirst.
void SelectInRect(tafile& doc, const tsinglerect& rect, int method, bool deselectFirst);

} // namespace qm
