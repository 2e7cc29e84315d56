// Shapefiles in degrees (longitude, latitude on WGS84) imported into a map of a national
// system: each point goes through the UTM zone of its longitude (34 or 35) and the
// program's conversion from that zone into the map's system. A map never takes degrees:
// an import whose conversion is missing is refused before anything is read.
#pragma once

#include "core/result.h"
#include "mapio/shp/shpformat.h"

namespace qm {

class tafile;

// Whether every point of the box can be converted into the document's system: the UTM zones
// its longitudes span must be 34 or 35 and each must have its conversion. Refused with a
// message naming the conversion that is missing (or asking for the map's system).
Status CheckShpConversion(const tafile& doc, const tshpbox& box);

// The refusal for one point in degrees that cannot be converted (a point outside the
// header's box); the records before it stay imported.
Status ShpPointNotConverted(const tafile& doc, double longitude, double latitude);

} // namespace qm
