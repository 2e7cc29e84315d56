// The hint the map window shows over the nearest contour: for a sub-compartment its name,
// its area and the short names of its territory and ownership kinds from the inventory;
// for a parcel its name and area with its land use, ownership and territory kinds; for a
// building its floors, construction and function; the other cadastral contours only their
// name. Reading never changes a table. Main thread only.
#pragma once

#include <string>

namespace qm {

class tafile;
class tcontour;

// The hint text of the contour (Windows-1251, lines separated by '\n'); the document is the
// one that holds the forest contour. Empty: no hint for this contour.
std::string ContourHintText(tafile& doc, tcontour& contour);

// The contour whose label point lies nearest to (x, y) over the documents' sub-compartments
// and shown cadastral contours, within maxDistance; the documents' current elements stay as
// they were. The document holding it (the forest document a cadastral map is attached to).
class tafilecollection;
tcontour* NearestHintContour(tafilecollection& files, float x, float y, float maxDistance, tafile*& doc);

} // namespace qm
