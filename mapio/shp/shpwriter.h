// `tshpo`: the sub-compartments of a forest map as an ESRI Shapefile of polygons (".shp",
// ".shx") with an attribute table (".dbf", character fields, language byte 0x57) and a
// ".cpg" naming its code page 1251, so that other GIS programs read the Cyrillic texts.
// Two attribute variants: all inventory data (128 fields) or the stand type (6 fields).
//
// The four files are built in memory and written together at the end through temporary
// files renamed into place: a failed run leaves every earlier file as it was. A shape
// always gets its row (blank when the row cannot be filled, with a message), so the ".dbf"
// stays aligned with the shapes. Coordinates are the absolute projected metres or, when
// geographic, WGS84 longitude and latitude; a map whose system has no conversion to WGS84
// is refused before anything is written.
#pragma once

#include "core/result.h"
#include "mapio/podexport.h"
#include "mapio/shp/shpformat.h"
#include "platform/dbase/dbfformat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class tafile;
class tcontour;
class tfeedback;
class totdel;
struct tpodrec;

// The attribute schemas: 128 fields of the full export, 6 of the stand-type export.
const std::vector<DbfFieldDef>& ShpPodFields();
const std::vector<DbfFieldDef>& ShpNasFields();

// The main and index files of Polygon records built in memory.
class tshpbuilder {
public:
    // One record of the rings (each its distinct points once): every ring closed, the first
    // clockwise and the others counter-clockwise; the record box from its points.
    void AddPolygon(const std::vector<tdring>& rings);
    std::string Shp() const;
    std::string Shx() const;
    int32_t Count() const { return count_; }
    const tshpbox& Box() const { return box_; }

private:
    std::string shp_, shx_;
    int32_t count_ = 0;
    tshpbox box_;
};

// A dBASE table of character fields with its rows (Windows-1251 texts, cut to the widths).
std::string BuildCharDbf(const std::vector<DbfFieldDef>& fields, const std::vector<std::vector<std::string>>& rows,
                         uint8_t languageDriver);

class tshpo {
public:
    enum class tkind { Pod, Nas };

    // The full export (128 fields) and the stand-type export (6 fields) of the document's
    // sub-compartments into base + ".shp", ".shx", ".dbf", ".cpg".
    void InitPod(const std::string& base, bool all, bool geographic, tafile* document);
    void InitNas(const std::string& base, bool all, bool geographic, tafile* document);

    // Writes the files. progress (or none) shows "Обработка на N елемента". A row that cannot
    // be filled is shown (ShowMessageBg) and left blank; any other failure is returned and
    // nothing is written.
    Status Run(tfeedback* progress = nullptr);

    int32_t RecordCount() const { return recordCount_; }

private:
    std::vector<std::string> PodRow(const totdel& otdel, const tcontour& contour);
    std::vector<std::string> NasRow(const totdel& otdel, const tcontour& contour);

    tkind kind_ = tkind::Pod;
    std::string base_;
    bool all_ = true;
    bool geographic_ = false;
    tafile* document_ = nullptr;
    int32_t recordCount_ = 0;
};

// The stand type of a sub-compartment from its VP code and its tree species (et, dv, u of
// each row): "гола площ", "иглолистна гора", "смесена гора" or "широколистна гора"
// (Windows-1251).
struct tspeciesshare {
    int32_t Et = 0, Dv = 0, U = 0;
};
std::string StandType(int32_t vp, const std::vector<tspeciesshare>& species);

} // namespace qm
