/*
 * Checks the files behind the tables: which ones a territory gets, how they are named, and what
 * opening does to an existing one. Init builds the path, creates a missing file, and rebuilds an
 * old structure into the current one by copying its rows. Tests of old structures alter the
 * current field list, write a file from it, then call Init and look at columns and rows. Other
 * cases cover when the file has to stay untouched, and what a failed rebuild leaves behind. The
 * reports list shows whether a failure was announced.
 */
#include "db/cadastre/cadfields.h"
#include "db/cadastre/cadtables.h"

#include "tests/db/cadastre/cadtest_support.h"

#include <filesystem>

using namespace qm;
using qm::test::ReadFileBytes;

namespace {

class CadTables : public qm::test::CadFixture {};

} // namespace

TEST_F(CadTables, AllEighteenTablesOfATerritoryAreCreatedWithTheirColumns) {
    tcadtables tables;
    tables.Make("44149", Folder());
    struct expected {
        const char* file;
        int columns;
        const char* activeTag;
    };
    // The order matters: All() and TerritoryTableFiles are both compared with this list by index.
    // Letter case in the names counts too, as nu and KE show.
    const expected rows[] = {{"44149nu.DBF", 5, "nomul"},  {"44149nk.DBF", 2, "rajon"},  {"44149np.DBF", 6, "plan"},
                             {"44149sg.DBF", 26, "nomke"}, {"44149so.DBF", 34, "EGN"},   {"44149ot.DBF", 36, "nomke"},
                             {"44149KE.DBF", 47, "NOMKE"}, {"44149LE.DBF", 28, "nomke"}, {"44149PM.DBF", 7, "prnomer"},
                             {"44149me.DBF", 2, "mes"},    {"44149IZ.DBF", 2, "cod"},    {"44149GI.DBF", 8, "nomke"},
                             {"44149RG.DBF", 8, "parcel"}, {"44149PK.DBF", 29, "nomke"}, {"44149SK.DBF", 47, "NOMKE"},
                             {"44149im.DBF", 27, "nomke"}, {"44149HI.DBF", 7, "imot1"},  {"44149og.DBF", 13, "nomke"}};
    const std::vector<tcaddbfile*> all = tables.All();
    // The sizes are asserted before the loop because it walks three lists with one index.
    ASSERT_EQ(all.size(), std::size(rows));
    const std::vector<std::string> files = TerritoryTableFiles("44149");
    ASSERT_EQ(files.size(), std::size(rows));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        EXPECT_TRUE(std::filesystem::exists(dir.path / rows[i].file));
        EXPECT_EQ(files[i], rows[i].file) << "the names the tables are known by before they are made";
        ASSERT_TRUE(all[i]->CheckOpen());
        EXPECT_EQ(all[i]->Table().FieldCount(), rows[i].columns);
        EXPECT_EQ(all[i]->Table().IndexName(), rows[i].activeTag);
        EXPECT_EQ(all[i]->Table().LanguageDriverName(), "BGDB868");
        EXPECT_EQ(all[i]->Ekatte(), "44149");
    }
    EXPECT_TRUE(reports.empty());
    // The same field lists: old parcels are parcels.
    ASSERT_TRUE(tables.sk->CheckOpen());
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ(tables.sk->Table().Field(i).name, tables.ke->Table().Field(i).name);
    EXPECT_EQ(tables.ke->Table().Field(43).name, "nomer14");
    EXPECT_EQ(tables.pk->Table().Field(22).name, "LENGTH");

    // Making the tables again opens the same files, rows and all.
    timot parcel;
    EXPECT_FALSE(tables.ke->FindImot("12003400", parcel));
    ASSERT_TRUE(tables.ke->PutImot("12003400", parcel).ok());
    tables.Make("44149", Folder());
    EXPECT_TRUE(tables.ke->FindImot("12003400", parcel));
}

TEST_F(CadTables, FileNamesComeFromTheFolderPartAndTheWholeCode) {
    std::filesystem::create_directories(dir.path / "sub");
    tizdbfile iz;
    iz.Init("123456789", Folder() + "sub"); // no trailing separator: "sub" is dropped
    // Ekatte() keeps eight of the nine characters given, while the file name is built from all
    // nine.
    EXPECT_EQ(iz.Ekatte(), "12345678");
    EXPECT_EQ(iz.Code(), "IZ");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "123456789IZ.DBF"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "sub" / "123456789IZ.DBF"));
    // A code read from a damaged map never leads the table out of the territory's folder.
    tmedbfile me;
    // The two dots and the slash each become an underscore, turning ../ab into ___ab.
    me.Init("../ab", Folder() + "sub/");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "sub" / "___abme.DBF"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "abme.DBF"));
    // An existing file of another case is the table.
    WriteTable("44149KE.dbf", Defs(KeFields()), {{1200.0}});
    tkedbfile ke;
    ke.Init("44149", Folder());
    EXPECT_EQ(ke.Table().LiveCount(), 1u);
}

// Each old structure is rebuilt once into the current one; the rows stay, by column position.
TEST_F(CadTables, OldStructuresAreRebuiltKeepingTheRows) {
    // Parcels with the first 40 columns only.
    auto oldKe = Defs(KeFields());
    // Cutting the list to 40 of 47 columns makes the old form. The row gives its values by
    // position, 7 landing in HANDLE and 3110 in NTP, while DATEoc has no value to take over and
    // must be null.
    oldKe.resize(40);
    WriteTable("44149KE.DBF", oldKe, {{12003400.0, 7.0, std::string("3110")}});
    tkedbfile ke;
    ke.Init("44149", Folder());
    ASSERT_TRUE(ke.CheckOpen());
    EXPECT_EQ(ke.Table().FieldCount(), 47);
    ASSERT_TRUE(ke.Table().FindKey({12003400.0}).value());
    EXPECT_EQ(qm::test::NumberOf(ke.Table(), "HANDLE"), 7);
    EXPECT_EQ(qm::test::TextOf(ke.Table(), "NTP"), "3110");
    EXPECT_TRUE(ke.Table().IsNull(ke.Col("DATEoc")));

    // Utility networks whose 23rd column has another name, with all 29 columns.
    auto oldPk = Defs(PkFields());
    // The column count is already right here, so the old form shows in the name of column 22
    // alone.
    oldPk[22].name = "LEN";
    WriteTable("44149PK.DBF", oldPk, {{5.0}});
    tpkdbfile pk;
    pk.Init("44149", Folder());
    EXPECT_EQ(pk.Table().Field(22).name, "LENGTH");
    EXPECT_EQ(pk.Table().LiveCount(), 1u);

    // Streets whose names are 30 characters wide.
    auto oldNu = Defs(NuFields());
    // Widths count as well: 30 has to become 45, and the street must still be found by its code
    // after the copy.
    oldNu[1].width = 30;
    WriteTable("44149nu.DBF", oldNu, {{std::string("00012"), W1251("Витоша")}});
    tnudbfile nu;
    nu.Init("44149", Folder());
    EXPECT_EQ(nu.ColumnWidth("IME"), 45);
    std::string name;
    EXPECT_TRUE(nu.GetUlName("00012", name));
    EXPECT_EQ(name, W1251("Витоша"));

    // Rights whose notary number holds 4 digits.
    auto oldOt = Defs(OtFields());
    // Column 12 is NOMZAV, which is looked up by name below and must come out six digits wide
    // instead of four.
    oldOt[12].width = 4;
    WriteTable("44149ot.DBF", oldOt, {{12003400.0, std::string("7001011234")}});
    totdbfile ot;
    ot.Init("44149", Folder());
    const DbfField& nomzav = ot.Table().Field(ot.Col("NOMZAV"));
    EXPECT_EQ(nomzav.width, 6);
    EXPECT_EQ(ot.Table().LiveCount(), 1u);
    // The four successful rebuilds above are silent; a failed one adds a report.
    EXPECT_TRUE(reports.empty());
}

TEST_F(CadTables, CurrentTablesAreOpenedWithoutAnyWrite) {
    WriteTable("44149ot.DBF", Defs(OtFields()), {{12003400.0, std::string("7001011234")}});
    WriteTable("44149og.DBF", Defs(OgFields()), {{12003400.0, 1000.0}});
    // The bytes are taken before the tables open and compared after the inner block has destroyed
    // both objects, so a write held back until closing would show too.
    const auto ot = ReadFileBytes(dir.path / "44149ot.DBF");
    const auto og = ReadFileBytes(dir.path / "44149og.DBF");
    {
        totdbfile t;
        t.Init("44149", Folder());
        togdbfile g;
        g.Init("44149", Folder());
        ASSERT_TRUE(t.CheckOpen() && g.CheckOpen());
    }
    EXPECT_EQ(ReadFileBytes(dir.path / "44149ot.DBF"), ot);
    EXPECT_EQ(ReadFileBytes(dir.path / "44149og.DBF"), og);
}

TEST_F(CadTables, AReadOnlyRightsTableIsNeitherTestedNorRebuilt) {
    // A column of a type the engine does not write makes the table read-only.
    auto oldOt = Defs(OtFields());
    oldOt.resize(20);
    oldOt.push_back({"X", 'C', 4, 0});
    WriteTable("44149ot.DBF", oldOt, {{12003400.0}});
    auto image = ReadFileBytes(dir.path / "44149ot.DBF");
    // A DBF file starts with a 32-byte header and then has 32 bytes per field, with the type at
    // byte 11 of each. 32 + 32 * 20 + 11 = 683 is therefore the type of field 20, the added X.
    image[32 + 32 * 20 + 11] = 'I';
    qm::test::WriteFileBytes(dir.path / "44149ot.DBF", image);
    totdbfile ot;
    ot.Init("44149", Folder());
    ASSERT_TRUE(ot.CheckOpen());
    EXPECT_TRUE(ot.IsReadOnly());
    // The 21 columns stay although the current structure has 36, because a rebuild would have to
    // write.
    EXPECT_EQ(ot.Table().FieldCount(), 21);
    EXPECT_EQ(ReadFileBytes(dir.path / "44149ot.DBF"), image);
}

TEST_F(CadTables, TheRestrictionKindMustHoldFourDigits) {
    auto oldOg = Defs(OgFields());
    // 999 fits in three digits, so it is the width of the column that triggers the rebuild, not
    // the values in it.
    oldOg[1].width = 3;
    WriteTable("44149og.DBF", oldOg, {{12003400.0, 999.0}});
    togdbfile og;
    og.Init("44149", Folder());
    EXPECT_EQ(og.Table().Field(1).width, 4);
    ASSERT_TRUE(og.Table().FindKey({12003400.0}).value());
    EXPECT_EQ(qm::test::NumberOf(og.Table(), "VIDOGR"), 999);
}

TEST_F(CadTables, AFailedRebuildKeepsTheTerritorysRows) {
    // An old parcel table whose numbers are wider than the current column takes no copy.
    auto oldKe = Defs(KeFields());
    oldKe.resize(40);
    // 123456789012 needs twelve digits and does not fit the current key column, so its copy fails.
    // The second row would fit, yet the rebuild is given up as a whole.
    oldKe[0].width = 12;
    WriteTable("44149KE.DBF", oldKe, {{123456789012.0}, {12003400.0}});
    const auto before = ReadFileBytes(dir.path / "44149KE.DBF");
    tkedbfile ke;
    ke.Init("44149", Folder());
    EXPECT_EQ(reports.size(), 1u) << "the failure is shown";
    auto after = ReadFileBytes(dir.path / "44149KE.DBF");
    EXPECT_EQ(after, before);
    // The old file stays in use after the failure, open and with both rows.
    ASSERT_TRUE(ke.CheckOpen());
    EXPECT_EQ(ke.Table().LiveCount(), 2u);
    std::vector<std::string> files;
    // Listing the whole folder catches a leftover copy whatever its name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"44149KE.DBF"})) << "no copy is left behind";
}
