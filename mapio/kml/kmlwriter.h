// KML 2.1 documents of forest sub-compartments, compartments, whole maps and single
// cadastral parcels, in WGS84 longitude and latitude, for viewing in the desktop's KML
// program (platform/shell). Texts go out as UTF-8 and are escaped, so the XML is always
// well-formed. A map whose system has no conversion to WGS84 is refused before any file is
// made. Files for viewing get unique names in the run's private temporary folder and only
// those are deleted at the end.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tafile;
class tcontour;
class totdel;
class tstringgrid;

// The message shown when no KML program opens the file.
std::string KmlViewerMissingMessage();

// Text for an XML element: & < > " ' escaped (UTF-8 in, UTF-8 out).
std::string XmlEscape(std::string_view utf8);

// The whole map, or only its selected sub-compartments, into the file.
Status WriteKml(const std::string& fileName, tafile& document, bool all);
// One compartment (its sub-compartments) or one sub-compartment, with the reference point
// and the coordinate system of its document.
Status WriteKmlOfOtdel(const std::string& fileName, totdel& otdel, double refX, double refY, int32_t coordSys);
Status WriteKmlOfPodotdel(const std::string& fileName, tcontour& contour, double refX, double refY, int32_t coordSys);

// Write (into fileName, or a new file of the run's temporary folder when it is empty) and
// open in the KML program; a failure is shown. Return whether the file was written.
bool ShowKmlOfMap(tafile& document, const std::string& fileName, bool all);
bool ShowKmlOfOtdel(totdel& otdel, double refX, double refY, int32_t coordSys);
bool ShowKmlOfPodotdel(tcontour& contour, double refX, double refY, int32_t coordSys);

// One parcel from the parcel form's coordinate grid (rows 1..rowCount; column 2 northing or
// latitude, column 3 easting or longitude, degree-minute-second texts when geographic) and
// its label point (absolute, in the map's system). label: the parcel identifier
// (Windows-1251). documentName: the bare file name; the polygon is named " Imot " and the
// name without its extension.
Status WriteKmlOfImoti(const std::string& fileName, const std::string& documentName, std::string_view label,
                       const tstringgrid& grid, int32_t rowCount, bool geographic, double labelY, double labelX,
                       int32_t coordSys);
// Into the run's temporary folder under fileName (the identifier + ".kml"), then opened.
bool ShowKmlOfImoti(const std::string& fileName, std::string_view label, const tstringgrid& grid, int32_t rowCount,
                    bool geographic, double labelY, double labelX, int32_t coordSys);

// At program end: the files this run wrote for viewing (forest, cadastral).
void DeleteTempKmlFiles();
void DeleteTempCadKmlFiles();

} // namespace qm
