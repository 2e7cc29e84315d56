// What the forest map file asks of its document beyond the fields it fills: the
// forest-enterprise data set, rasters and attached maps named in the parameter block,
// linking elements into their chains, the coordinate-system zone of an extent, and the
// work done after loading and saving. Kept in one place so that the reader and writer
// read as the format does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tdrob;
class ttext;
class totdel;
class tuz;
struct tsinglerect;

namespace forestmap {

// The organisation code of the document's data set; two blanks when none is set.
std::string EnterpriseCodeOf(const tafile& doc);
// The code a map file's name gives when the file names none: the first two characters of
// its bare name in the table code page (Windows-1251), as a name typed where file names
// were in that code page gives them: "Тест.A" gives "Те" (the first two bytes of the
// UTF-8 name are one letter, and the same for many names); empty for the names below.
std::string EnterpriseCodeOfName(const std::string& fileName);
// Whether those two characters are not all in that code page (or hold a wildcard): such a
// name gives no code, as the tables it would name could never be found.
bool NameOutsideCodePage(const std::string& fileName);
// Gives the document's data set the code; with tables, a named document's data set opens
// the project's tables beside its map file (each made when missing), otherwise it only
// takes the code.
void OpenEnterprise(tafile& doc, std::string_view code, bool tables);

// "BITMAP" values of the document's rasters, in order.
std::vector<std::string> BitmapLinesOf(const tafile& doc);
// A raster from a "BITMAP" value, relative to the map file's folder.
void AddBitmapLine(tafile& doc, std::string_view value, const std::string& mapFileName);
// The rasters of the section "bitmaps" of the map's settings file, which replace those of
// the map file when it has at least one key.
void LoadRasterSettings(tafile& doc, const std::string& mapFileName);
// "file" values (path relative to the data folder, a blank, 1 visible or 0) of the
// attached cadastral maps.
std::vector<std::string> CadFileLinesOf(const tafile& doc);
// Attaches the cadastral map of a "file" value's path, without reading it.
void AttachCadFile(tafile& doc, std::string_view path, bool visible);

// The drawing sizes of the document's own-style texts for the scale.
void ScaleOwnTexts(tafile& doc, float scale);

// Link an element at the head of the chain of its type (false: refused, the caller still
// owns it). Signs and fraction labels are linked without the document's coincidence test:
// the reader has tested them against the chain and the file already, in one pass.
bool LinkText(tafile& doc, ttext* text);
bool LinkUz(tafile& doc, tuz* sign);
bool LinkDrob(tafile& doc, tdrob* drob);

// The compartment with that number (first 10 characters), made when missing; the one of
// the same key (the number right-aligned in 10) when the number differs from it only by
// blanks in front.
totdel* FindOrNewOtdel(tafile& doc, std::string_view number);

// The coordinate-system number of a map from its extent and reference point (the 1970
// system of the zone it lies in), or -1.
int DetectCoordSystem(const tsinglerect& extent, double refX, double refY);

// After a read: areas (not written to the tables), the cadastral maps the project register
// attaches, the lists of inner sub-compartments, and the photo points of the photo table.
void AfterLoad(tafile& doc);
// After a save: areas, written to the tables when the document had been changed.
void AfterSave(tafile& doc, bool wasChanged);

} // namespace forestmap
} // namespace qm
