/*
 * Builds the constant row and class tables of the forms, holds the filled tables and formats the
 * area cells of ОГФ 2. Small helpers make one row definition each, and MakeRows strings them
 * together in printed order. The constant tables are built on first use and then handed out by
 * const reference, while the filled tables are handed out for writing. Summary rows name other
 * rows by their place in the list, so the order of the list is part of its meaning.
 */
#include "reports/ogfrows.h"

#include "platform/report/reportnumber.h"

namespace qm {

namespace {

using K = togfrowkind;

// The ОГФ 2 condition limits the storey with et, the ОГФ 3 condition does not. The other terms
// must stay alike, or the two forms would cover different forests in the same row.
constexpr const char* kHighStem2 = " (vg=1 or vg=2 or vg=7) and (et=1 or et=2) ";
constexpr const char* kHighStem3 = " (vg=1 or vg=2 or vg=7) ";
constexpr const char* kConversion = " (vg=4) ";
constexpr const char* kCoppice = " (vg=6) ";

togfrowdef Query(const char* label, int dvtyp, int dv, const char* cond2, const char* cond3, bool shaded = false) {
    return {label, K::Query, dvtyp, dv, cond2, cond3, {}, {}, shaded};
}
// For rows whose condition is the same in both forms.
togfrowdef Same(const char* label, int dvtyp, int dv, const char* cond, bool shaded = false) {
    return Query(label, dvtyp, dv, cond, cond, shaded);
}
togfrowdef Label() {
    return {"в.т.ч", K::Label, -1, -1, "", "", {}, {}, false};
}
togfrowdef Empty() {
    return {"", K::Empty, -1, -1, "", "", {}, {}, false};
}
togfrowdef Summary(const char* label, std::vector<int> plus, std::vector<int> minus = {}, bool shaded = false) {
    return {label, K::Summary, -1, -1, "", "", std::move(plus), std::move(minus), shaded};
}

// The numbers in the summary rows are 1-based places in this list. A row put in or taken out
// shifts all later places, so those numbers and kOgf23Rows must be changed with it.
std::vector<togfrowdef> MakeRows() {
    std::vector<togfrowdef> rows;
    rows.push_back(Same("Всичко иглолистни", 1, -1, "", true));
    rows.push_back(Label());
    const std::pair<const char*, int> conifers[] = {{"Бял бор", 1},  {"Смърч", 2},     {"Чер бор", 3},
                                                    {"Ела", 4},      {"Бяла мура", 5}, {"Черна мура", 6},
                                                    {"Дугласка", 7}, {"Лиственица", 8}};
    for (const auto& [name, code] : conifers)
        rows.push_back(Same(name, 1, code, ""));
    rows.push_back(Same("Други иглолистни", 1, -1, " (not dv in (1,2,3,4,5,6,7,8))"));
    rows.push_back(Empty());
    // Row 13. The six codes left out here are counted in row 42, which takes them by species;
    // counting them here as well would put them twice into the grand total.
    rows.push_back(Query("Всичко широколистни", 2, -1,
                         " (vg=1 or vg=2 or vg=7) and (not dv in (27,29,74,120,154,108)) and (et=1 or et=2) ",
                         " (vg=1 or vg=2 or vg=7) and (not dv in (27,29,74,120,154,108)) ", true));
    rows.push_back(Label());
    const std::pair<const char*, int> broadleaved[] = {{"Бук", 11},  {"Дъб", 76},   {"Габър", 17},  {"Бряст", 18},
                                                       {"Ясен", 19}, {"Липа", 20},  {"Топола", 21}, {"Трепетлика", 22},
                                                       {"Явор", 23}, {"Бреза", 24}, {"Кестен", 87}, {"Орех", 26}};
    for (const auto& [name, code] : broadleaved)
        rows.push_back(Query(name, 2, code, kHighStem2, kHighStem3));
    // The excluded codes are the twelve species listed above plus the six that row 13 leaves out.
    // A species added to the list above must be added here too, in both conditions.
    rows.push_back(Query("Други широколистни", 2, -1,
                         " (vg=1 or vg=2 or vg=7) and (not dv in "
                         "(11,76,17,18,19,20,21,22,23,24,87,26,27,29,74,120,154,108)) and (et=1 or et=2) ",
                         " (vg=1 or vg=2 or vg=7) and (not dv in "
                         "(11,76,17,18,19,20,21,22,23,24,87,26,27,29,74,120,154,108)) "));
    rows.push_back(Empty());
    rows.push_back(Summary("Всичко широкол. високостъблени", {13}, {}, true));
    rows.push_back(Empty());
    // Adds the conifers of row 1 to the broadleaved of row 13.
    rows.push_back(Summary("Всичко високостъблени гори", {1, 13}, {}, true));
    rows.push_back(Empty());
    rows.push_back(Same("Всичко изд. за превръщане", 2, -1, kConversion, true));
    rows.push_back(Label());
    const std::pair<const char*, int> conversion[] = {
        {"Дъб", 76}, {"Цер", 16}, {"Бук", 11}, {"Габър", 17}, {"Акация", 27}};
    for (const auto& [name, code] : conversion)
        rows.push_back(Same(name, 2, code, kConversion));
    rows.push_back(Same("Други широколистни", 2, -1, " (vg=4) and (not dv in (11,16,17,27,76)) "));
    rows.push_back(Empty());
    rows.push_back(Same("Всичко нискостъблени", -1, -1, " (vg=6) or (dv in (27,29,74,120,154,108)) ", true));
    rows.push_back(Label());
    const std::pair<const char*, int> coppice[] = {{"Дъб", 76},   {"Цер", 16},         {"Бук", 11}, {"Акация", 27},
                                                   {"Габър", 17}, {"Келяв габър", 29}, {"Липа", 20}};
    for (const auto& [name, code] : coppice)
        rows.push_back(Same(name, -1, code, code == 27 ? " (vg=6)" : kCoppice));
    // The rest of the coppice group: its total less the species above, so the group adds up.
    rows.push_back(Summary("Други широколистни", {42}, {44, 45, 46, 47, 48, 49, 50}));
    // Adds the three group totals: high-stem (31), conversion (33) and coppice (42). Row 31
    // already contains rows 1 and 13.
    rows.push_back(Summary("Общо за всички видове гори", {31, 33, 42}));
    // A part of the total above, shown for information; no summary row adds it.
    rows.push_back(Same("В това число тополи", -1, 21, " (vg=7) "));
    return rows;
}

// Classes follow each other without gaps: with 20 years the first is 1 to 20 and the eighth 141 to
// 160; with 5 years the thirteenth is 61 to 65.
std::vector<tageclass> MakeClasses(int count, int years) {
    std::vector<tageclass> classes;
    for (int k = 1; k <= count; ++k)
        classes.push_back({years * (k - 1) + 1, years * k});
    return classes;
}

} // namespace

const std::vector<togfrowdef>& Ogf23RowDefs() {
    static const std::vector<togfrowdef> rows = MakeRows();
    return rows;
}

const std::vector<tageclass>& Ogf6Classes(int kind) {
    static const std::vector<tageclass> twenty = MakeClasses(8, 20);
    static const std::vector<tageclass> five = MakeClasses(13, 5);
    return kind <= 3 ? twenty : five;
}

togfrows& OgfRows() {
    static togfrows rows;
    return rows;
}

// The sign is tested before rounding, so a separator's -1 stays blank. An area of 0.04 rounds to 0
// tenths and shows "-", not "0.0".
std::string Ogf2AreaText(double hectares, int width, char separator) {
    if (hectares < 0) return {};
    const int64_t tenths = RoundTenths(hectares);
    return tenths == 0 ? "-" : TenthsText(tenths, width, separator);
}

} // namespace qm
