// The thematic-map base, its classes, the program's list, the drawing walk, the settings
// and the nomenclature blocks.
#include "map/forest/ordinalmaps.h"

#include "core/codepage.h"
#include "core/fillstyle.h"
#include "core/inifile.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "map/cadastre/cadmaps.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/tablelinks.h"

#include <algorithm>
#include <cmath>

namespace qm {

// ---- classes -------------------------------------------------------------------------------

tordinalclass::tordinalclass(std::string name, uint32_t colour, uint32_t plotColour, int32_t fillKind, float spacing,
                             float hatchAngle, int32_t percent) {
    Init(std::move(name), colour, plotColour, 0.1f);
    // Only the upper side is limited here; a negative kind is stored as it is and becomes 2 in
    // Paint.
    FillKind = fillKind >= 3 ? 2 : fillKind;
    Spacing = spacing;
    HatchAngle = hatchAngle;
    Percent = percent;
    FillFlag = 0;
    FillStyleByte = 4;
    Shown = 1;
}

// FromString reads these fields back by position, so their order is fixed. A class that AddClass
// makes in red gives "2,255,0,10.00,0.00,0.10,100,1". Name, PlotColor, Pen and FillStyleByte are
// not part of the text.
std::string tordinalclass::ToString() const {
    return std::to_string(FillKind) + "," + std::to_string(Color) + "," + std::to_string(FillFlag) + "," +
           SingleToStrW(Spacing, 1, 2) + "," + SingleToStrW(HatchAngle, 1, 2) + "," + SingleToStrW(Width, 1, 2) + "," +
           std::to_string(Percent) + "," + (Shown ? "1" : "0");
}

// Overlays the present values: a field the text lacks stays as it was. "1,255,0" sets FillKind,
// Color and FillFlag and leaves the spacing and all after it.
void tordinalclass::FromString(std::string_view text) {
    std::string rest(text);
    std::vector<std::string> values;
    // The second condition makes the loop run once even for an empty text, so there is at least
    // one value and FillKind is assigned in every case.
    while (!rest.empty() || values.empty()) {
        values.push_back(CutFieldAtChar(rest, ','));
        if (rest.empty()) break;
    }
    auto get = [&](size_t i) { return i < values.size() ? std::string_view(values[i]) : std::string_view(); };
    if (values.size() > 0) FillKind = ValIntTrim(get(0));
    if (values.size() > 1) Color = static_cast<uint32_t>(ValIntTrim(get(1)));
    if (values.size() > 2) FillFlag = static_cast<uint8_t>(ValIntTrim(get(2)));
    if (values.size() > 3) Spacing = ValSingleTrim(get(3));
    if (values.size() > 4) HatchAngle = ValSingleTrim(get(4));
    if (values.size() > 5) Width = ValSingleTrim(get(5));
    if (values.size() > 6) Percent = ValIntTrim(get(6));
    if (values.size() > 7) Shown = ValIntTrim(get(7)) == 1 ? 1 : 0;
}

std::string tordinalclass::NomTail() const {
    return "\t" + std::to_string(FillFlag) + " " + std::to_string(FillStyleByte) + " " + std::to_string(Percent) + " " +
           std::to_string(Shown);
}

tmaprangeclass::tmaprangeclass(std::string name, uint32_t colour, int32_t from, int32_t to)
    : tordinalclass(std::move(name), colour, 0, 2, 10.0f, 0, 100), From(from), To(to) {}

// ---- the base ------------------------------------------------------------------------------

tordinalmap::tordinalmap(std::string caption, int32_t number, std::string code)
    : Name(caption), Type(std::move(caption)), Number(number), Code(std::move(code)) {}

tordinalmap::~tordinalmap() = default;

// The class number is the position in Classes, so the order of the calls decides it: the first
// call on an empty map makes class 0, which Draw does not paint.
void tordinalmap::AddClass(const char* utf8Name, uint32_t colour, int32_t percent) {
    Classes.push_back(std::make_unique<tordinalclass>(W1251(utf8Name), colour, 0, 2, 10.0f, 0, percent));
}

bool tordinalmap::EnsureClass(int32_t n, int32_t percent) {
    bool added = false;
    // With three classes and n = 5 this adds 3, 4 and 5, so Classes[n] can be used afterwards. A
    // negative n adds nothing.
    while (ClassCount() <= n) {
        Classes.push_back(std::make_unique<tordinalclass>(std::string(), 0xFFFFFF, 0, 2, 10.0f, 0, percent));
        added = true;
    }
    return added;
}

namespace {

// During a drawing walk CurDoc supplies the table; otherwise it is reached through the contour's
// owner and that owner's owner. When either is null there is no table, and PodField and OtdelField
// return 0.
tpodtable* TableOf(const tordinalmap& map, const tcontour& contour) {
    if (map.CurDoc) return map.CurDoc->PodTable;
    return contour.Owner && contour.Owner->Owner ? contour.Owner->Owner->PodTable : nullptr;
}

} // namespace

// The row is looked up by compartment number and contour name together. A failed lookup and a
// stored 0 look alike to the caller; used as a class number, both mean not painted.
int32_t tordinalmap::PodField(const tcontour& contour, std::string_view column) const {
    tpodtable* table = TableOf(*this, contour);
    int32_t value = 0;
    if (!table || !table->PodInt(contour.OtdelNo, contour.Name, column, value)) return 0;
    return value;
}

int32_t tordinalmap::OtdelField(const tcontour& contour, std::string_view column) const {
    tpodtable* table = TableOf(*this, contour);
    int32_t value = 0;
    if (!table || !table->OtdelInt(contour.OtdelNo, column, value)) return 0;
    return value;
}

int32_t tordinalmap::Classify(tcontour& contour) {
    return 0;
}

// Gives new classes red at a percent that rises by 5 per step and returns to 5 after 100: new
// classes from rows 1, 2 and 3 get 5, 10 and 15. A row whose class already exists takes a step
// too, so the shade follows the place in the table and not the number of classes added.
void tordinalmap::NameClasses(const std::vector<std::pair<int32_t, std::string>>& rows, bool everyRowSteps,
                              bool zeroColour) {
    int32_t p = 5;
    auto step = [&] {
        p += 5;
        if (p > 100) p = 5;
    };
    for (const auto& [n, name] : rows) {
        // Without the upper bound EnsureClass would fill the list up to whatever number the table
        // holds. With everyRowSteps the skipped row still counts, so the shades of later rows do
        // not move.
        if (n < 0 || n > 10000) { // a code no class list can hold
            if (everyRowSteps) step();
            continue;
        }
        if (n == 0 && !everyRowSteps) continue;
        const bool added = EnsureClass(n);
        tordinalclass& c = *Classes[n];
        c.Name = name;
        // An existing class keeps its colour and percent and only has its name replaced. Colour 0
        // is what LoadClassKeys gives its gap classes; zeroColour lets those be coloured like new
        // ones.
        if (added || (zeroColour && c.Color == 0)) {
            c.Percent = p;
            c.Color = 0x0000FF;
        }
        step();
    }
}

void tordinalmap::Paint(bool& stop, trealcanvas& canvas, tcontour& contour, const tordinalclass& c) const {
    if (!c.Shown || stop) return;
    tfillstyle style;
    InitFillStyle(style);
    // FromString stores whatever number the text holds, so the range is checked again before the
    // cast; 7 and -1 both paint as kind 2.
    style.Kind = static_cast<tfill>(c.FillKind < 0 || c.FillKind > 2 ? 2 : c.FillKind);
    style.PenWidth = c.Width;
    style.Spacing = c.Spacing;
    style.Angle = c.HatchAngle;
    style.Color = c.Color;
    // The clamp must come before the narrowing: 300 cast straight to a byte would be 44 instead of
    // 100.
    style.Percent = static_cast<uint8_t>(std::clamp(c.Percent, 0, 100));
    contour.DrawFilledStyle(stop, canvas, style);
}

void tordinalmap::Draw(bool& stop, trealcanvas& canvas, tcontour& contour) {
    const int32_t c = Classify(contour);
    if (c <= 0 || c >= ClassCount() || stop) return;
    Paint(stop, canvas, contour, *Classes[c]);
}

// ---- settings -----------------------------------------------------------------------------

void tordinalmap::SaveIni(MemIniFile& ini) const {
    ini.WriteString(Name, "type", Type);
    ini.WriteInteger(Name, "mode", Mode);
    ini.WriteBool(Name, "all", All);
    ini.WriteBool(Name, "active", Active);
    for (int32_t i = 0; i < ClassCount(); ++i)
        ini.WriteString(Name, "map" + std::to_string(i), Classes[i]->ToString());
}

void tordinalmap::LoadClassKeys(const MemIniFile& ini) {
    for (const std::string& key : ini.ReadSection(Name)) {
        // The prefix is compared without regard to case and the rest is the class number, so
        // "Map12" gives 12. The section's other keys, such as "type" and "mode", drop out here.
        if (key.size() < 3 || AnsiLowerCase(key.substr(0, 3)) != "map") continue;
        const int32_t n = ValIntTrim(std::string_view(key).substr(3));
        // A class number from the file that no map could hold is left alone.
        if (n < 0 || n > 10000) continue;
        // Keys may come in any order, so the list grows as far as n needs. A gap class keeps
        // colour 0 and kind 1 until a key of its own fills it.
        while (ClassCount() <= n)
            Classes.push_back(std::make_unique<tordinalclass>(std::string(), 0, 0, 1, 1.0f, 0, 100));
        Classes[n]->FromString(ini.ReadString(Name, key, {}));
    }
}

void tordinalmap::LoadIni(const MemIniFile& ini) {
    // Each present value serves as the default, so a key missing from the section changes nothing.
    Type = ini.ReadString(Name, "type", Type);
    Mode = static_cast<uint8_t>(ini.ReadInteger(Name, "mode", Mode));
    All = ini.ReadInteger(Name, "all", All ? 1 : 0) == 1;
    Active = ini.ReadBool(Name, "active", Active);
    LoadClassKeys(ini);
}

// ---- nomenclature blocks ------------------------------------------------------------------

namespace {

constexpr const char* Eol = "\r\n";

} // namespace

void tordinalmap::WriteNom(std::string& text) const {
    text += IntToStrW(Number, 2) + " " + Name + Eol;
    WriteNomClasses(text);
}

void tordinalmap::WriteNomClasses(std::string& text) const {
    // Class 0 is left out: its number is the one that ends the block.
    for (int32_t i = 1; i < ClassCount(); ++i) {
        const tordinalclass& c = *Classes[i];
        // The numbers are padded to set widths, but the name has no fixed length and may hold
        // blanks; the tab that NomTail begins with marks its end.
        text += IntToStrW(i, 3) + " " + IntToStrW(static_cast<int32_t>(c.Color), 8) + " " +
                IntToStrW(static_cast<int32_t>(c.PlotColor), 8) + " " + IntToStrW(c.Pen, 5) + " " +
                IntToStrW(c.FillKind, 4) + " " + SingleToStrW(c.Spacing, 7, 2) + " " +
                SingleToStrW(c.HatchAngle, 7, 2) + " " + SingleToStrW(c.Width, 6, 2) + " " + TrimSpaces(c.Name) +
                c.NomTail() + Eol;
    }
    text += std::string(" 0") + Eol;
}

// ---- the list ------------------------------------------------------------------------------

int32_t tordinalmaplist::Insert(tbaseobject* item) {
    // After every map of an equal number.
    const int32_t number = static_cast<tordinalmap*>(item)->Number;
    int32_t at = Count();
    // Walking back from the end stops behind the first number that is not greater: inserting 2
    // into 1, 2, 5 gives index 2, after the equal one.
    while (at > 0 && Map(at - 1)->Number > number)
        --at;
    AtInsert(at, item);
    return at;
}

int32_t tordinalmaplist::Append(tordinalmap* map) {
    // The number is not looked at, so the list may leave number order here: a map 28 can stand
    // behind 32.
    AtInsert(Count(), map);
    return Count() - 1;
}

tordinalmaplist& LesoMaps() {
    static tordinalmaplist list;
    return list;
}

void BuildOrdinalMaps() {
    tordinalmaplist& list = LesoMaps();
    list.FreeAll(); // a second start-up builds the list afresh
    for (int32_t number : {1, 2, 3, 4, 5, 7, 8, 9, 20, 21, 22, 23, 24, 25, 27, 31, 32})
        list.Insert(MakeOrdinalMap(number).release());
    // Both functions capture nothing and ask LesoMaps() when called, so they also see maps added
    // later. The closing "-1" of WriteOrdinalMapsNom is not written by this one.
    Nom().ThematicNomWriter = [](std::string& text) {
        for (int32_t i = 0; i < LesoMaps().Count(); ++i)
            LesoMaps().Map(i)->WriteNom(text);
    };
    Nom().ThematicNomReader = [](const std::vector<tnomthematicblock>& blocks) {
        ReadOrdinalMapsNom(LesoMaps(), blocks);
    };
}

void FreeOrdinalMaps() {
    LesoMaps().FreeAll();
    Nom().ThematicNomWriter = nullptr;
    Nom().ThematicNomReader = nullptr;
}

// ---- drawing -------------------------------------------------------------------------------

void DrawOrdinalMaps(tordinalmaplist& list, bool& stop, trealcanvas& canvas, tafile& document) {
    if (stop) return;
    const std::string star = "*";
    for (int32_t m = 0; m < list.Count(); ++m) {
        if (stop || canvas.CheckInter()) return;
        tordinalmap* map = list.Map(m);
        if (!map->Active) continue;
        map->FollowNames();
        // TableOf reads the inventory through this pointer while the contours are classified, so
        // it is set before the walk and cleared after it.
        map->CurDoc = &document;
        for (tbaseobject* item : document.Otdels->Items()) {
            // Leaves the loop instead of returning, so that CurOtdel and CurDoc are still reset
            // below; the check at the top of the map loop then ends the walk.
            if (stop || canvas.CheckInter()) break;
            auto* otdel = static_cast<totdel*>(item);
            map->CurOtdel = otdel;
            for (tcontour* c = otdel->Pods; c; c = c->Next) {
                if (stop || canvas.CheckInter()) break;
                if (c->Linear || c->Name == star) continue;
                // The overlap test on the next line relies on bounds that match the contour's
                // present geometry, so they are computed first.
                ContourBounds(*c, c->Bounds);
                if (!c->Bounds.Overlaps(canvas.WorldRect)) continue;
                map->Draw(stop, canvas, *c);
            }
        }
        map->CurOtdel = nullptr;
        map->CurDoc = nullptr;
    }
}

bool AnyOrdinalMapActive() {
    if (AnyCadMapActive()) return true;
    for (int32_t i = 0; i < LesoMaps().Count(); ++i)
        if (LesoMaps().Map(i)->Active) return true;
    return false;
}

bool WriteOrdinalMaps(tordinalmaplist& list, const std::string& iniFileName) {
    MemIniFile ini = MemIniFile::Open(iniFileName);
    ini.WriteInteger("maps", "count", list.Count());
    // These flags are keyed by number, so maps of an equal number share one key. ReadOrdinalMaps
    // takes the flag from "active" in each map's own section instead.
    for (int32_t i = 0; i < list.Count(); ++i)
        ini.WriteBool("maps", "map" + std::to_string(list.Map(i)->Number), list.Map(i)->Active);
    for (int32_t i = 0; i < list.Count(); ++i)
        list.Map(i)->SaveIni(ini);
    return ini.UpdateFile().ok();
}

void ReadOrdinalMaps(tordinalmaplist& list, const std::string& iniFileName) {
    ReadOrdinalMaps(list, MemIniFile::Open(iniFileName));
}

void ReadOrdinalMaps(tordinalmaplist& list, const MemIniFile& ini) {
    for (const std::string& section : ini.ReadSections()) {
        int32_t index = -1;
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.Map(i)->Name == section) index = i;
        tordinalmap* map = nullptr;
        if (index >= 0) {
            // Where it is: a map the user made stays after the others.
            map = list.Map(index);
        } else {
            // A section without a type, such as "maps" itself, gets a default that matches neither
            // kind below and is skipped.
            const std::string type = ini.ReadString(section, "type", "ordinalmap");
            std::unique_ptr<tordinalmap> made;
            if (type == W1251("вид собственост"))
                made = MakeOrdinalMap(27);
            else if (type == W1251("вид територия"))
                made = MakeOrdinalMap(25);
            if (!made) continue;
            map = made.release();
            list.Insert(map);
        }
        // LoadIni reads the section called Name, so a newly made map must take the section's name
        // first.
        map->Name = section;
        map->LoadIni(ini);
    }
}

void ReadOrdinalMapsNom(tordinalmaplist& list, const std::vector<tnomthematicblock>& blocks) {
    for (const tnomthematicblock& block : blocks) {
        if (block.Number != FieldMapNumber) continue;
        // "FIELD name": the field has no blank; the name is the rest after one blank.
        const size_t blank = block.Title.find(' ');
        // The title "w1 Main share" gives field "w1" and name "Main share". Without a blank the
        // whole title becomes the field, the name stays empty and the block is skipped.
        const std::string field = block.Title.substr(0, blank);
        const std::string name = blank == std::string::npos ? std::string() : block.Title.substr(blank + 1);
        if (field.empty() || TrimSpaces(name).empty()) continue;
        tfieldmap* map = nullptr;
        for (int32_t i = 0; i < list.Count(); ++i)
            if (auto* m = dynamic_cast<tfieldmap*>(list.Map(i)); m && m->Name == name) map = m;
        if (!map) {
            map = new tfieldmap(name, field);
            list.Append(map);
        }
        map->FieldName = field;
        // Drops the former classes from 1 up, so one that the block no longer lists does not
        // survive. Numbers the block leaves out below its highest come back as white gap classes
        // from EnsureClass.
        map->Classes.resize(1);
        for (const auto& [n, read] : block.Classes) {
            // A class number no map could hold is left alone.
            if (n < 1 || n > 10000) continue;
            map->EnsureClass(n);
            tordinalclass& c = *map->Classes[static_cast<size_t>(n)];
            // Assigns only the base part, so the object owned by Classes stays in place.
            static_cast<tmapclass&>(c) = read;
            c.FillKind = std::clamp(c.FillKind, 0, 2);
        }
    }
}

void WriteOrdinalMapsNom(const tordinalmaplist& list, std::string& text) {
    for (int32_t i = 0; i < list.Count(); ++i)
        list.Map(i)->WriteNom(text);
    text += std::string("-1") + Eol;
}

} // namespace qm
