/*
 * Paints contours in the fill of their thematic class and keeps the maps, with their classes, as
 * ini sections named after each map. Drawing goes from the shared list to each active map and on
 * to one group per territory, where the code from Classify picks the class whose fill is used. A
 * failing territory is recorded in the document's DrawErrors and the next one is still drawn.
 * Saving compares each map's section text with the one last loaded or written, so unchanged maps
 * are left alone. InitCadMaps empties the list, so saved settings have to be loaded after it.
 */
#include "map/cadastre/cadmaps.h"

#include "core/codepage.h"
#include "core/inifile.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/drawerrors.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"

#include <algorithm>
#include <exception>

namespace qm {

// --- Classes ---

ttemrec1::ttemrec1(int32_t code, std::string name, uint32_t colour, int32_t percent, tfill fillKind, tbrushstyle brush,
                   float penWidth, float spacing, float angle)
    : Code(code), Name(std::move(name)) {
    InitFillStyle(Fill);
    Fill.Kind = fillKind;
    Fill.BrushStyle = brush;
    Fill.Color = colour;
    Fill.PenWidth = penWidth;
    Fill.Spacing = spacing;
    Fill.Angle = angle;
    // Brings any value into 0 to 100: 100 stays 100, 150 becomes 49 and -1 becomes 100. The added
    // 101 is needed because % keeps the sign of a negative value.
    Fill.Percent = static_cast<uint8_t>(((percent % 101) + 101) % 101);
}

std::string ttemrec1::ToString() const {
    std::string name = Name;
    // The comma separates the fields, so one inside the name would shift all that follow when read
    // back; it is saved as a space.
    ReplaceChar(name, ',', ' ');
    return std::to_string(Code) + "," + name + "," + std::to_string(int(Fill.Kind)) + "," + std::to_string(Fill.Color) +
           "," + std::to_string(int(Fill.BrushStyle)) + "," + DoubleToStrW(Fill.Spacing, 1, 2) + "," +
           DoubleToStrW(Fill.Angle, 1, 2) + "," + DoubleToStrW(Fill.PenWidth, 1, 2) + "," +
           std::to_string(int(Fill.Percent)) + "," + (Shown ? "1" : "0");
}

// Reads the fields in the order ToString writes them. Once the text runs out the remaining fields
// keep their values, so a short line is accepted. The clamps hold the fill kind to 0 to 2 and the
// brush to 0 to 7 before they become enum values.
void ttemrec1::FromString(std::string_view text) {
    std::string rest(text);
    auto next = [&](std::string& field) {
        if (rest.empty()) return false;
        field = CutCommaField(rest);
        return true;
    };
    std::string f;
    if (next(f)) Code = ValIntTrim(f);
    if (next(f)) Name = f;
    if (next(f)) Fill.Kind = static_cast<tfill>(std::clamp(ValIntTrim(f), 0, 2));
    if (next(f)) Fill.Color = static_cast<uint32_t>(ValIntTrim(f));
    if (next(f)) Fill.BrushStyle = static_cast<tbrushstyle>(std::clamp(ValIntTrim(f), 0, 7));
    if (next(f)) Fill.Spacing = ValSingleTrim(f);
    if (next(f)) Fill.Angle = ValSingleTrim(f);
    if (next(f)) Fill.PenWidth = ValSingleTrim(f);
    if (next(f)) Fill.Percent = static_cast<uint8_t>(((ValIntTrim(f) % 101) + 101) % 101);
    if (next(f)) Shown = ValIntTrim(f) == 1 ? 1 : 0;
}

// --- Map ---

ttemmap::ttemmap(std::string name, std::string type, int32_t group)
    : Name(std::move(name)), Type(std::move(type)), Group(group), Classes(std::make_unique<ttemclasses>()) {
    DataTypes.set(' ');
}

void ttemmap::AddClass(int32_t code, std::string_view utf8Name, uint32_t colour, int32_t percent) {
    auto* c = new ttemrec1(code, W1251(utf8Name), colour, percent);
    // A negative result means the list did not take the record, so it is still owned here and has
    // to be freed.
    if (Classes->Insert(c) < 0) delete c;
}

void ttemmap::Draw(bool& stop, trealcanvas& canvas, tafilec& document) {
    if (stop || canvas.CheckInter() || !Active) return;
    CurDoc = &document;
    // The classes come from the territories' tables: one that could not be opened leaves
    // its contours unpainted, and the failure goes to the window with the others of the
    // drawing instead of a dialog inside it.
    document.RecordTerritoryFailures();
    const tdrawreportguard reports(document.DrawErrors);
    bool linked = false;
    document.ForEachGroup([&](tzeml& zeml, tcadgroup& group) {
        // Group 1 only stands for its territory here; the group that gets painted is fetched below
        // by the map's own number.
        if (group.Number != 1 || stop) return; // one pass per territory
        try {
            Prepare();
            // Needed once per drawing. The flag is set after the call, so a failure here lets the
            // next territory try again.
            if (!linked) document.LinkInnerContours();
            linked = true;
            canvas.SetPenMode(static_cast<tpenmode>(Mode & 0x0F));
            CurGroup = zeml.Group(Group);
            for (int32_t i = 0; CurGroup && i < CurGroup->Members->Count(); ++i) {
                if (stop || canvas.CheckInter()) break;
                tcontour& c = *CurGroup->Members->Member(i);
                c.LoadCadAttributes();
                if (Group <= 1 && !DataTypes.test(static_cast<uint8_t>(c.TypeChar))) continue;
                if (c.Linear || (!All && !c.Selected)) continue;
                // Groups 1, 5 and 6 pass, group 2 passes only for its regulated plots, and
                // contours of any other group are not painted.
                if (Group != 1 && Group != 5 && Group != 6 && !(Group == 2 && IsUpi(c))) continue;
                if (c.BoundsDirty) c.CalcBounds();
                if (!c.Bounds.Overlaps(canvas.ClipRect)) continue;
                DrawContour(stop, canvas, c);
            }
        } catch (const std::exception& e) {
            // A failing territory leaves its contours unpainted.
            document.DrawErrors.Record(W1251("Тематичната карта \"") + Name + W1251("\" не може да бъде нарисувана: ") +
                                       e.what());
        }
        // Stands after the catch so that the pen mode is put back even when the territory failed.
        canvas.SetPenMode(pmCopy);
    });
}

void ttemmap::DrawContour(bool& stop, trealcanvas& canvas, tcontour& contour) {
    if (stop || canvas.CheckInter()) return;
    const int32_t code = Classify(contour);
    if (code < 0) return;
    const ttemrec1* c = Classes->Find(code);
    if (c && c->Shown) contour.DrawFilledStyle(stop, canvas, c->Fill);
}

void ttemmap::SaveIni(MemIniFile& ini) const {
    // Without this, a map that went from five classes to three would leave map3 and map4 in the
    // section, and they would be loaded again.
    ini.EraseSection(Name);
    ini.WriteString(Name, "type", Type);
    ini.WriteInteger(Name, "mode", Mode);
    ini.WriteInteger(Name, "all", All);
    ini.WriteInteger(Name, "active", Active);
    // One digit each for blank, '1' and '5', in that order: blank and '5' give "101". LoadIni
    // reads them by position.
    std::string types;
    for (char c : {' ', '1', '5'})
        types += DataTypes.test(static_cast<uint8_t>(c)) ? '1' : '0';
    ini.WriteString(Name, "datatypes", types);
    for (int32_t i = 0; i < Classes->Count(); ++i)
        ini.WriteString(Name, "map" + std::to_string(i), Classes->Item(i)->ToString());
}

void ttemmap::LoadIni(const MemIniFile& ini) {
    Type = ini.ReadString(Name, "type", Type);
    Mode = static_cast<uint8_t>(ini.ReadInteger(Name, "mode", Mode));
    All = ini.ReadInteger(Name, "all", All) == 1 ? 1 : 0;
    Active = ini.ReadInteger(Name, "active", Active) == 1 ? 1 : 0;
    std::string types = ini.ReadString(Name, "datatypes", "100");
    // A shorter text is padded, so the missing positions read as off.
    types.resize(3, ' ');
    const char letters[3] = {' ', '1', '5'};
    for (int i = 0; i < 3; ++i)
        DataTypes.set(static_cast<uint8_t>(letters[i]), types[i] == '1');
    for (const std::string& key : ini.ReadSection(Name)) {
        if (key.size() < 3 || !SameTextAnsi(std::string_view(key).substr(0, 3), "map")) continue;
        auto c = std::make_unique<ttemrec1>(100000000, std::string(), 0, 100);
        c->FromString(ini.ReadString(Name, key, {}));
        // A permanent-purpose map saved with a yellow first class holds classes of another
        // map: its own built-in classes stay.
        if (SameTextAnsi(key, "map0") && Name == W1251("Трайно предназначение") && c->Fill.Color == 0x00FFFF) break;
        // A saved class replaces the one with the same code, which is freed before the new one
        // goes in. Built-in classes that the file does not mention stay.
        int32_t index;
        if (Classes->Search(c->Code, index)) Classes->AtFree(index);
        Classes->Insert(c.release());
    }
}

// --- List ---

void ttemmapcollection::DrawActive(bool& stop, trealcanvas& canvas, tafilec& document) {
    // Each map records its own failures in the document's DrawErrors.
    for (int32_t i = 0; i < Count(); ++i) {
        if (stop || canvas.CheckInter()) return;
        if (Item(i)->Active) Item(i)->Draw(stop, canvas, document);
    }
}

namespace {

// The map's section as SaveIni writes it.
std::string SectionText(const ttemmap& map) {
    MemIniFile ini;
    map.SaveIni(ini);
    return ini.GetText();
}

} // namespace

bool ttemmapcollection::SaveIni(const std::string& fileName) const {
    MemIniFile ini = MemIniFile::Open(fileName);
    std::map<std::string, std::string> written;
    for (tbaseobject* item : Items()) {
        const ttemmap& map = *static_cast<const ttemmap*>(item);
        std::string text = SectionText(map);
        const auto kept = stored_.find(map.Name);
        // A map is skipped only if its text is the one last loaded or saved and its section still
        // exists; without the last test a section deleted from the file would not come back.
        if (kept != stored_.end() && kept->second == text && ini.SectionExists(map.Name)) continue;
        map.SaveIni(ini);
        written[map.Name] = std::move(text);
    }
    if (written.empty()) return true;
    if (!ini.UpdateFile().ok()) return false;
    // Remembered only once the file is written: after a failed update the maps still count as
    // changed and the next call tries again.
    for (auto& [name, text] : written)
        stored_[name] = std::move(text);
    return true;
}

void ttemmapcollection::Clear() {
    FreeAll();
    // Old texts could make SaveIni take a newly built map for one already saved.
    stored_.clear();
}

namespace {

// The kind a saved section of an unknown map asks for; false for any other type.
bool KindOfType(const std::string& type, ttemkind& kind) {
    struct row {
        const char* type;
        ttemkind kind;
    };
    static const row rows[] = {
        {"вид собственост", ttemkind::OwnershipKind},
        {"вид територия", ttemkind::TerritoryKind},
        {"имоти", ttemkind::Parcels},
        {"сгради", ttemkind::Buildings},
        {"отреждане на парцели", ttemkind::Buildings},
        {"трайно предназначение", ttemkind::PermanentPurpose},
        {"застрояване на парцели", ttemkind::Development},
        {"нарактер на застрояване на парцели", ttemkind::Character},
        {"НТП", ttemkind::LandUse},
    };
    for (const row& r : rows)
        if (type == W1251(r.type)) {
            kind = r.kind;
            return true;
        }
    return false;
}

} // namespace

void ttemmapcollection::LoadIni(const std::string& fileName) {
    const MemIniFile ini = MemIniFile::Open(fileName);
    for (const std::string& section : ini.ReadSections()) {
        ttemmap* map = nullptr;
        for (tbaseobject* item : Items())
            if (static_cast<ttemmap*>(item)->Name == section) map = static_cast<ttemmap*>(item);
        if (!map) {
            ttemkind kind;
            // A section without a type falls back to "ordinalmap", which matches no row, so it is
            // skipped like any section of an unknown type.
            if (!KindOfType(ini.ReadString(section, "type", "ordinalmap"), kind)) continue;
            map = MakeTemMap(kind).release();
            Insert(map);
        }
        // The map is out of the list while its name changes and goes back under the new one.
        // Delete does not free it, as the map is used right after.
        Delete(map);
        map->Name = section;
        Insert(map);
        map->LoadIni(ini);
        // Taken from the loaded map and not from the file, so a different spelling of the same
        // values there does not make the map look changed in SaveIni.
        stored_[section] = SectionText(*map);
    }
}

ttemmapcollection& CadMaps() {
    static ttemmapcollection maps;
    return maps;
}

// Starts over with ten of the thirteen kinds; LoadIni can add a map when the file holds a section
// of a type it knows. Settings made before are lost with the old maps.
void InitCadMaps() {
    ttemmapcollection& maps = CadMaps();
    maps.Clear();
    for (ttemkind kind : {ttemkind::OwnershipKind, ttemkind::TerritoryKind, ttemkind::Buildings,
                          ttemkind::PermanentPurpose, ttemkind::LandUse, ttemkind::OldLandUse, ttemkind::RightKind,
                          ttemkind::Restoration, ttemkind::Locality, ttemkind::Category})
        maps.Insert(MakeTemMap(kind).release());
}

bool AnyCadMapActive() {
    for (tbaseobject* item : CadMaps().Items())
        if (static_cast<ttemmap*>(item)->Active) return true;
    return false;
}

} // namespace qm
