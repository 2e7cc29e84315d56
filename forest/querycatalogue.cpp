/*
 * Holds the fixed catalogue of sub-compartment columns that query conditions can use, and
 * translates the connectors between conditions into SQL. The rows are compile-time data with UTF-8
 * captions; the first call of PodFields turns them into the Windows-1251 entries that the lookups
 * share for the rest of the run. An entry's number is its position in the table, so PodField finds
 * it by index, while PodFieldNumber searches by name. The connector texts and their SQL forms are
 * two arrays matched by index.
 */
#include "forest/querycatalogue.h"

#include "core/codepage.h"
#include "core/textutil.h"

namespace qm {

namespace {

// Plain pointers and numbers let the whole table be constexpr; PodFields copies each row into a
// tdefssql with owned strings. The number is not stored here but counted from the row's place, so
// a row inserted in the middle raises the number of each row after it.
struct tfieldrow {
    // Spelled exactly as callers must pass it to PodFieldNumber, which does not fold case.
    const char* name;
    tsqlkind kind;
    const char* caption; // UTF-8 in this table
    // The number as NomList counts lists, such as 1 for forest units and 11 for land territories.
    // NomList also has a list 0, but here 0 means that no list is offered.
    int pickList;
    // Independent of pickList: PLATNOST offers no list, yet its hint comes from a nomenclature
    // table.
    thintsource hint;
    // Filled in the rows whose hint is Nomenclature and empty in the others.
    const char* hintTable;
};

// The land territories and the regions name their codes from the project's territories and
// from "NOBLAST.DBF", as the record forms do. Density has no list of its own; depth takes the
// depth list and direction the list of afforestation aims, whose table names it.
constexpr tfieldrow kRows[] = {
    {"OTDEL", tsqlkind::Text, "номер на отдел", 0, thintsource::None, ""},
    {"POD", tsqlkind::Text, "номер на подотдел", 0, thintsource::None, ""},
    {"AREA", tsqlkind::Integer, "площ", 0, thintsource::None, ""},
    {"XA", tsqlkind::Real, "площ в ха", 0, thintsource::None, ""},
    {"TU", tsqlkind::Integer, "технически участък", 1, thintsource::ForestUnits, ""},
    {"ZEML", tsqlkind::Integer, "код на землище", 11, thintsource::Territories, ""},
    {"VT", tsqlkind::Integer, "вид територия", 16, thintsource::Nomenclature, "NVT.DBF"},
    {"VG", tsqlkind::Integer, "вид гора", 17, thintsource::Nomenclature, "NVG.DBF"},
    {"VP", tsqlkind::Integer, "вид подотдел", 2, thintsource::Nomenclature, "NVP.DBF"},
    {"KLAS", tsqlkind::Integer, "стопански клас", 0, thintsource::None, ""},
    {"PRED1", tsqlkind::Integer, "Предназначение1", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED2", tsqlkind::Integer, "Предназначение2", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED3", tsqlkind::Integer, "Предназначение3", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED4", tsqlkind::Integer, "Предназначение4", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED5", tsqlkind::Integer, "Предназначение5", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED6", tsqlkind::Integer, "Предназначение6", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED7", tsqlkind::Integer, "Предназначение7", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED8", tsqlkind::Integer, "Предназначение8", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED9", tsqlkind::Integer, "Предназначение9", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"PRED10", tsqlkind::Integer, "Предназначение10", 6, thintsource::Nomenclature, "NPRED.dbf"},
    {"OBLAST", tsqlkind::Integer, "Област", 34, thintsource::Nomenclature, "NOBLAST.DBF"},
    {"PODPOAS", tsqlkind::Integer, "подпояс", 33, thintsource::Nomenclature, "NPODPOAS.dbf"},
    {"WISO", tsqlkind::Integer, "надморска височина", 0, thintsource::None, ""},
    {"IZL", tsqlkind::Integer, "изложение", 32, thintsource::Nomenclature, "NIZL.dbf"},
    {"RELEF", tsqlkind::Integer, "релеф", 31, thintsource::Nomenclature, "NRELEF.DBF"},
    {"NAKLON", tsqlkind::Integer, "наклон в %", 0, thintsource::None, ""},
    {"MESTORASTE", tsqlkind::Integer, "месторастене", 5, thintsource::Nomenclature, "NMESTO.dbf"},
    {"STROEJ", tsqlkind::Integer, "Строеж", 29, thintsource::Nomenclature, "NSTROEJ.DBF"},
    {"STATUS", tsqlkind::Integer, "Статус", 30, thintsource::Nomenclature, "NSAST.DBF"},
    {"POCHVA", tsqlkind::Integer, "почва", 9, thintsource::Nomenclature, "NPOCHVA.dbf"},
    {"MEHS", tsqlkind::Integer, "механичен състев на почвата", 28, thintsource::Nomenclature, "NMEHSAST.DBF"},
    {"KAMEN", tsqlkind::Integer, "Каменливост", 27, thintsource::Nomenclature, "NKAMEN.dbf"},
    {"PLATNOST", tsqlkind::Integer, "Плътност", 0, thintsource::Nomenclature, "NDENS.DBF"},
    {"DEPTH", tsqlkind::Integer, "Дулбочина", 26, thintsource::Nomenclature, "NDEPTH.dbf"},
    {"WLAJNOST", tsqlkind::Integer, "Влажност", 25, thintsource::Nomenclature, "NVL.DBF"},
    {"EROZIA", tsqlkind::Integer, "Ерозия", 24, thintsource::Nomenclature, "NEROZIA.DBF"},
    {"OSNSKALA", tsqlkind::Integer, "основна скала", 8, thintsource::Nomenclature, "NOSS.dbf"},
    {"NELESO", tsqlkind::Integer, "нелесопригодност в %", 0, thintsource::None, ""},
    {"BOGAT", tsqlkind::Integer, "Богатство", 23, thintsource::Nomenclature, "NBOG.DBF"},
    {"PASHA", tsqlkind::Integer, "паша", 22, thintsource::Nomenclature, "NPASHA.dbf"},
    {"SECH", tsqlkind::Integer, "Сеч в %", 0, thintsource::None, ""},
    {"SECHGOD", tsqlkind::Integer, "Година на сечта", 0, thintsource::None, ""},
    {"SECH1", tsqlkind::Integer, "Сеч 1", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH2", tsqlkind::Integer, "Сеч 2", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH3", tsqlkind::Integer, "Сеч 3", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH4", tsqlkind::Integer, "Сеч 4", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH5", tsqlkind::Integer, "Сеч 5", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH6", tsqlkind::Integer, "Сеч 6", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH7", tsqlkind::Integer, "Сеч 7", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH8", tsqlkind::Integer, "Сеч 8", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH9", tsqlkind::Integer, "Сеч 9", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"SECH10", tsqlkind::Integer, "Сеч 10", 3, thintsource::Nomenclature, "NSECH.DBF"},
    {"STALK", tsqlkind::Integer, "Правостъбленост", 0, thintsource::None, ""},
    {"SHEMA", tsqlkind::Text, "схема", 0, thintsource::None, ""},
    {"EROSION1", tsqlkind::Integer, "ерозия 1", 21, thintsource::Nomenclature, "NVIDERO.DBF"},
    {"EXPLAN1", tsqlkind::Text, "Пояснение ерозия 1", 0, thintsource::None, ""},
    {"EROSION2", tsqlkind::Integer, "ерозия 2", 21, thintsource::Nomenclature, "NVIDERO.DBF"},
    {"EXPLAN2", tsqlkind::Text, "Пояснение ерозия 2", 0, thintsource::None, ""},
    {"NASOKA", tsqlkind::Integer, "насока", 19, thintsource::Nomenclature, "NCELZA.dbf"},
    {"PCP1", tsqlkind::Integer, "почвоподготовка 1", 7, thintsource::Nomenclature, "NPPOD.dbf"},
    {"PCPAREA1", tsqlkind::Real, "почвоподготовка 1 площ", 0, thintsource::None, ""},
    {"PCP2", tsqlkind::Integer, "почвоподготовка 2", 7, thintsource::Nomenclature, "NPPOD.dbf"},
    {"PCPAREA2", tsqlkind::Real, "почвоподготовка 2 площ", 0, thintsource::None, ""},
    {"MERGE", tsqlkind::Integer, "смесване", 20, thintsource::Nomenclature, "NSMES.DBF"},
    {"SHEMAL", tsqlkind::Text, "схема на залесяване", 0, thintsource::None, ""},
    {"PURPOS", tsqlkind::Integer, "цел", 19, thintsource::Nomenclature, "NCELZA.dbf"},
    {"VS", tsqlkind::Integer, "вид собственост", 18, thintsource::Nomenclature, "NVS.DBF"},
    {"LAREA", tsqlkind::Real, "площ по документ", 0, thintsource::None, ""},
    {"LR", tsqlkind::Integer, "ловен участък", 0, thintsource::None, ""},
};
// PodField checks its range against kPodFieldCount and then indexes without a further check. A row
// added or removed without changing the constant stops the build here, instead of leaving an entry
// out of reach or an index past the end.
static_assert(std::size(kRows) == kPodFieldCount);

} // namespace

// Built once, on the first call, and never changed afterwards, so references and pointers into it
// stay valid until the program ends.
const std::vector<tdefssql>& PodFields() {
    static const std::vector<tdefssql> fields = [] {
        std::vector<tdefssql> out;
        out.reserve(std::size(kRows));
        int number = 0;
        for (const tfieldrow& row : kRows) {
            // The values fill tdefssql by position, so the order here must follow the order of its
            // members. The counter is raised before use, which gives OTDEL number 1 and TU number
            // 5.
            out.push_back({++number, row.name, row.kind, W1251(row.caption), row.pickList, row.hint, row.hintTable});
        }
        return out;
    }();
    return fields;
}

// Number 5 reads index 4, the TU entry. The caller must test for null and does not own the entry.
const tdefssql* PodField(int number) {
    if (number < 1 || number > kPodFieldCount) {
        return nullptr;
    }
    return &PodFields()[static_cast<size_t>(number - 1)];
}

// The 0 for an unknown name lies outside the range PodField accepts, so passing it on gives null
// rather than a wrong entry.
int PodFieldNumber(std::string_view name) {
    for (const tdefssql& field : PodFields()) {
        if (field.Name == name) {
            return field.Number;
        }
    }
    return 0;
}

// The order is tied to the SQL array in ConnectorSql, so a connector added or moved here must be
// added or moved there too.
const std::array<std::string, 4>& ConnectorTexts() {
    static const std::array<std::string, 4> texts = {W1251("И"), W1251("ИЛИ"), W1251("И НЕ"), W1251("ИЛИ НЕ")};
    return texts;
}

std::string ConnectorSql(std::string_view shown) {
    // The two negated forms end with an open parenthesis, which whoever builds the statement has
    // to close after the negated condition.
    static const std::array<const char*, 4> sql = {"AND", "OR", "AND NOT (", "OR NOT ("};
    const std::string_view text = Trim(shown);
    for (size_t i = 0; i < ConnectorTexts().size(); ++i) {
        // Both sides are Windows-1251, and the match is exact once the outer blanks are gone. "
        // ИЛИ " matches index 1 and gives "OR"; "И  НЕ" with two blanks inside matches nothing and
        // falls through to "AND".
        if (text == ConnectorTexts()[i]) {
            return sql[i];
        }
    }
    return "AND";
}

} // namespace qm
