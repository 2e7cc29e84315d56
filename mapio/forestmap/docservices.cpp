/*
 * Free functions that pass values between the map file's form and the document, keeping no state
 * of their own. Each works directly on the document it is given. The enterprise code goes through
 * doc.Gs, which must be set before these calls. Signs and fraction labels are pushed onto the
 * document's chains here, while texts and compartments go through its own methods.
 */
#include "mapio/forestmap/docservices.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "db/forest/gs.h"
#include "geo/coordsys.h"
#include "georef/raster/bits.h"
#include "map/elements/contourgeom.h"
#include "map/elements/drob.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <filesystem>

namespace qm::forestmap {

std::string EnterpriseCodeOf(const tafile& doc) {
    return doc.Gs->code;
}

std::string EnterpriseCodeOfName(const std::string& fileName) {
    const std::string code = Utf8ToWin1251(SplitFileName(fileName).name).substr(0, 2);
    return NameOutsideCodePage(fileName) ? std::string() : code;
}

bool NameOutsideCodePage(const std::string& fileName) {
    // A character the code page lacks comes out as "?", which a table name would take for
    // a wildcard; "*" would too.
    return Utf8ToWin1251(SplitFileName(fileName).name).substr(0, 2).find_first_of("?*") != std::string::npos;
}

// An unnamed document takes the Init branch even when tables are asked for, since it has no file
// name to open them by. Only that branch upper-cases the code here.
void OpenEnterprise(tafile& doc, std::string_view code, bool tables) {
    if (tables && doc.Named())
        doc.Gs->Open(code, doc.FileName);
    else
        doc.Gs->Init(AnsiUpperCase(code));
}

std::vector<std::string> BitmapLinesOf(const tafile& doc) {
    // The cast gives null both for no rasters and for another raster type; the lines kept in the
    // document then stand in.
    if (const auto* bits = dynamic_cast<const tbits*>(doc.Rasters.get())) return bits->MapLines();
    return doc.BitmapLines;
}

void AddBitmapLine(tafile& doc, std::string_view value, const std::string& mapFileName) {
    RastersOf(doc).AddMapLine(value, mapFileName);
}

void LoadRasterSettings(tafile& doc, const std::string& mapFileName) {
    const MemIniFile ini = MemIniFile::Open(std::filesystem::path(mapFileName).replace_extension(".ini").string());
    // Leaving here keeps the present rasters when the section is missing or empty.
    if (ini.ReadSection("bitmaps").empty()) return;
    RastersOf(doc).LoadIni(ini);
}

std::vector<std::string> CadFileLinesOf(const tafile& doc) {
    std::vector<std::string> lines;
    for (const auto& [path, visible] : doc.CadFileList())
        lines.push_back(path + (visible ? " 1" : " 0"));
    return lines;
}

void AttachCadFile(tafile& doc, std::string_view path, bool visible) {
    (void)doc.AttachCadFile(path, visible);
}

void ScaleOwnTexts(tafile& doc, float scale) {
    doc.ScaleOwnTextTypes(scale);
}

bool LinkText(tafile& doc, ttext* text) {
    return doc.InsertText(text, text->Type);
}

bool LinkUz(tafile& doc, tuz* sign) {
    // Type indexes the chain array, so it is checked before any pointer changes. Linking at the
    // head reverses the order: signs linked as 1, 2, 3 are chained 3, 2, 1.
    if (sign->Type >= UzTypeCount) return false;
    sign->Next = doc.UzChains[sign->Type];
    doc.UzChains[sign->Type] = sign;
    return true;
}

bool LinkDrob(tafile& doc, tdrob* drob) {
    if (drob->Type >= DrobTypeCount) return false;
    drob->Next = doc.DrobChains[drob->Type];
    doc.DrobChains[drob->Type] = drob;
    return true;
}

// The lookup takes the whole number, but creation and the last search take only its first 10
// characters.
totdel* FindOrNewOtdel(tafile& doc, std::string_view number) {
    totdel* otdel = nullptr;
    if (doc.FindOtdel(number, otdel)) return otdel;
    if (totdel* made = doc.NewOtdel(number.substr(0, 10))) return made;
    // Refused: a held number differs from this one only by blanks in front, which give the
    // same key.
    return doc.Otdels->Find(std::string(number.substr(0, 10)));
}

int DetectCoordSystem(const tsinglerect& extent, double refX, double refY) {
    return CoordSys1970OfZone(DetectRectCoordSystem(extent, refX, refY));
}

void AfterLoad(tafile& doc) {
    doc.CalcAreas(false);
    doc.OpenCadFiles();
    doc.RebuildInnerPods();
    doc.LoadPhotos();
}

// wasChanged must be read before the caller sets Saved to 1, as SaveToFile does.
void AfterSave(tafile& doc, bool wasChanged) {
    doc.CalcAreas(wasChanged);
}

} // namespace qm::forestmap
