// Reading ESRI Shapefiles: the header of the main file, the record count of the index
// file, and the records walked by position, each checked against its own length and the
// bytes left before anything is taken from it. Points, polylines and polygons (with or
// without Z and M) are read; other record types stop the walk. A damaged file stops with a
// message naming the file and the record. Also the import of the shapes into a forest
// map: points into its point store, every part of a polyline or polygon as a line of the
// chosen type, converted into the map's coordinate system.
#pragma once

#include "core/result.h"
#include "mapio/podexport.h"
#include "mapio/shp/shpformat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tfeedback;

struct tshpheader {
    int32_t FileCode = 0;
    int32_t LengthWords = 0;
    int32_t Version = 0;
    int32_t ShapeType = -1;
    tshpbox Box;
};

// The main file's header; refused (message naming the file) when shorter than 100 bytes,
// with another file code, or a box that is not finite.
Result<tshpheader> ParseShpHeader(std::string_view bytes, std::string_view fileName);
// The record count of an index file: (length - 100) / 8, its header checked as above and
// its length against the bytes there are.
Result<int32_t> ShxRecordCount(std::string_view bytes, std::string_view fileName);

struct tshprecord {
    int32_t Number = 0;
    int32_t Type = 0;
    std::vector<tdring> Parts; // a point: one part of one point
};

enum class tshpstop { End, Unsupported };

// Walks the records from byte 100 in file order, at most maxRecords of them (negative: all),
// handing each to sink (which returns false to stop). Ok with End at the end of the file or
// of the count, ok with Unsupported at the first record that is not null in a file of a
// type that cannot be read (the caller says so, naming the file and its type); a damaged
// record, one of another type than its file's among them, fails with its message.
Result<tshpstop> ReadShpRecords(std::string_view bytes, std::string_view fileName, int32_t maxRecords,
                                const std::function<bool(const tshprecord&)>& sink);

// The code page of a Shapefile's attribute texts: the ".cpg" text when there is one
// ("UTF-8", "1251", "CP1251", "ANSI 1251", "866", ...), otherwise the language byte 29 of
// the ".dbf" (0x26, 0x65: 866; 0x57, 0xC9 and everything else: 1251).
enum class tdbfcodepage { Win1251, Utf8, Dos866 };
tdbfcodepage ShpDbfCodePage(std::string_view cpgText, bool hasCpg, uint8_t languageByte);
// An attribute text in that code page as Windows-1251.
std::string DbfTextToAnsi(std::string_view text, tdbfcodepage page);

// The 1970 zone (coordinate system 0..3) of a box in degrees (x longitude, y latitude); -1.
int32_t GuessZone1970(double xmin, double ymin, double xmax, double ymax);

// Whether a header box reads as degrees: longitudes -180..180, latitudes -90..90.
bool BoxLooksGeographic(const tshpbox& box);

struct tshpimport {
    bool Geographic = false;     // points are longitude, latitude
    int32_t ShpSystem = -1;      // the file's coordinate system when not geographic
    uint8_t LineType = 0;        // type of the lines of polylines
    uint8_t ContourLineType = 0; // type of the closed lines of polygons
};

struct tshpimportresult {
    int32_t Records = 0;
    int32_t Points = 0;
    int32_t Lines = 0;
    bool Unsupported = false; // the file's type cannot be added: nothing was read
};

// Reads the ".shp" into the document (records before a failure stay imported); the
// document's bounds are recomputed and it is marked changed. A file in degrees whose
// conversion into the document's system is missing is refused before anything is read. progress (or none) is
// captioned "Импорт на шейп" and runs over recordCount. Every record of the ".shp" is read,
// each checked on its own, also past recordCount: an index cut short (an ".shx" shorter
// than its ".shp") drops no shape; the caller compares Records with the count it gave. A
// damaged record past recordCount ends the reading as the end of the index would.
Result<tshpimportresult> ImportShapefile(tafile& doc, const std::string& shpPath, int32_t recordCount,
                                         const tshpimport& options, tfeedback* progress = nullptr);

// The same over the bytes of a ".shp" in memory; label names it in messages.
Result<tshpimportresult> ImportShapeBytes(tafile& doc, std::string_view bytes, std::string_view label,
                                          int32_t recordCount, const tshpimport& options,
                                          tfeedback* progress = nullptr);

// The text dump of a ".shp" and the ".shx" beside it, for inspection: the two headers and,
// per record, its number, lengths, index entry, parts, points and ring orientation, written
// to the path with the extension ".txt". A damaged file ends the dump with its message.
Status DumpShpToText(const std::string& shpPath);

// One point of the file in the document's stored coordinates (see ImportShapefile); none for
// a point in degrees without a conversion into the document's system.
std::optional<tdpoint> ShpPointToMap(const tafile& doc, const tshpimport& options, double x, double y);

// The reference point an empty map takes for an import: the corners and the centre of the
// file's box converted as its points will be, their least easting and northing rounded down
// to whole 100 000 m (truncated towards zero), so that the stored single-precision offsets
// stay small in the map's own system. A box none of whose points converts keeps its own.
tdpoint ShpImportOrigin(const tafile& doc, const tshpimport& options, const tshpbox& box);

} // namespace qm
