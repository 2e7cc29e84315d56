/*
 * Keeps the table definitions of the exchange file as literal F lines and parses them into field
 * definitions, so the text written and the widths expected come from one source. Parse splits a
 * line into words, ParseAll does so for a whole table, and PodotdeliOf adjusts one table to a
 * version. TableFields builds the lists on its first call and afterwards hands out views of them.
 * The remaining functions translate between a table's kind, its name and its TABLE line, and
 * answer an unknown kind or name with an empty or none value.
 */
#include "mapio/zem/zemformat.h"

#include "core/numtext.h"

#include <string>
#include <vector>

namespace qm::zem {

namespace {

// The F lines, blanks exactly as the writer writes them. The reader expects the type,
// width and decimals they give (PODOTDELI of other versions: see TableFields).
constexpr std::string_view ImotiLines[] = {
    "F IDENT    N  8 0 1", "F IDENTM   N  4 0", "F IDENTI   N  4 0", "F IDENTN   N  2 0",
    "F VIDT     S  1 0",   "F NTP      S  4 0", "F VIDS     S  2 0", "F NULIC    L  5 0",
    "F ADDRNUM  C  4 0",   "F NOMER1   C 10 0", "F DOCAREA  N 12 3",
};

constexpr std::string_view SectionsLines[] = {"F DL   C 2 0 2", "F COD  S 2 0          ", "F NAME C 40 0     "};

// This is the 2.10 form; PodotdeliOf derives the other versions from it by field number, so the
// order must match the podotdeli enum.
constexpr std::string_view PodotdeliLines[] = {
    "F IDENT    N  8 0 1", "F DL       C  2 0 2", "F OTDEL    S  4 0",  "F PODOTDEL C  5 0",  "F VT       S  1 0 2",
    "F VIDGORA  S  1 0 2", "F VIDPOD   S  3 0 2", "F PROIZHOD S 1 0 2", "F PREDNA   S 2 0 2", "F DVID     S 3 0 2",
    "F WASR     N 4 0",    "F WISO     N 3 0",    "F DIAM     N 3 0",   "F ZAPAS    N 9 0",   "F DOCAREA  N 8 1",
};

// The order follows the podotdeli1 enum. Older versions get a prefix of this list, so the five
// fields that begin with N2KHABIT have to stay at the end.
constexpr std::string_view Podotdeli1Lines[] = {
    "F DL       C  2 0 2", "F OTDEL    S  4 0",  "F PODOTDEL C  5 0",   "F EKATTE   S 5 0 2", "F STLIST   S 3 0  ",
    "F SECTION  S 2 0 3",  "F FIRE     S 1 0 2", "F SECSECT  S 2 0  ",  "F SOBST    S 2 0 2", "F SKLAS    S 3 0 2",
    "F OBLAST   S 2 0 2",  "F SUBBAND  S 2 0 2", "F NADMVIS  S 4 0  ",  "F FRONTAGE S 1 0 2", "F RELIEF   S 2 0 2",
    "F MESTO    S 3 0 2",  "F SLOPE    N 2 0  ", "F STRUCTURE S 1 0 2", "F STATE    S 1 0 2", "F STALK    N 2 0  ",
    "F SCHEME   C 8 0  ",  "F SOIL     S 2 0 2", "F COMPOSIT S 1 0 2",  "F STONY    S 2 0 2", "F DENSITY  S 1 0 2",
    "F DEPTH    S 2 0 2",  "F HUMIDITY S 2 0 2", "F EROSION  S 2 0 2",  "F EROSION1 S 2 0 2", "F EXPLAN1  C 8 0  ",
    "F EROSION2 S 2 0 2",  "F EXPLAN2  C 8 0  ", "F ROCK     S 2 0 2",  "F RICHES   S 1 0 2", "F NELESO   N 2 0  ",
    "F CARNAGE  N 2 0  ",  "F CARYEAR  S 4 0  ", "F CARNAGE1 C 20 0 ",  "F CARNAGE2 C 20 0 ", "F CARNAGE3 C 20 0 ",
    "F CARNAGE4 C 20 0 ",  "F CARNAGE5 C 20 0 ", "F CARNAGE6 C 20 0 ",  "F CARNAGE7 C 20 0 ", "F CARNAGE8 C 20 0 ",
    "F CARNAGE9 C 20 0 ",  "F NASOKA   S 2 0 2", "F PCP1     S 2 0 2",  "F PCPAREA1 N 8 2 0", "F PCP2     S 2 0 2",
    "F PCPAREA2 N 8 2 0",  "F MERGE    S 2 0 2", "F SCHEMEL  C 8 0  ",  "F PURPOSE  S 2 0 2", "F GRAZING  S 2 0 2",
    "F PURPOSE1 S 3 0 2",  "F PURPOSE2 S 3 0 2", "F PURPOSE3 S 3 0 2",  "F PURPOSE4 S 3 0 2", "F PURPOSE5 S 3 0 2",
    "F PURPOSE6 S 3 0 2",  "F PURPOSE7 S 3 0 2", "F N2KHABIT B 1 0",    "F N2KBIRDS  B 1 0",  "F HABITAT  S 3 0",
    "F ZONAN2KH S 5 0",    "F ZONAN2KB S 5 0",
};
// Equals the number of PURPOSE7, the last field before N2KHABIT (63). A field inserted ahead of
// that point changes this count too.
constexpr size_t Podotdeli1FieldsBelow211 = 62;

constexpr std::string_view WoodtypeLines[] = {
    "F DL       C  2 0 2", "F OTDEL    S  4 0 1", "F PODOTDEL C  5 0 1", "F NUMBER   S 2 0 1", "F TYPE     S 3 0 2",
    "F STAGE    S 1 0 2",  "F PART     N 2 0  ",  "F ORIGIN   S 1 0 2",  "F AGE      S 3 0  ", "F FULLNESS S 3 0 2",
    "F HEIGHT   N 4 1  ",  "F BONITET  N 1 0  ",  "F DIAMETER N 3 0  ",  "F HOARD    N 9 0  ", "F HOARDH   N 9 0  ",
    "F HOARDM   S 2 0 2",  "F HOARDK   N 9 0  ",  "F USAGE    N 9 0  ",  "F USAGEK   N 9 0  ", "F DAMRANGE C 5 0  ",
    "F DAMAGE   S 2 0 2",
};

// BONITET is 3 wide here but 1 in WOODTYPE, so a definition belongs to its table and cannot be
// looked up by field name alone.
constexpr std::string_view CompositeLines[] = {
    "F DL       C  2 0 2", "F OTDEL    S  4 0 1", "F PODOTDEL C  5 0 1", "F NUMBER   S 2 0 1", "F TYPE     S 3 0 2",
    "F PART     N 2 0  ",  "F BONITET  N 3 0  ",  "F AREA     N 5 1  ",  "F SCHEMEL  C 8 0  ",
};

// The next word of an F line (blank-separated).
std::string_view NextWord(std::string_view& text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Without a further blank, end is npos: substr then takes all that is left and the text
    // becomes empty. A call on empty text returns an empty word.
    const size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return word;
}

// "F IDENT    N  8 0 1" gives name IDENT, type N, width 8 and decimals 0; the last number is not
// read. The line needs at least three words, since front() on an empty word is undefined. The name
// and fline are views into the line, which must outlive the definition; the literals above do.
tzemfielddef Parse(std::string_view fline) {
    tzemfielddef def;
    def.fline = fline;
    std::string_view rest = fline;
    NextWord(rest); // "F"
    def.name = NextWord(rest);
    def.type = NextWord(rest).front();
    def.width = ValIntTrim(NextWord(rest));
    def.decimals = ValIntTrim(NextWord(rest));
    return def;
}

std::vector<tzemfielddef> ParseAll(std::span<const std::string_view> lines) {
    std::vector<tzemfielddef> defs;
    for (std::string_view line : lines)
        defs.push_back(Parse(line));
    return defs;
}

std::vector<tzemfielddef> PodotdeliOf(int version) {
    std::vector<tzemfielddef> defs = ParseAll(PodotdeliLines);
    if (version < Version210) {
        // Field numbers start at 1 and the vector at 0, hence the - 1. Only the expected widths
        // change here; fline keeps the 2.10 text.
        defs[podotdeli::OTDEL - 1].width = 3;
        defs[podotdeli::PODOTDEL - 1].width = 4;
        defs[podotdeli::VIDPOD - 1].width = 2;
    } else if (version >= Version211) {
        // Parsing a whole new line keeps fline and width in step: both now say 3 instead of 2.
        defs[podotdeli::PREDNA - 1] = Parse("F PREDNA   S 3 0 2");
    }
    return defs;
}

} // namespace

std::string_view TableName(int kind) {
    static constexpr std::array<std::string_view, 7> names = {"",           "IMOTI",    "SECTIONS", "PODOTDELI",
                                                              "PODOTDELI1", "WOODTYPE", "COMPOSITE"};
    return kind >= 1 && kind <= 6 ? names[size_t(kind)] : std::string_view();
}

int TableKindOf(std::string_view name) {
    // Starts at TableImoti, because the name of kind 0 is empty and an empty name would otherwise
    // match it.
    for (int kind = TableImoti; kind <= TableComposite; ++kind)
        if (TableName(kind) == name) return kind;
    return TableNone;
}

std::string_view TableLine(int kind) {
    // Some of these lines end in a blank and others do not, so they cannot be put together from
    // TableName.
    static constexpr std::array<std::string_view, 7> lines = {"",
                                                              "TABLE IMOTI",
                                                              "TABLE SECTIONS",
                                                              "TABLE PODOTDELI ",
                                                              "TABLE PODOTDELI1 ",
                                                              "TABLE WOODTYPE ",
                                                              "TABLE COMPOSITE"};
    return kind >= 1 && kind <= 6 ? lines[size_t(kind)] : std::string_view();
}

std::span<const tzemfielddef> TableFields(int kind, int version) {
    // The lists are static because the function returns spans into them: a local vector would
    // leave the caller with a dangling view. They are built once and not changed afterwards.
    static const std::vector<tzemfielddef> imoti = ParseAll(ImotiLines);
    static const std::vector<tzemfielddef> sections = ParseAll(SectionsLines);
    static const std::vector<tzemfielddef> podotdeli100 = PodotdeliOf(VersionNoHeader);
    static const std::vector<tzemfielddef> podotdeli210 = PodotdeliOf(Version210);
    static const std::vector<tzemfielddef> podotdeli211 = PodotdeliOf(Version211);
    static const std::vector<tzemfielddef> podotdeli1 = ParseAll(Podotdeli1Lines);
    static const std::vector<tzemfielddef> woodtype = ParseAll(WoodtypeLines);
    static const std::vector<tzemfielddef> composite = ParseAll(CompositeLines);
    switch (kind) {
    case TableImoti:
        return imoti;
    case TableSections:
        return sections;
    case TablePodotdeli:
        // Version 100 gets the narrow widths, 200 and 210 the 2.10 list, and 211 the wider PREDNA.
        // All three operands are lvalues of one type, so the result refers to a static list and
        // not to a temporary copy.
        return version < Version200 ? podotdeli100 : version < Version211 ? podotdeli210 : podotdeli211;
    case TablePodotdeli1:
        // Both branches are made spans explicitly, as the shorter one is a view of the first 62
        // entries of the same list.
        return version < Version211 ? std::span<const tzemfielddef>(podotdeli1).first(Podotdeli1FieldsBelow211)
                                    : std::span<const tzemfielddef>(podotdeli1);
    case TableWoodtype:
        return woodtype;
    case TableComposite:
        return composite;
    default:
        return {};
    }
}

} // namespace qm::zem
