// Forest thematic maps: each colours the sub-compartment contours of a forest document by
// one attribute of the inventory. A contour is classified into a numbered class, and the
// class's fill (colour lightened to a percent, hatch, cross-hatch or solid) paints it.
// The program keeps one list of them, LesoMaps(), sorted by number; their settings live in
// the main settings file and their classes are also written at the end of the
// nomenclature file.
//
// Captions, class names and settings texts are Windows-1251; contour names and numbers are
// MIK. Colours are 0x00BBGGRR. Main thread only.
#pragma once

#include "core/collection.h"
#include "core/keyedcollection.h"
#include "map/nomenclature/nomenclature.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class MemIniFile;
class tafile;
class tcontour;
class totdel;
class trealcanvas;

// A class of a thematic map: the fill-class fields of the nomenclature and its text form
// in the settings file.
class tordinalclass : public tmapclass {
public:
    // Name, colours and fill; thickness 0.1, FillFlag 0, FillStyleByte 4, shown; a fill
    // kind of 3 and above becomes a solid fill.
    tordinalclass(std::string name, uint32_t colour, uint32_t plotColour, int32_t fillKind, float spacing,
                  float hatchAngle, int32_t percent);
    virtual ~tordinalclass() = default;

    // FillKind, Color, FillFlag, Spacing, HatchAngle, Width (two decimals), Percent, Shown,
    // joined by commas.
    virtual std::string ToString() const;
    // The first seven values in that order; an eighth sets Shown to (value = 1).
    virtual void FromString(std::string_view text);
    // The end of the class's line in the nomenclature file: a tab, then FillFlag,
    // FillStyleByte, Percent and Shown separated by blanks.
    std::string NomTail() const;
};

// A class holding an inclusive range of values.
class tmaprangeclass : public tordinalclass {
public:
    tmaprangeclass(std::string name, uint32_t colour, int32_t from, int32_t to);
    int32_t From = 0;
    int32_t To = 0;
};

// The common base of every kind.
class tordinalmap : public tbaseobject {
public:
    // Type := the caption, mode 4, inactive, All on, no classes.
    tordinalmap(std::string caption, int32_t number, std::string code = {});
    ~tordinalmap() override;

    std::string Name; // caption, and the name of the map's section in the settings file
    std::string Type; // key "type"
    uint8_t Mode = 4; // key "mode"; kept for the settings dialog
    bool Active = false;
    tafile* CurDoc = nullptr;                            // the document being drawn
    totdel* CurOtdel = nullptr;                          // the compartment being drawn
    int32_t Number = 0;                                  // sort key of the list and number in the nomenclature file
    bool All = true;                                     // key "all"; kept for the settings dialog
    std::vector<std::unique_ptr<tordinalclass>> Classes; // index = class number; 0 is never painted
    std::string Code;                                    // code of the kind's rows in the class-name table "names"

    // Paints the contour with its class.
    virtual void Draw(bool& stop, trealcanvas& canvas, tcontour& contour);
    // The map's block of the nomenclature file (lines ended by CR LF).
    virtual void WriteNom(std::string& text) const;
    // Classes 1 .. count - 1 as the class lines of a block, then the line " 0".
    void WriteNomClasses(std::string& text) const;
    virtual void SaveIni(MemIniFile& ini) const;
    virtual void LoadIni(const MemIniFile& ini);
    // The class of the contour; 0 and below, or beyond the classes, is not painted.
    virtual int32_t Classify(tcontour& contour);
    // Class names from the class-name table of the program folder ("names", rows of Code);
    // false when the table cannot be read (the classes stay as they were).
    virtual bool LoadNames();
    // Reads the class names from "names" again when anyone wrote the table (or it came)
    // since they were read, so that the legend follows it without a restart.
    void FollowNames();
    // Class names from the document's own tables; only the land-territory kind has any.
    virtual void LoadDocNames(tafile& document) {}

    // Appends gap classes (no name, white, solid, spacing 10, percent given) until the class
    // exists; whether any was added.
    bool EnsureClass(int32_t n, int32_t percent = 100);
    int32_t ClassCount() const { return static_cast<int32_t>(Classes.size()); }

protected:
    // A class with the defaults: plotter colour 0, solid, spacing 10, angle 0.
    void AddClass(const char* utf8Name, uint32_t colour, int32_t percent = 100);
    // Fills the classes as the settings file's keys "map<n>" give them.
    void LoadClassKeys(const MemIniFile& ini);
    // The value of a numeric column of the contour's inventory row (0 when there is none).
    int32_t PodField(const tcontour& contour, std::string_view column) const;
    int32_t OtdelField(const tcontour& contour, std::string_view column) const;
    // Paints the contour with class c when it is shown.
    void Paint(bool& stop, trealcanvas& canvas, tcontour& contour, const tordinalclass& c) const;
    // Names and red, lightened classes from rows (class number, name) of a lookup table.
    void NameClasses(const std::vector<std::pair<int32_t, std::string>>& rows, bool everyRowSteps, bool zeroColour);

private:
    uint64_t namesRead_ = 0; // the write generation of "names" the class names were read at
};

// The number of the maps by a user-chosen field.
inline constexpr int32_t FieldMapNumber = 28;

// The kind whose class is the integer value of one sub-compartment column (the settings
// dialog makes it; the nomenclature file gives it back).
class tfieldmap : public tordinalmap {
public:
    tfieldmap(std::string caption, std::string fieldName, int32_t number = FieldMapNumber);
    std::string FieldName;
    int32_t Classify(tcontour& contour) override;
    bool LoadNames() override;
    void WriteNom(std::string& text) const override;
};

// The tree-species kind: a class per main species, each a list of ranges of its share.
class tspeciesmap : public tordinalmap {
public:
    tspeciesmap(std::string caption, int32_t number);
    // Ranges of class c (index = class number), parallel to Classes.
    std::vector<std::vector<std::unique_ptr<tmaprangeclass>>> Ranges;
    // The class (species "dv1") and the value (its share "w1").
    int32_t ClassifyPair(tcontour& contour, int32_t& value);
    void Draw(bool& stop, trealcanvas& canvas, tcontour& contour) override;
    void WriteNom(std::string& text) const override;
};

// The stock kind: classes are ranges of the sub-compartment's stock.
class tstockmap : public tordinalmap {
public:
    tstockmap(std::string caption, int32_t number);
    // The rounded sum of "HOARDH" over the sub-compartment's tree species.
    int32_t Classify(tcontour& contour) override;
    void Draw(bool& stop, trealcanvas& canvas, tcontour& contour) override;
    void WriteNom(std::string& text) const override;
};

// Makes the map of one of the built-in numbers (1, 2, 3, 4, 5, 7, 8, 9, 20, 21, 22, 23, 24,
// 25, 27, 31, 32); none for another number.
std::unique_ptr<tordinalmap> MakeOrdinalMap(int32_t number);

// The list of thematic maps, sorted by number; a map of an equal number goes after those
// already there. Owns its maps.
class tordinalmaplist : public tkeyedcollection<tordinalmap, &tordinalmap::Number> {
public:
    tordinalmaplist() : tkeyedcollection(20, 4, true) {}
    int32_t Insert(tbaseobject* item) override;
    // A map the user made goes after every map there, where the settings dialog shows it.
    int32_t Append(tordinalmap* map);
    tordinalmap* Map(int32_t index) const { return Item(index); }
};

// The program's list (empty until BuildOrdinalMaps).
tordinalmaplist& LesoMaps();
// Start-up (called by the nomenclature's start-up): the seventeen built-in maps in number
// order, replacing any the list held, and the nomenclature file's writer and reader of their
// blocks.
void BuildOrdinalMaps();
// Frees every map of the program's list (tests and shut-down).
void FreeOrdinalMaps();

// Paints the document's sub-compartments by every active map of the list.
void DrawOrdinalMaps(tordinalmaplist& list, bool& stop, trealcanvas& canvas, tafile& document);
// Whether a cadastral thematic map, or a map of the program's list, is active.
bool AnyOrdinalMapActive();

// The settings of every map in the ini file (section "maps" with the active flags, then one
// section per map). Write reports whether the file could be written.
[[nodiscard]] bool WriteOrdinalMaps(tordinalmaplist& list, const std::string& iniFileName);
void ReadOrdinalMaps(tordinalmaplist& list, const std::string& iniFileName);
// A map already in the list keeps its place; a section of an unknown map of a known type
// makes one (inserted by number).
void ReadOrdinalMaps(tordinalmaplist& list, const MemIniFile& ini);

// Every map's nomenclature block, then the line "-1".
void WriteOrdinalMapsNom(const tordinalmaplist& list, std::string& text);
// The maps by a user-chosen field from the blocks of a nomenclature file ("28 FIELD name"
// and its classes): a field map of that name takes the block's field and classes, another
// block makes a new one after the maps there. The blocks of other maps are not read: their
// classes come from the settings file.
void ReadOrdinalMapsNom(tordinalmaplist& list, const std::vector<tnomthematicblock>& blocks);

} // namespace qm
