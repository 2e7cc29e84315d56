// What the exchange writers of sub-compartments share (Shapefile, MIF/MID, KML): the rings
// of a contour with their holes, the coordinates they are written in (absolute projected
// metres, or WGS84 longitude and latitude), the refusal of a geographic export on a map
// whose system has no conversion to WGS84, and the names of nomenclature codes.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tcontour;
class totdel;

struct tdpoint {
    double X = 0; // easting, or longitude
    double Y = 0; // northing, or latitude
};
// The distinct points of a ring once, not closed.
using tdring = std::vector<tdpoint>;

// The coordinates of a document as a writer puts them out.
class tpodcoords {
public:
    tpodcoords(const tafile& doc, bool geographic);
    tpodcoords(double originX, double originY, int32_t system, bool geographic)
        : originX_(originX), originY_(originY), system_(system), geographic_(geographic) {}
    // Stored (x, y) to the output: the reference point added (in doubles), then, when
    // geographic, converted to longitude and latitude. False when the conversion fails.
    bool Convert(double x, double y, tdpoint& out) const;
    bool Geographic() const { return geographic_; }

private:
    double originX_, originY_;
    int32_t system_;
    bool geographic_;
};

// Ok when the document's coordinates can go out as WGS84: its system converts the point at
// the middle of its extent. Otherwise the refusal, before any file is made.
Status CheckGeographic(const tafile& doc);
// The refusal of a point that did not convert in the middle of an export.
Status PointNotConverted(std::string_view otdelNo, std::string_view podName);

// The sub-compartment contours of the document in export order (compartments in order,
// each chain from its head), all or only the selected ones.
struct tpodref {
    totdel* Otdel = nullptr;
    tcontour* Pod = nullptr;
};
std::vector<tpodref> PodsToExport(const tafile& doc, bool all);

// Holes: for each contour, the contours cut out of it (their cut-out link names it) and the
// inner contours it already lists. Built once per export.
class tpodholes {
public:
    explicit tpodholes(tafile& doc);
    const std::vector<tcontour*>& Of(const tcontour* contour) const;

private:
    std::vector<std::pair<const tcontour*, std::vector<tcontour*>>> holes_;
};

// The outer ring of the contour, then (withHoles) the rings of its holes, converted; false
// when the outer ring cannot be built. A point that does not convert fails the whole call
// with converted set false.
bool PodRings(tcontour& contour, const tpodholes* holes, const tpodcoords& coords, std::vector<tdring>& rings,
              bool& converted);

// Twice the signed area of a ring (positive counter-clockwise, y up).
double SignedArea2(const tdring& ring);

// The "NAME" of the code in a nomenclature table of `_dmNom` by its component name
// ("tNVS"); empty when the module, the table or the row is absent.
std::string NomName(std::string_view component, int64_t code);
// The base path of an export from the file name the user chose: the extension of the file
// name (not of a folder) taken off; for Shapefiles a name that begins with a digit gets an
// "_" in front. Empty when the chosen name has no file-name part besides its extension.
std::string VectorExportBase(const std::string& chosen, bool underscoreBeforeDigit);

// A number as general-format text with the user's decimal separator ("0" for 0).
std::string GeneralText(double value);

} // namespace qm
