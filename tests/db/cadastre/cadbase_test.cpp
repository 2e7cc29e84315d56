/*
 * Checks the date and number text helpers, then the nomenclature lookups that turn codes into
 * names, against small DBF tables written into the test folder. The lookups share state:
 * Engine().ProgramFolder says where their tables are, and tables and names already read are kept
 * between calls. The fixture therefore sets the folder and frees the lookups before a test, and
 * frees them again after it. The later tests replace or edit tables under lookups that have
 * already read them, and expect names, reverse lookups and the generation number to follow the
 * files.
 */
#include "db/cadastre/cadbase.h"
#include "db/cadastre/cadnom.h"

#include "tests/db/cadastre/cadtest_support.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qm;

TEST(CadText, SqlDateLiterals) {
    struct row {
        const char* text;
        const char* literal;
    };
    // The rows for 29 February cover the leap year rule: 2004 and 2000 have the day, 2003 and 1900
    // do not, since a century counts only when it divides by 400. A text that gives no date
    // becomes the SQL word null without quotes.
    for (const row& r :
         {row{"05.07.2001", "'05.07.2001'"}, row{"31.04.2003", "null"}, row{"29.02.2004", "'29.02.2004'"},
          row{"29.02.2003", "null"}, row{"29.02.1900", "null"}, row{"29.02.2000", "'29.02.2000'"}, row{"", "null"},
          row{"5.07.2001", "'05.07.1'"}, row{"00.01.2001", "null"}, row{"01.13.2001", "null"}, row{"01.01.0", "null"},
          row{"x1.01.2001", "null"}})
        EXPECT_EQ(SqlDateLiteral(r.text), r.literal) << r.text;
}

TEST(CadText, NumeroSignsAndLeadingNumbers) {
    EXPECT_EQ(ReplaceHashByNumero(W1251("бл.#5 #")), W1251("бл.№5 №"));
    EXPECT_EQ(ReplaceHashByNumero("abc"), "abc");
    struct row {
        const char* text;
        int64_t value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so " 12ab" gives 12. A text with no number in front gives 0. The last row exceeds 32
    // bits, so the result has to be 64 bits wide.
    for (const row& r :
         {row{" 12ab", 12}, row{"-7", -7}, row{"+3", 3}, row{"ab", 0}, row{"", 0}, row{"4321003400", 4321003400LL}})
        EXPECT_EQ(LeadingInt(r.text), r.value) << r.text;
    // A number is built as district * 1000000 + parcel * 100 + building. 12000000 has neither
    // parcel nor building and is kind 1, 12003400 is parcel 34 of district 12 and kind 2, and
    // 12003401 is building 1 on that parcel and kind 3.
    EXPECT_EQ(ImtypeOf(12000000), 1);
    EXPECT_EQ(ImtypeOf(12003400), 2);
    EXPECT_EQ(ImtypeOf(12003401), 3);
}

namespace {

class CadDates : public qm::test::CadFixture {};

} // namespace

TEST_F(CadDates, DateColumnsToAndFromText) {
    WriteTable("d.dbf", {{"D", 'D', 8, 0}, {"C", 'C', 10, 0}}, {{DbfDate{2002, 3, 7}, std::string("garbage")}});
    DbfTable t;
    ASSERT_TRUE(t.Open(dir.path / "d.dbf").ok());
    Engine().DateSeparator = '/';
    EXPECT_EQ(GetDateFieldText(t, 0), "07.03.2002") << "always with dots";
    EXPECT_EQ(GetDateFieldText(t, 1), "garbage") << "a text that is no date reads as it is";

    struct row {
        const char* entered;
        const char* stored; // as read back
    };
    // Every round edits the same row, so an entry has to replace what the round before left there.
    // After "7.3.2002" has stored 07.03.2002, the impossible 31.02.2002 must empty both columns
    // instead of leaving the old date. The text column takes the same normalised form as the date
    // column, with day and month in two digits.
    for (const row& r : {row{" 07.03.2002 ", "07.03.2002"}, row{"7.3.2002", "07.03.2002"}, row{"31.02.2002", ""},
                         row{"", ""}, row{"2002", ""}}) {
        ASSERT_TRUE(t.Edit().ok());
        SetDateFieldText(t, 0, r.entered);
        SetDateFieldText(t, 1, r.entered);
        ASSERT_TRUE(t.Post().ok());
        EXPECT_EQ(GetDateFieldText(t, 0), r.stored) << r.entered;
        EXPECT_EQ(GetDateFieldText(t, 1), r.stored) << r.entered;
    }
}

namespace {

// Nomenclature tables in a program folder of the test's own.
class CadNom : public qm::test::CadFixture {
protected:
    // The folder is set and the lookups are freed before a test asks for a name, so tables or
    // names kept from an earlier test cannot answer for the ones written here.
    void SetUp() override {
        CadFixture::SetUp();
        Engine().ProgramFolder = Folder();
        FreeCadNomLookups();
        WriteTable("ndok.DBF", {{"VIDDOK", 'C', 3, 0}, {"NAME", 'C', 30, 0}},
                   {{std::string("  5"), W1251("Нотариален акт")}, {std::string("123"), std::string("D123")}});
        // Codes 110 and 111 both have the new code 210, so the way back from 210 is ambiguous; the
        // tests expect the first row, 110.
        WriteTable("nfunc.DBF",
                   {{"FUNCP", 'N', 4, 0}, {"NAME", 'C', 20, 0}, {"SNAME", 'C', 10, 0}, {"FUNCPNEW", 'N', 4, 0}},
                   {{110.0, std::string("Home"), std::string("h"), 210.0},
                    {111.0, std::string("Flat"), std::string("f"), 210.0}});
        WriteTable("nntp.DBF", {{"NTP", 'C', 4, 0}, {"NTPNEW", 'C', 4, 0}, {"NAME", 'C', 20, 0}, {"SNAME1", 'C', 8, 0}},
                   {{std::string("3110"), std::string("1000"), std::string("Field"), std::string("F")}});
        WriteTable("nzeml.DBF",
                   {{"EKNM", 'C', 5, 0},
                    {"SELO", 'C', 5, 0},
                    {"IME", 'C', 20, 0},
                    {"PCODE", 'C', 4, 0},
                    {"RAJON", 'C', 4, 0},
                    {"OBS", 'C', 5, 0}},
                   {{std::string("12259"), W1251("гр."), W1251("Враца"), std::string("3000"), std::string(""),
                     std::string("VRC06")},
                    {std::string("68134"), W1251("р-н"), W1251("Младост"), std::string("1700"), std::string(" 22 "),
                     std::string("SOF46")}});
        // VRC06 names itself in RS, while SOF46 points to the separate row SOF00. The two
        // settlements of nzeml thus cover a municipality that is its own centre and one that has
        // another.
        WriteTable("nobs.DBF", {{"OBS", 'C', 5, 0}, {"IME", 'C', 30, 0}, {"RS", 'C', 5, 0}},
                   {{std::string("VRC06"), W1251("Враца"), std::string("VRC06")},
                    {std::string("SOF46"), W1251("София - Столична"), std::string("SOF00")},
                    {std::string("SOF00"), W1251("Столична"), std::string("SOF00")}});
        WriteTable("nobl.DBF", {{"OBL", 'C', 3, 0}, {"IME", 'C', 20, 0}},
                   {{std::string("VR"), W1251("Враца")}, {std::string("SO"), W1251("София")}});
    }
    void TearDown() override {
        // Freed ahead of the base teardown, so that the lookups no longer hold tables of this
        // folder when the fixture finishes.
        FreeCadNomLookups();
        CadFixture::TearDown();
    }
};

} // namespace

TEST_F(CadNom, CodesBecomeNames) {
    EXPECT_EQ(GetDokName(5), W1251("Нотариален акт")) << "the key is the number in three characters";
    EXPECT_EQ(GetDokName(123), "D123");
    EXPECT_EQ(GetDokName(6), "");

    std::string shortName;
    int32_t newCode = 0;
    GetFuncpNames("110", shortName, newCode);
    EXPECT_EQ(shortName, "h");
    EXPECT_EQ(newCode, 210);
    // An unknown code overwrites both results: the short name is emptied and the new code becomes
    // the default 100, so nothing of the previous lookup stays behind.
    GetFuncpNames("999", shortName, newCode);
    EXPECT_EQ(shortName, "");
    EXPECT_EQ(newCode, 100);

    struct funcp {
        const char* newCode;
        int32_t old;
    };
    // Blanks around the code are ignored, but the rest must be a number as a whole. Were only the
    // leading digits read, "210' or '1'='1" would count as 210 and give 110; instead it gets 100,
    // the same answer as an unknown code.
    for (const funcp& f : {funcp{"210", 110}, funcp{" 210 ", 110}, funcp{"999", 100}, funcp{"", 100},
                           funcp{"210' or '1'='1", 100}, funcp{"2a0", 100}})
        EXPECT_EQ(FuncpFromFuncpNew(f.newCode), f.old) << f.newCode;

    std::string name;
    GetNtpNames("3110", name, shortName, newCode);
    EXPECT_EQ(name, "Field");
    EXPECT_EQ(shortName, "F");
    EXPECT_EQ(newCode, 1000);
    // The 7 is a marker. GetNtpNames empties the name for a blank code but leaves newCode as it
    // was, unlike GetFuncpNames with its default, so a caller has to set newCode beforehand.
    newCode = 7;
    GetNtpNames("    ", name, shortName, newCode);
    EXPECT_EQ(name, "");
    EXPECT_EQ(newCode, 7) << "a blank code finds nothing and changes nothing";
    // The second argument is what comes back when no row has the new code: 1000 is found and gives
    // 3110, 2000 is not and gives the 42 passed in.
    EXPECT_EQ(NtpFromNtpNew("1000", 0), 3110);
    EXPECT_EQ(NtpFromNtpNew("2000", 42), 42);

    // A nomenclature table that is missing is not made.
    GetVtNames("3", name, shortName);
    EXPECT_EQ(name, "");
    EXPECT_EQ(shortName, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "nvt.DBF"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(CadNom, SettlementsMunicipalitiesAndRegions) {
    tzemlinfo town = GetZemlInfo("12259");
    EXPECT_EQ(town.settlement, W1251("гр.Враца"));
    EXPECT_EQ(town.municipality, W1251("Враца"));
    EXPECT_EQ(town.centre, W1251("Враца"));
    EXPECT_EQ(town.region, W1251("Враца"));
    EXPECT_EQ(town.postcode, "3000");

    tzemlinfo district = GetZemlInfo("68134");
    EXPECT_EQ(district.settlement, W1251("гр.София ,р-н.Младост"));
    EXPECT_EQ(district.municipality, W1251("Столична"));
    EXPECT_EQ(district.centre, W1251("Столична"));
    EXPECT_EQ(district.region, W1251("София"));
    EXPECT_EQ(district.district, "22");

    tzemlinfo none = GetZemlInfo("99999");
    EXPECT_EQ(none.settlement, "");
    EXPECT_EQ(none.region, "");
}

// A reading of a cadastral file turns land-use and building-function codes into their new
// codes and names: another program that corrects the code tables while this one holds them
// open (from an earlier reading) is what the next reading finds, not the rows of before.
TEST_F(CadNom, CodeConversionsReadWhatAnotherProgramWroteIntoTheirOpenTables) {
    // Joins the forward and reverse lookups of both tables into one text, so a single comparison
    // shows whether any of them still answers from old rows. The reverse lookups keep asking for
    // 1000 and 210, the new codes of the first version of the tables.
    const auto convert = [] {
        std::string name, shortName, funcShort;
        int32_t ntpNew = 0, funcpNew = 0;
        GetNtpNames("3110", name, shortName, ntpNew);
        GetFuncpNames("110", funcShort, funcpNew);
        return name + "|" + shortName + "|" + std::to_string(ntpNew) + "|" + std::to_string(NtpFromNtpNew("1000", 0)) +
               "|" + funcShort + "|" + std::to_string(funcpNew) + "|" + std::to_string(FuncpFromFuncpNew("210"));
    };
    ASSERT_EQ(convert(), "Field|F|1000|3110|h|210|110");
    // Written beside and renamed into place, as another program replaces a table.
    WriteTable("NEW.DBF", {{"NTP", 'C', 4, 0}, {"NTPNEW", 'C', 4, 0}, {"NAME", 'C', 20, 0}, {"SNAME1", 'C', 8, 0}},
               {{std::string("3110"), std::string("2000"), std::string("Meadow"), std::string("M")}});
    // Nothing frees the lookups between the two readings, so the second one has to notice the
    // replaced file by itself.
    std::filesystem::rename(dir.path / "NEW.DBF", dir.path / "nntp.DBF");
    WriteTable("NEW.DBF", {{"FUNCP", 'N', 4, 0}, {"NAME", 'C', 20, 0}, {"SNAME", 'C', 10, 0}, {"FUNCPNEW", 'N', 4, 0}},
               {{111.0, std::string("Flat"), std::string("f"), 210.0},
                {110.0, std::string("House"), std::string("hs"), 220.0}});
    std::filesystem::rename(dir.path / "NEW.DBF", dir.path / "nfunc.DBF");
    // 3110 now leads to 2000, so asking back for 1000 finds no row and gives the fallback 0. 110
    // has moved to 220, which leaves 111 as the only row with 210.
    EXPECT_EQ(convert(), "Meadow|M|2000|0|hs|220|111");
    EXPECT_TRUE(reports.empty());
}

// The names of the tree species that labels show are read once per code, and follow the
// table when this program writes it or another program rebuilds it (seen at a reopen, or
// while open once a drawing looks at the disk), whether asked for by the code's text or by
// its number; the generation a map compares moves with them.
TEST_F(CadNom, SpeciesNamesFollowTheirTable) {
    // Reversing turns the columns round together with the values of each row, so every value stays
    // under its own field name. A lookup that kept column positions from an earlier opening would
    // read SNAME where DV used to be.
    const auto writeNdv = [&](bool reversed, const std::string& name, const std::string& shortName) {
        std::vector<DbfFieldDef> defs{{"DV", 'N', 3, 0}, {"NAME", 'C', 20, 0}, {"SNAME", 'C', 6, 0}};
        std::vector<std::vector<DbfValue>> rows{{7.0, name, shortName}, {8.0, W1251("Ела"), W1251("Ел")}};
        if (reversed) {
            std::reverse(defs.begin(), defs.end());
            for (auto& row : rows)
                std::reverse(row.begin(), row.end());
        }
        // Written beside and renamed into place, as a rebuilt table arrives.
        WriteTable("NEWDV.DBF", defs, rows);
        std::filesystem::rename(dir.path / "NEWDV.DBF", dir.path / "NDV.DBF");
    };
    using tnames = std::pair<std::string, std::string>;
    // Both ways to the names: by the code's number first, then by its text.
    const auto names = [](int32_t code) {
        // The number is asked first so that this way cannot lean on what the lookup by text has
        // just read.
        const std::string byNumber = DvShortName(code);
        tnames n;
        GetDvNames(code, n.first, n.second);
        EXPECT_EQ(byNumber, n.second) << code;
        return n;
    };
    // One event that happens between two rounds of lookups, with the names code 7 must have
    // afterwards.
    struct tcrossing {
        const char* what;
        std::function<void()> cross;
        tnames after;
    };
    const tcrossing crossings[] = {
        {"nothing happens between the lookups", [] {}, {W1251("Бук"), W1251("Бк")}},
        {"this program writes other names into the row",
         [&] {
             DbfTable t;
             // A failed ASSERT leaves only this lambda, not the test, so the checks after the
             // crossing still run and report as well.
             ASSERT_TRUE(t.Open(dir.path / "NDV.DBF").ok());
             // writeNdv puts code 7 in the first row, so this is the row that gets the new names.
             t.First();
             ASSERT_TRUE(t.Edit().ok());
             ASSERT_TRUE(t.SetValue(t.FieldIndex("NAME"), W1251("Дъб")).ok());
             ASSERT_TRUE(t.SetValue(t.FieldIndex("SNAME"), W1251("Дб")).ok());
             ASSERT_TRUE(t.Post().ok());
         },
         {W1251("Дъб"), W1251("Дб")}},
        {"another program rebuilds the table with its columns reversed while the open-table cache has it closed",
         [&] {
             // Twenty other tables fill the cache, so it closes the table opened longest ago.
             std::vector<std::unique_ptr<tnomfile>> others;
             // The vector keeps all twenty tables, K10 to K29, alive until the lambda ends, so
             // they still occupy the cache while NDV is rebuilt below.
             for (int i = 0; i < 20; ++i) {
                 const std::string name = "K" + std::to_string(10 + i);
                 WriteTable(name + ".DBF", {{"DV", 'N', 3, 0}, {"NAME", 'C', 20, 0}}, {});
                 others.push_back(std::make_unique<tnomfile>());
                 others.back()->Init(name, "NAME", "DV");
             }
             writeNdv(true, W1251("Габър"), W1251("Гб"));
         },
         {W1251("Габър"), W1251("Гб")}},
        {"another program rebuilds the table while it stays open, and a drawing looks at the disk",
         [&] {
             writeNdv(false, W1251("Явор"), W1251("Яв"));
             LookAtLabelCodeTables();
         },
         {W1251("Явор"), W1251("Яв")}},
    };
    for (const tcrossing& c : crossings) {
        SCOPED_TRACE(c.what);
        // Every case starts afresh: what the previous one remembered is dropped and code 7 gets
        // its first names back, whatever column order the last case left on disk.
        FreeCadNomLookups();
        writeNdv(false, W1251("Бук"), W1251("Бк"));
        // The lookups are repeated because the first may read the table while later ones can
        // answer from memory; both must agree, also for code 9, which has no row.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(names(7), tnames(W1251("Бук"), W1251("Бк")));
            EXPECT_EQ(names(9), tnames()) << "a code the table lacks";
        }
        // What a map compares to draw its labels again: moved by the time the names follow
        // (a closed table's rebuild is seen as the lookup opens it again).
        const uint64_t generation = LabelCodeTablesGeneration();
        c.cross();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(names(7), c.after);
            EXPECT_EQ(names(8), tnames(W1251("Ела"), W1251("Ел")));
            EXPECT_EQ(names(9), tnames());
        }
        // Checks both directions: the generation must move when the names changed and must stay
        // the same when nothing happened. A needless move would make a map draw its labels again.
        EXPECT_EQ(LabelCodeTablesGeneration() != generation, c.after != tnames(W1251("Бук"), W1251("Бк")));
    }
    EXPECT_TRUE(reports.empty());
}
