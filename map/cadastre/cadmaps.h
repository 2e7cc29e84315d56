// Cadastral thematic maps: each colours the contours of one contour group of every land
// territory of a cadastral document by one attribute of the cadastre tables (ownership
// kind, territory kind, permanent purpose, land use, right kind, restoration method,
// locality, category, buildings, parcels, development of plots). A contour is classified
// into a class code and the class of that code fills it with its fill style.
//
// The maps live in one list for the whole run, CadMaps(), sorted by name; their settings
// and classes are kept in "maps.ini" in the program folder, one section per map named by
// the map:
//   type=<kind>  mode=<pen mode>  all=0|1  active=0|1  datatypes=<three '1'/'0'>
//   map0=<code>,<name>,<fill kind>,<colour>,<brush>,<spacing>,<angle>,<pen width>,<percent>,<shown>
//   map1=...
//
// Names and texts are Windows-1251. Main thread only.
#pragma once

#include "core/fillstyle.h"
#include "core/keyedcollection.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class MemIniFile;
class tafilec;
class tcadgroup;
class tcontour;
class trealcanvas;

// A class of a thematic map.
class ttemrec1 : public tbaseobject {
public:
    // percent is taken modulo 101; no bitmap; shown.
    ttemrec1(int32_t code, std::string name, uint32_t colour, int32_t percent, tfill fillKind = ftFill,
             tbrushstyle brush = bsSolid, float penWidth = 0.18f, float spacing = 1.0f, float angle = 0);

    tfillstyle Fill;
    uint8_t Shown = 1;
    int32_t Code = 0;
    std::string Name;

    // "code,name,fill kind,colour,brush,spacing,angle,pen width,percent,shown" (commas in
    // the name become blanks; reals with two decimals).
    std::string ToString() const;
    // Reads the same order; fields that are missing keep their values.
    void FromString(std::string_view text);
};

// The classes of a map by code, no duplicates; owns them.
class ttemclasses : public tkeyedcollection<ttemrec1, &ttemrec1::Code> {
public:
    ttemclasses() : tkeyedcollection(16, 16) {}
};

class ttemmap : public tbaseobject {
public:
    ttemmap(std::string name, std::string type, int32_t group);

    std::string Name;
    std::string Type;
    uint8_t Active = 0;
    uint8_t Mode = 4; // pen mode while the map draws
    tafilec* CurDoc = nullptr;
    tcadgroup* CurGroup = nullptr;
    int32_t Group = 1; // the contour group of each territory that the map paints
    uint16_t Levels = 0xFFFF;
    uint8_t Flag = 1;
    uint8_t All = 0; // 1: every contour of the group; 0: only the selected ones
    std::bitset<256> DataTypes;
    std::unique_ptr<ttemclasses> Classes;
    uint8_t Prepared = 0;

    void AddClass(int32_t code, std::string_view utf8Name, uint32_t colour, int32_t percent = 100);

    virtual void Draw(bool& stop, trealcanvas& canvas, tafilec& document);
    virtual void DrawContour(bool& stop, trealcanvas& canvas, tcontour& contour);
    virtual void SaveIni(MemIniFile& ini) const;
    virtual void LoadIni(const MemIniFile& ini);
    virtual void Prepare() {}
    // The class code of the contour; -1 for none.
    virtual int32_t Classify(tcontour& contour) { return -1; }
};

// The kinds of thematic maps, each made with its classes.
enum class ttemkind {
    OwnershipKind,
    TerritoryKind,
    Buildings,
    PermanentPurpose,
    LandUse,
    OldLandUse,
    RightKind,
    Restoration,
    Locality,
    Category,
    Parcels,
    Development,
    Character,
};
std::unique_ptr<ttemmap> MakeTemMap(ttemkind kind);

// Maps ordered by name (byte order), equal names allowed; owns them.
class ttemmapcollection : public tkeyedcollection<ttemmap, &ttemmap::Name> {
public:
    ttemmapcollection() : tkeyedcollection(10, 4, true) {}

    // Every active map, in list order, for the document; returns on the stop flag or a
    // break of the canvas.
    void DrawActive(bool& stop, trealcanvas& canvas, tafilec& document);
    // The list into "maps.ini" (path UTF-8): every map changed since LoadIni read it or
    // SaveIni stored it, and every map the file has no section of. A map left as it was is
    // not written over what another run of the program may have stored there since.
    // Whether the file could be written.
    [[nodiscard]] bool SaveIni(const std::string& fileName) const;
    // Every section of the file: the map of that name, or a new map of the section's type.
    void LoadIni(const std::string& fileName);
    // Frees every map and forgets what the file held.
    void Clear();

private:
    // Each map's section as LoadIni read it or SaveIni stored it, by map name.
    mutable std::map<std::string, std::string> stored_;
};

// The list of the program, with the ten maps made at start-up (InitCadMaps).
ttemmapcollection& CadMaps();
void InitCadMaps();
bool AnyCadMapActive();

} // namespace qm
