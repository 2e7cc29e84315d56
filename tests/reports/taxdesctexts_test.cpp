// The sentences of the taxation description as tables of codes and texts: damage codes of
// every shape, the lists of damages, functions, position, soil, future composition,
// afforestation and soil preparation; and the names read from the lists of a folder.
#include "reports/taxdesctexts.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Names by list and key text (UTF-8 in, Windows-1251 out).
class tmapnames : public tnomnames {
public:
    // The list names must be given in upper case: they are stored as written, while Name converts
    // its argument before the lookup.
    tmapnames(std::initializer_list<std::tuple<const char*, const char*, const char*>> entries) {
        for (const auto& [list, key, name] : entries)
            names_[std::string(list) + "|" + W1251(key)] = W1251(name);
    }
    // Joins the upper-cased list name and the key text into one map key, so "NPRED.dbf" with code
    // 3.0 is found under "NPRED.DBF|3". A list or code that is not in the map gives an empty text,
    // as an unknown code does. The cast to unsigned char is needed because toupper is undefined
    // for negative char values.
    std::string Name(std::string_view list, const DbfValue& code) const override {
        std::string l(list);
        for (char& c : l)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        auto it = names_.find(l + "|" + NomKeyText(code));
        return it == names_.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, std::string> names_;
};

// Built at the first call and shared by the tests. Codes left out here, such as damage я or PRED
// 9, serve as the unknown ones in the cases.
const tmapnames& Names() {
    static const tmapnames names{
        {"NPOVREDI.DBF", "к", "корояди"},   {"NPOVREDI.DBF", "г", "гъби"},      {"NPRED.DBF", "3", "защитна"},
        {"NPRED.DBF", "5", "рекреационна"}, {"NSECH.DBF", "11", "отгледна"},    {"NOBLAST.DBF", "2", "Планинска"},
        {"NIZL.DBF", "4", "южно"},          {"NRELEF.DBF", "1", "склон"},       {"NPODPOAS.DBF", "7", "горен"},
        {"NPOCHVA.DBF", "1", "кафява"},     {"NMEHSAST.DBF", "2", "песъчлива"}, {"NDEPTH.DBF", "3", "дълбока"},
        {"NOSS.DBF", "9", "гранит"},        {"NBOG.DBF", "2", "богата"},        {"NPPOD.DBF", "1", "риголване"},
        {"NPPOD.DBF", "2", "тераси"},
    };
    return names;
}

std::string U(const std::string& w1251) {
    return Win1251ToUtf8(w1251);
}

TEST(TaxTexts, DamageCodes) {
    test::EngineReset reset;
    struct tcase {
        const char* code;
        const char* text;
    };
    // In the codes that start with 2, the place of a digit decides its meaning: first light,
    // second strong, third dying, in tens of per cent. So 205 skips the strong part, and in 2к35
    // the 3 stands third and reads "загиващи 30%", while the 5 in fourth place is not shown. After
    // a leading letter, 10 reads as 100% and a lone 1 gives no figure. The double blanks before
    // some causes belong to the expected text.
    const tcase cases[] = {
        {"", ""},
        {"   ", ""},
        {"235", "обезлистване, леко 20%, силно 30%, загиващи 50%"},
        {"235к", "корояди, леко 20%, силно 30%, загиващи 50%"},
        {"2к35", "корояди, леко 20%, загиващи 30%"},
        {"205", "обезлистване, леко 20%, загиващи 50%"},
        {"235я", "неизвестна повреда (я), леко 20%, силно 30%, загиващи 50%"},
        {"л10", "леко повредени, 100%"},
        {"с5", "силно повредени, 50%"},
        {"з", "загинали"},
        {"н3", "загинали, 30%"},
        {"/", "неповредени"},
        {"лк", "леко повредени,   корояди"},
        {"л2я", "леко повредени, 20%, неизвестна повреда (я)"},
        {"л23к", "леко повредени, 20%, 30%, освен това корояди"},
        {"л10гк", "леко повредени, 100%,   гъби, освен това корояди"},
        {"л10г", "леко повредени, 100%,   гъби"},
        {"л1", "леко повредени"},
        {"кгкгк", "  гъби,   корояди, освен това гъби,   корояди"},
        {"42", "40%, 20%"},
        {"x10", "100%"},
        {"0000", ""},
    };
    // Codes go in and texts come out in Windows-1251; the tables are in UTF-8, so both directions
    // are converted, and a failure names its code.
    for (const tcase& c : cases)
        EXPECT_EQ(U(calcpovrtext(W1251(c.code), Names())), c.text) << c.code;
}

TEST(TaxTexts, DamageListsCompareWholeCodesAndListEachOnce) {
    test::EngineReset reset;
    struct tcase {
        std::vector<const char*> codes;
        std::vector<const char*> lines;
    };
    // л2 is the beginning of л23, so a check by substring would lose it in the first case. Blanks
    // around a code are trimmed and empty codes dropped, but "0" stays in the list with an empty
    // text. Lines keep the order in which codes first appear.
    const tcase cases[] = {
        {{"л23", "л2"}, {"л23 = леко повредени, 20%, 30%", "л2 = леко повредени, 20%"}},
        {{"л2", "л23"}, {"л2 = леко повредени, 20%", "л23 = леко повредени, 20%, 30%"}},
        {{" с5 ", "", "0", "с5", "с5"}, {"с5 = силно повредени, 50%", "0 = "}},
        {{}, {}},
    };
    for (const tcase& c : cases) {
        std::vector<std::string> codes;
        for (const char* code : c.codes)
            codes.push_back(W1251(code));
        std::vector<std::string> lines;
        for (const std::string& line : calcpovredi(codes, Names()))
            lines.push_back(U(line));
        std::vector<std::string> expected(c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected);
    }
}

TEST(TaxTexts, TheComposersOfTheRecord) {
    test::EngineReset reset;
    Engine().DecimalSeparator = ',';
    // Sets just the named fields; the rest stay unset, and the composers must cope with that.
    auto record = [](std::initializer_list<std::pair<const char*, DbfValue>> values) {
        ttaxrecord r;
        for (const auto& [field, value] : values)
            r.Set(field, value);
        return r;
    };
    // The number selects the composer: 1 functions, 2 position, 3 soil, 6 cuttings, 8 soil
    // preparation. Number 5 has none and gives an empty text even with a usable PRED1.
    struct tcase {
        const char* what;
        int number;
        ttaxrecord po;
        const char* text;
    };
    // A code without a name is passed over, as PRED1 9 and IZL 99 show. A height of 0 and a
    // missing slope leave out their phrases, and 812.4 prints as 812. An area of 1.25 becomes 1,3,
    // a half away from zero, and an area of 0 leaves the name alone.
    const tcase cases[] = {
        {"functions, only PRED3", 1, record({{"PRED1", 9.0}, {"PRED3", 3.0}}), ", защитна"},
        {"functions", 1, record({{"PRED1", 3.0}, {"PRED2", 9.0}, {"PRED10", 5.0}}), "защитна, рекреационна"},
        {"no function found", 1, record({{"PRED1", 8.0}}), ""},
        {"cuttings", 6, record({{"SECH2", 11.0}}), ", отгледна"},
        {"position", 2,
         record({{"OBLAST", 2.0}, {"WISO", 812.4}, {"IZL", 4.0}, {"RELEF", 1.0}, {"NAKLON", 25.0}, {"PODPOAS", 7.0}}),
         "Планинска, 812м н.в., южно, склон, наклон 25 градуса, горен"},
        {"position without height and slope", 2, record({{"OBLAST", 2.0}, {"WISO", 0.0}, {"IZL", 99.0}}), "Планинска"},
        {"soil", 3, record({{"POCHVA", 1.0}, {"MEHS", 2.0}, {"DEPTH", 3.0}, {"OSNSKALA", 9.0}, {"BOGAT", 2.0}}),
         "кафява, песъчлива, дълбока,  върху гранит, богата"},
        {"soil without names", 3, record({}), ""},
        {"soil preparation", 8, record({{"PCP1", 1.0}, {"PCPAREA1", 1.25}, {"PCP2", 2.0}, {"PCPAREA2", 0.0}}),
         "риголване 1,3 ха,  тераси"},
        {"soil preparation, second only", 8,
         record({{"PCP1", 5.0}, {"PCPAREA1", 3.0}, {"PCP2", 2.0}, {"PCPAREA2", 0.5}}), "тераси 0,5 ха, "},
        {"no composer", 5, record({{"PRED1", 3.0}}), ""},
    };
    // The composition rows are empty here because these composers work from the record; numbers 4
    // and 7 are tested with rows below.
    for (const tcase& c : cases)
        EXPECT_EQ(U(TaksOpisText(c.number, c.po, {}, Names())), c.text) << c.what;
}

TEST(TaxTexts, FutureCompositionAndAfforestation) {
    test::EngineReset reset;
    Engine().DecimalSeparator = ',';
    // Name, share, class and area. The second row has zeros throughout, to show that a zero prints
    // as nothing and leaves the bare name.
    const std::vector<ttaxcomposition> rows = {
        {W1251("бял бор"), 6, 2, 1.25}, {W1251("бук"), 0, 0, 0.0}, {W1251("смърч"), 4, 3, 0.5}};
    // Composer 4 lists names with shares first and the classes behind them, whereas composer 7
    // puts the area right after its name.
    EXPECT_EQ(U(TaksOpisText(4, {}, rows, Names())), "бял бор 6, бук, смърч 4, 2 бонитет3 бонитет");
    EXPECT_EQ(U(TaksOpisText(7, {}, rows, Names())), "бял бор 1,3 ха, бук, смърч 0,5 ха");
    EXPECT_EQ(TaksOpisText(4, {}, {}, Names()), "");
    EXPECT_EQ(TaksOpisText(7, {}, {}, Names()), "");
}

TEST(TaxTexts, NamesComeFromTheListsOfTheFolder) {
    test::EngineReset reset;
    test::TempDir dir;
    using F = DbfFieldDef;
    // The second record has a letter but only blanks for a name, which must count the same as no
    // record.
    test::MakeDbf(dir.path / "NPOVREDI.dbf", {F{"POVREDI", 'N', 3}, F{"CKOD", 'C', 1}, F{"NAME", 'C', 25}},
                  {{1.0, W1251("к"), W1251("корояди")}, {2.0, W1251("г"), W1251("   ")}});
    // Two lists name their names "Име", as no new table may: the name is put into the header.
    test::MakeDbf(dir.path / "NKAMEN.dbf", {F{"KAMEN", 'N', 2}, F{"IMX", 'C', 20}}, {{1.0, W1251("слабо")}});
    // A DBF header takes 32 bytes and so does each field descriptor, which starts with the field
    // name. The second field's name therefore begins at byte 64, and the three bytes of "Име"
    // replace "IMX" exactly, leaving the padding behind it intact.
    std::vector<uint8_t> bytes = test::ReadFileBytes(dir.path / "NKAMEN.dbf");
    const std::string ime = W1251("Име");
    std::copy(ime.begin(), ime.end(), bytes.begin() + 64);
    test::WriteFileBytes(dir.path / "NKAMEN.dbf", bytes);
    tfoldernomnames names(dir.path.string());
    // The damage list is searched by its letter, whereas NKAMEN below is searched by the number in
    // its first column.
    EXPECT_EQ(U(names.Name("NPOVREDI.dbf", W1251("к"))), "корояди");
    EXPECT_EQ(names.Name("NPOVREDI.dbf", W1251("г")), ""); // a blank name is no name
    EXPECT_EQ(names.Name("NPOVREDI.dbf", W1251("я")), "");
    EXPECT_EQ(U(names.Name("NKAMEN.dbf", 1.0)), "слабо");
    // An empty value is no code, so no name may come back for it.
    EXPECT_EQ(names.Name("NKAMEN.dbf", DbfValue{}), "");
    EXPECT_EQ(names.Name("NBOG.DBF", 1.0), ""); // a missing list gives no names
    // The same code and text as in the table of damage codes, now with the name read from the file
    // instead of the map.
    EXPECT_EQ(U(calcpovrtext(W1251("235к"), names)), "корояди, леко 20%, силно 30%, загиващи 50%");
}

} // namespace
} // namespace qm
