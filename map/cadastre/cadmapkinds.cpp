// The thirteen kinds of cadastral thematic maps: their captions, types, groups and built-in
// classes, and how each classifies a contour from the cadastre tables of its territory.
#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadnom.h"
#include "db/cadastre/cadperson.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/cadmaps.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qm {

namespace {

// Gives null for a contour in no group, in a group of another class or in one without a territory;
// the callers test for it before reaching the tables.
tzeml* TerritoryOf(const tcontour& contour) {
    const auto* group = dynamic_cast<const tcadgroup*>(contour.Group);
    return group ? group->Territory : nullptr;
}

// The parcel row of a parcel contour; false for another contour or a parcel without a row.
bool ParcelRow(const tcontour& contour, timot& rec) {
    tzeml* zeml = TerritoryOf(contour);
    // The tests run left to right, so FindImot is reached only for a parcel whose territory has
    // the table, and rec is untouched when an earlier test fails.
    return IsImot(contour) && zeml && zeml->Tables.ke && zeml->Tables.ke->FindImot(TrimSpaces(contour.Name), rec);
}

// The row of a regulated plot in the regulation table.
bool PlotRow(const tcontour& contour, timot& rec) {
    tzeml* zeml = TerritoryOf(contour);
    return IsUpi(contour) && zeml && zeml->Tables.rg && zeml->Tables.rg->FindImot(TrimSpaces(contour.Name), rec);
}

using tclassifier = std::function<int32_t(tcontour&)>;

// A map whose classes come from a classifier.
class tclassmap : public ttemmap {
public:
    // The captions are UTF-8 in the source and kept in Windows-1251, so a saved ini section finds
    // its map by an exact match of the name.
    tclassmap(std::string_view name, std::string_view type, int32_t group, tclassifier classify)
        : ttemmap(W1251(name), W1251(type), group), classify_(std::move(classify)) {}
    // ttemmap::Draw gets here only with contours that passed its filters. A negative code leaves
    // the contour unpainted, and so does a code without a class.
    int32_t Classify(tcontour& contour) override { return classify_(contour); }

private:
    tclassifier classify_;
};

// Builds a classifier that reads one column of the parcel row and uses its value as the class
// code. With the vs column, a row holding 5 gives class 5, while a contour without a row gives -1
// and is not painted.
tclassifier ParcelField(int32_t timotrec::*field) {
    return [field](tcontour& c) {
        timot rec;
        return ParcelRow(c, rec) ? rec.ke.*field : -1;
    };
}

// The same scheme for a column of a regulated plot. Maps built on it are made with group 2, from
// which ttemmap::Draw lets only such plots through.
tclassifier PlotField(int32_t tregrec::*field) {
    return [field](tcontour& c) {
        timot rec;
        return PlotRow(c, rec) ? rec.rg.*field : -1;
    };
}

// The land-use maps take their classes from a nomenclature table at their first drawing,
// and again at a drawing after anyone wrote the table (its write generation moved): row k
// with code "NTP" gives a class of that code, named by "NAME"; a class keeps its fill.
class tlandusemap : public tclassmap {
public:
    // renameAlways decides what a table read does to a class already held: true takes the table's
    // name each time, false fills in a name only where the class has none, which keeps names
    // loaded from the ini file.
    tlandusemap(std::string_view name, std::string_view type, std::string table, uint32_t colour, bool renameAlways,
                int32_t timotrec::*field)
        : tclassmap(name, type, 1, ParcelField(field)), table_(std::move(table)), colour_(colour),
          renameAlways_(renameAlways) {
        Levels = 4;
    }

    // ttemmap::Draw calls this for every territory it paints, so a repeated call has to be cheap:
    // while the generation has not moved it returns before reading any row.
    void Prepare() override {
        tnomfile lookup;
        lookup.Init(table_, "name", "ntp");
        // Another program may have added codes or names since (or made the table).
        lookup.LookAtDisk();
        if (Prepared && lookup.Generation() == read_) return;
        // Both marks are set before the table is opened, so a table that cannot be opened is not
        // tried again until its generation moves.
        Prepared = 1;
        read_ = lookup.Generation();
        if (!lookup.CheckOpen()) return;
        DbfTable& t = lookup.Table();
        const int fCode = t.FieldIndex("ntp"), fName = t.FieldIndex("name");
        if (fCode < 0) return;
        int32_t k = 0;
        // Rows add and rename classes but never remove them: a class whose code has left the table
        // stays.
        for (t.First(); !t.Eof(); t.Next()) {
            ++k;
            const int32_t code = ValIntTrim(t.Text(fCode));
            const std::string name = fName >= 0 ? RTrimSpaces(t.Text(fName)) : std::string();
            // Also met when a code repeats in the table: the first row makes the class, and a
            // later one can only change its name.
            if (ttemrec1* existing = Classes->Find(code)) {
                if (renameAlways_ || existing->Name.empty()) existing->Name = name;
                continue;
            }
            // All classes made here share one colour and differ by percentage, which follows the
            // row number: row 1 gets 2, row 50 gets 100 and row 51 wraps to 1 (102 % 101). Rows of
            // classes already held are counted too.
            auto* c = new ttemrec1(code, name, colour_, static_cast<int32_t>(std::nearbyint(2.0 * k)) % 101);
            if (Classes->Insert(c) < 0) delete c;
        }
    }

private:
    std::string table_;
    uint32_t colour_;
    bool renameAlways_;
    uint64_t read_ = 0; // the table's write generation the classes were read at
};

} // namespace

// Makes a new map, owned by the caller, with its classifier and built-in classes. Colours are
// written blue, green, red from the high byte down, so 0xFF0000 is blue and 0x00FFFF yellow. A
// kind outside the switch gives a null pointer.
std::unique_ptr<ttemmap> MakeTemMap(ttemkind kind) {
    std::unique_ptr<ttemmap> map;
    switch (kind) {
    case ttemkind::OwnershipKind:
        map = std::make_unique<tclassmap>("Вид собственост", "вид собственост", 1, ParcelField(&timotrec::vs));
        map->AddClass(1, "Държавна публична", 0x0000FF);
        // Has the colour of the class before it but at 50 percent, which tells the two apart.
        map->AddClass(2, "Държавна частна", 0x0000FF, 50);
        map->AddClass(3, "Общинска публична", 0xFF0000);
        map->AddClass(4, "Общинска частна", 0xFF0000, 50);
        map->AddClass(5, "Частна", 0x808080);
        map->AddClass(6, "Кооперативна", 0x00FF00);
        map->AddClass(7, "Обществени организации", 0xFFFF00);
        map->AddClass(8, "Чуждестранна", 0x00FFFF);
        map->AddClass(9, "Международни организации", 0x800080);
        map->AddClass(10, "Религиознa", 0xFF00FF);
        map->AddClass(11, "Съсобственост", 0x000080);
        map->AddClass(12, "Изключителна държ.собственост", 0xF0CAA6);
        map->AddClass(97, "Стопанисвано от държавата", 0x800000);
        map->AddClass(98, "Държавна собственост по чл.6", 0x808000);
        map->AddClass(99, "Стопанисвано от общината", 0xC0C0C0);
        break;
    case ttemkind::TerritoryKind:
        map = std::make_unique<tclassmap>("Вид територия", "вид територия", 1, ParcelField(&timotrec::vt));
        map->AddClass(1, "ССФ", 0x00FFFF);
        map->AddClass(2, "ГГФ", 0x00FF00);
        map->AddClass(3, "Населени места", 0x000000, 50);
        map->AddClass(4, "Води", 0xFF0000, 50);
        map->AddClass(5, "Полезни изкопаеми", 0x008080);
        map->AddClass(6, "Транспорт", 0x808080, 75);
        map->AddClass(7, "ЕИРВИ", 0xC0C0C0);
        map->AddClass(8, "Скали и пясъци", 0xF0FBFF);
        map->AddClass(9, "Пром.отпадъци", 0xC0C0C0);
        break;
    case ttemkind::Buildings:
        map = std::make_unique<tclassmap>(
            "Сгради", "Сгради", 1, [](tcontour& c) { return IsSgrada(c) ? (SgradaHasSamObekti(c) ? 2 : 1) : -1; });
        map->Levels = 2;
        map->Flag = 0;
        map->AddClass(1, "сграда без сам. обекти", 0x0000FF);
        map->AddClass(2, "сграда със сам. обекти", 0x0000FF);
        break;
    case ttemkind::PermanentPurpose:
        map = std::make_unique<tclassmap>("Трайно предназначение", "трайно предназначение", 1,
                                          ParcelField(&timotrec::vtnew));
        map->AddClass(1, "Урбанизирана територия", 0xFFFFFF);
        map->AddClass(2, "Територия за транспорт", 0x808080, 75);
        map->AddClass(3, "Земеделска територия", 0x00FFFF);
        map->AddClass(4, "Горска територия", 0x00FF00);
        map->AddClass(5, "Води и водни площи", 0xFF0000, 50);
        map->AddClass(6, "Защитена територия", 0xFF00FF);
        map->AddClass(7, "Нарушена територия", 0x404080);
        break;
    case ttemkind::LandUse:
        // Made without classes: the table supplies them in Prepare, and classes loaded from the
        // ini file before that keep their fill.
        map = std::make_unique<tlandusemap>("Начин на трайно ползване", "НТП", "nntpnew", 0x0000FF, false,
                                            &timotrec::ntpnew);
        break;
    case ttemkind::OldLandUse:
        map = std::make_unique<tlandusemap>("Стар НТП", "НТП Стар", "nntp", 0x008000, true, &timotrec::ntp);
        break;
    case ttemkind::RightKind: {
        // A parcel can carry several rights, so the largest vpr decides: rights 1, 4 and 2 paint
        // the parcel as class 4. A parcel with none gives -1.
        map = std::make_unique<tclassmap>("Вид на правото", "Вид на правото", 1, [](tcontour& c) {
            tzeml* zeml = TerritoryOf(c);
            if (!IsImot(c) || !zeml || !zeml->Tables.ot) return -1;
            std::bitset<256> kinds;
            kinds.set();
            c.LoadCadAttributes();
            const auto rights =
                zeml->Tables.ot->GetParcelRights(TrimSpaces(c.Name), kinds, 0, std::string(1, c.TypeChar));
            int32_t largest = -1;
            for (int32_t i = 0; rights && i < rights->Count(); ++i)
                largest = std::max(largest, rights->Item(i)->vpr);
            return largest;
        });
        const char* names[] = {"Собственост", "Ползване", "Право на строеж", "Пристрояване", "Надстрояване",
                               "Концесия",    "Аренда",   "Сервитут",        "Преминаване",  "Наем"};
        const uint32_t colours[] = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xF0FBFF,
                                    0xF0CAA6, 0x0000FF, 0xC0C0C0, 0x800000, 0x800080};
        // Codes start at 1 while the arrays start at 0, so both arrays must keep ten entries in
        // code order.
        for (int i = 0; i < 10; ++i)
            map->AddClass(i + 1, names[i], colours[i]);
        break;
    }
    case ttemkind::Restoration: {
        map = std::make_unique<tclassmap>("Начин на възстановяване", "Начин на възстановяване", 1,
                                          ParcelField(&timotrec::wast));
        const char* names[] = {
            "Нови граници",    "Стари реални грaници", "Възстановими граници",     "Оземляване", "Обезщетяване",
            "Същ.собственост", "Параграф 4",           "по чл.4 при усл. на чл 7", "В ревир"};
        const uint32_t colours[] = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xF0FBFF,
                                    0xF0CAA6, 0x0000FF, 0xC0C0C0, 0x800000};
        for (int i = 0; i < 9; ++i)
            map->AddClass(i + 1, names[i], colours[i]);
        break;
    }
    case ttemkind::Locality: {
        map = std::make_unique<tclassmap>("Местност", "Местност", 1, [](tcontour& c) {
            timot rec;
            if (!ParcelRow(c, rec) || rec.ke.mes == 0) return -1;
            // Only the last digit is kept, so 7, 17 and 27 share class 7 and 10 falls into class
            // 0. A value of 0 itself counts as no locality and has to be ruled out before this.
            return rec.ke.mes % 10;
        });
        map->Levels = 8;
        const uint32_t colours[] = {0x0000FF, 0xFF0000, 0x008000, 0x808080, 0x800080,
                                    0xC0C0C0, 0x00FFFF, 0xFFFF00, 0xF0FBFF, 0x000080};
        for (int i = 0; i < 10; ++i)
            map->AddClass(i, std::to_string(i), colours[i], 30);
        break;
    }
    case ttemkind::Category: {
        map = std::make_unique<tclassmap>("Категория", "Категория", 1, ParcelField(&timotrec::kat));
        const char* names[] = {"Първа", "Втора", "Трета", "Четвърта", "Пета",
                               "Шеста", "Седма", "Осма",  "Девета",   "Десета"};
        // Codes 1 to 5 are red and 6 to 10 blue, each run fading from 100 down to 20 percent in
        // steps of 20: code 2 is red at 80, code 6 blue at 100.
        for (int i = 0; i < 10; ++i)
            map->AddClass(i + 1, names[i], i < 5 ? 0x0000FF : 0xFF0000, 100 - 20 * (i % 5));
        break;
    }
    case ttemkind::Parcels:
        map = std::make_unique<tclassmap>("Имоти", "Имоти", 1, [](tcontour& c) { return IsImot(c) ? 1 : -1; });
        map->AddClass(1, "имот", 0xFF0000);
        break;
    case ttemkind::Development:
        map = std::make_unique<tclassmap>("застрояване на парцели", "застрояване", 2, PlotField(&tregrec::vidz));
        map->AddClass(1, "свободно", 0x0000FF);
        map->AddClass(2, "свързано", 0x00FFFF);
        map->AddClass(3, "комплексно", 0xFF0000);
        break;
    case ttemkind::Character:
        map =
            std::make_unique<tclassmap>("Характер на застрояване на парцели", "Характер", 2, PlotField(&tregrec::harz));
        map->AddClass(1, "малкоетажно 1-3 етажа", 0x00FFFF);
        map->AddClass(2, "средноетажно 4-5 етажа", 0xFF0000);
        map->AddClass(3, "многоетажно", 0x0000FF);
        break;
    }
    return map;
}

} // namespace qm
