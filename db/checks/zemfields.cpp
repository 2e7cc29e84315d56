/*
 * Translates between field numbers and field names for the six exchange-file tables. Each table is
 * a constant array whose order is the numbering, so a field's number is its index plus one. The
 * public functions all go through Table(), which turns the table number into a span, empty for an
 * unknown number, so that bad table numbers need no separate check. Short names are plain keys for
 * lookups by name; long names are kept in UTF-8 and turned into Windows-1251 only when a message
 * asks for one.
 */
#include "db/checks/zemfields.h"

#include "core/codepage.h"

#include <array>
#include <span>

namespace qm {

namespace {

// A field: its short name and its long name in messages (UTF-8 here; empty when the short
// name serves).
struct tzemfield {
    const char* name;
    // Must be "" and not null when there is no long name: ZemFieldName reads its first character
    // to choose between the two names.
    const char* longName;
};

constexpr tzemfield Imoti[] = {{"IDENT", ""},   {"IDENTM", ""}, {"IDENTI", ""}, {"IDENTN", ""},
                               {"VIDT", ""},    {"NTP", ""},    {"VIDS", ""},   {"NULIC", ""},
                               {"ADDRNUM", ""}, {"NOMER1", ""}, {"DOCAREA", ""}};

constexpr tzemfield Sections[] = {{"DL", ""}, {"COD", ""}, {"NAME", ""}};

// The same short name can have another number in another table: DL is 2 here and 1 in PODOTDELI1.
// A field number therefore means nothing without its table number.
constexpr tzemfield Podotdeli[] = {{"IDENT", ""},  {"DL", ""},      {"OTDEL", ""},  {"PODOTDEL", ""},
                                   {"VT", ""},     {"VIDGORA", ""}, {"VIDPOD", ""}, {"PROIZHOD", ""},
                                   {"PREDNA", ""}, {"DVID", ""},    {"WASR", ""},   {"WISO", ""},
                                   {"DIAM", ""},   {"ZAPAS", ""},   {"DOCAREA", ""}};

// Inserting or moving a row renumbers the fields after it, in ZemFieldIndex as well as in the
// messages. SECTION is 6, SOBST 9 and PURPOSE1 56; db/checks/zemrequired.cpp finds these three by
// name, so a renamed short name would give it 0.
constexpr tzemfield Podotdeli1[] = {
    {"DL", "държавно лесничейство"},
    {"OTDEL", ""},
    {"PODOTDEL", ""},
    {"EKATTE", "ЕКАТТЕ"},
    {"STLIST", "стопански лист"},
    {"SECTION", "горскостопански участък"},
    {"FIRE", "пожарна опастност"},
    {"SECSECT", "секретен участък"},
    {"SOBST", "вид собственост"},
    {"SKLAS", "стопански клас"},
    {"OBLAST", "област"},
    {"SUBBAND", "подпояс"},
    {"NADMVIS", "надморска височина"},
    {"FRONTAGE", "изложение"},
    {"RELIEF", "релеф"},
    {"MESTO", "месторастене"},
    {"SLOPE", "наклон"},
    {"STRUCTURE", "структура"},
    {"STATE", "състояние"},
    {"STALK", "правостъбленост"},
    {"SCHEME", "схема"},
    {"SOIL", "почва"},
    {"COMPOSIT", "състав"},
    {"STONY", ""},
    {"DENSITY", "плътност"},
    {"DEPTH", "дълбочина"},
    {"HUMIDITY", "влажност"},
    {"EROSION", "степен на ерозия"},
    {"EROSION1", "вид на ерозия_1"},
    {"EXPLAN1", ""},
    {"EROSION2", "вид на ерозия_2"},
    {"EXPLAN2", ""},
    {"ROCK", "основна скала"},
    {"RICHES", "богатство"},
    {"NELESO", "нелесопригодност"},
    {"CARNAGE", "сеч"},
    {"CARYEAR", "година на сечта"},
    {"CARNAGE1", ""},
    {"CARNAGE2", ""},
    {"CARNAGE3", ""},
    {"CARNAGE4", ""},
    {"CARNAGE5", ""},
    {"CARNAGE6", ""},
    {"CARNAGE7", ""},
    {"CARNAGE8", ""},
    {"CARNAGE9", ""},
    {"NASOKA", ""},
    {"PCP1", "почвоподготовка_1"},
    {"PCPAREA1", "площ за почвоподготовка_1"},
    {"PCP2", "почвоподготовка_2"},
    {"PCPAREA2", "площ за почвоподготовка_2"},
    {"MERGE", "смесване"},
    {"SCHEMEL", "схама"},
    {"PURPOSE", ""},
    {"GRAZING", "паша"},
    {"PURPOSE1", "предназначение_1"},
    {"PURPOSE2", ""},
    {"PURPOSE3", ""},
    {"PURPOSE4", ""},
    {"PURPOSE5", ""},
    {"PURPOSE6", ""},
    {"PURPOSE7", ""},
    {"N2KHABIT", ""},
    {"N2KBIRDS", ""},
    {"HABITAT", "местообитание"},
    {"ZONAN2KH", "Зона местообитание"},
    {"ZONAN2KB", "Зона за птици"},
};

constexpr tzemfield Woodtype[] = {
    {"DL", ""},
    {"OTDEL", ""},
    {"PODOTDEL", ""},
    {"NUMBER", "пореден номер"},
    {"TYPE", "дървесен вид"},
    {"STAGE", "етаж"},
    {"PART", "участие"},
    {"ORIGIN", "произход"},
    {"AGE", "възраст"},
    {"FULLNESS", "пълнота"},
    {"HEIGHT", "височина"},
    {"BONITET", "бонитет"},
    {"DIAMETER", "диаметър"},
    {"HOARD", "запас"},
    {"HOARDH", "запас на хектар"},
    {"HOARDM", "запас метод"},
    {"HOARDK", "запас с клони"},
    {"USAGE", "ползване"},
    {"USAGEK", "ползване с клони"},
    {"DAMRANGE", "степен на повреда"},
    {"DAMAGE", "вид на повреда"},
};

constexpr tzemfield Composite[] = {{"DL", ""},
                                   {"OTDEL", ""},
                                   {"PODOTDEL", ""},
                                   {"NUMBER", "пореден номер"},
                                   {"TYPE", "дървесен вид"},
                                   {"PART", "участие"},
                                   {"BONITET", "бонитет"},
                                   {"AREA", "площ"},
                                   {"SCHEMEL", "схема"}};

// The span points into the constant arrays above, which live as long as the program, so callers
// may keep it.
std::span<const tzemfield> Table(int table) {
    switch (table) {
    case 1:
        return Imoti;
    case 2:
        return Sections;
    case 3:
        return Podotdeli;
    case 4:
        return Podotdeli1;
    case 5:
        return Woodtype;
    case 6:
        return Composite;
    default:
        return {};
    }
}

} // namespace

int ZemFieldCount(int table) {
    return static_cast<int>(Table(table).size());
}

// Compares exactly, case included, and returns the first match. The 0 for an unknown name is below
// the first field number, so the two name functions below answer it as out of range.
int ZemFieldIndex(int table, std::string_view name) {
    const std::span<const tzemfield> fields = Table(table);
    for (size_t i = 0; i < fields.size(); ++i)
        if (name == fields[i].name) return static_cast<int>(i) + 1;
    return 0;
}

std::string ZemFieldShortName(int table, int field) {
    const std::span<const tzemfield> fields = Table(table);
    // For an unknown table the size is 0, so this refuses every field number before the array is
    // indexed.
    if (field < 1 || field > static_cast<int>(fields.size())) return {};
    return std::string(fields[size_t(field - 1)].name);
}

std::string ZemFieldName(int table, int field) {
    const std::span<const tzemfield> fields = Table(table);
    if (field < 1 || field > static_cast<int>(fields.size())) return std::string(12, ' ');
    const tzemfield& f = fields[field - 1];
    // The conversion comes before the padding because the width counts bytes: Windows-1251 has one
    // byte per letter, UTF-8 two for a Cyrillic one. Field 8 of table 6 becomes "площ" and eight
    // blanks.
    std::string name = *f.longName ? W1251(f.longName) : std::string(f.name);
    if (name.size() < 12) name.append(12 - name.size(), ' ');
    return name;
}

} // namespace qm
