/*
 * Checks how a cadastral territory behaves inside its document: the dBASE tables it opens beside
 * the map, the names it takes from nomenclature tables, its six groups, its plan kinds in the
 * settings file and the test run over its tables. The tests build the fixture's map and work on
 * the document's current territory, 44149. Build(false) gives the same map without a folder, so no
 * tables exist until the document gets a file name. Settings reach the disk when the document is
 * destroyed, so a test resets it before reading them back.
 */
#include "tests/map/cadastre/cadfixture.h"

#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "db/cadastre/cadimot.h"
#include "platform/dbase/dbftable.h"
#include "tests/support/dbf_test_support.h"

#include <filesystem>

namespace qm::test {
namespace {

using CadTerritory = CadWorld;

TEST_F(CadTerritory, ATerritoryOpensItsTablesBesideTheMapAndNamesItsGroups) {
    Build();
    tzeml& zeml = *doc->CurZeml;
    EXPECT_EQ(zeml.Code, "44149");
    EXPECT_TRUE(zeml.AllTablesOpen());
    EXPECT_FALSE(zeml.CheckReadOnly());
    EXPECT_EQ(zeml.Tables.All().size(), 18u);
    EXPECT_TRUE(FileExistsFind((dir.path / "44149KE.DBF").string()));
    const char* codes[] = {"KE", "RG", "PM", "PK", "SK", "LE"};
    // Groups are numbered from 1 but the codes from 0, so Group(1) is 44149KE and Group(6) is
    // 44149LE.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(zeml.Group(n)->GroupName, std::string("44149") + codes[n - 1]);
    EXPECT_EQ(zeml.FirstGroupName, "44149KE");
    // No territory lookup in the program folder: the names are empty.
    EXPECT_EQ(zeml.Caption(), W1251(", ЕКАТТЕ 44149, община , област "));

    // The same code and folder again make nothing anew.
    const tkedbfile* parcels = zeml.Tables.ke.get();
    // Another file name in the same folder does not count as a change. The pointer taken before
    // the call shows that the table object itself survived, which equal contents would not prove.
    EXPECT_TRUE(zeml.OpenTables("44149", (dir.path / "other.A").string()).ok());
    EXPECT_EQ(zeml.Tables.ke.get(), parcels);

    // Areas of the parcel group go into the parcel table.
    doc->CalcTerritoryAreas(true);
    timot rec;
    ASSERT_TRUE(zeml.Tables.ke->FindImot(std::to_string(Parcel1), rec));
    EXPECT_NEAR(rec.plost, 40000, 0.1);
    EXPECT_TRUE(reports.empty());
}

// A territory's names follow the settlement, municipality and region tables of the program
// folder: a settlement renamed by a nomenclature form and another program's new region table
// are what the territory's caption and names give next; until then they are the copy.
TEST_F(CadTerritory, ATerritorysNamesFollowTheirNomenclature) {
    Engine().ProgramFolder = dir.Folder();
    const std::vector<DbfFieldDef> regions = {{"OBL", 'C', 3, 0}, {"IME", 'C', 20, 0}};
    // The rows form a chain: code 44149 gives the settlement and municipality RSE04, and the
    // region row is keyed by RS, the letters that code starts with.
    MakeDbf(dir.path / "nzeml.dbf",
            {{"EKNM", 'C', 5, 0}, {"SELO", 'C', 5, 0}, {"IME", 'C', 20, 0}, {"OBS", 'C', 5, 0}, {"PCODE", 'C', 4, 0}},
            {{std::string("44149"), W1251("с."), W1251("Бяла"), std::string("RSE04"), std::string("7100")}});
    MakeDbf(dir.path / "nobs.dbf", {{"OBS", 'C', 5, 0}, {"IME", 'C', 20, 0}, {"RS", 'C', 5, 0}},
            {{std::string("RSE04"), W1251("Бяла"), std::string("RSE04")}});
    MakeDbf(dir.path / "nobl.dbf", regions, {{std::string("RS"), W1251("Русе")}});
    Build();
    tzeml& zeml = *doc->CurZeml;
    EXPECT_EQ(zeml.Caption(), W1251("с.Бяла, ЕКАТТЕ 44149, община Бяла, област Русе"));
    {
        // A handle separate from the territory's own makes the change, and the inner scope
        // destroys it before the names are read again.
        DbfTable settlements;
        ASSERT_TRUE(settlements.Open(dir.path / "nzeml.dbf").ok());
        settlements.First();
        ASSERT_TRUE(settlements.Edit().ok());
        ASSERT_TRUE(settlements.SetValue(settlements.FieldIndex("IME"), W1251("Бяла черква")).ok());
        ASSERT_TRUE(settlements.Post().ok());
    }
    // This has to come before Caption(), which follows the tables; the plain field does not look
    // at them by itself.
    EXPECT_EQ(zeml.Name, W1251("с.Бяла")) << "a copy until followed";
    EXPECT_EQ(zeml.Caption(), W1251("с.Бяла черква, ЕКАТТЕ 44149, община Бяла, област Русе"));

    // The table is written under another name and renamed over the old one, so the territory must
    // notice a replaced file and not just an edited record.
    MakeDbf(dir.path / "nobl.new", regions, {{std::string("RS"), W1251("Русенска")}});
    std::filesystem::rename(dir.path / "nobl.new", dir.path / "nobl.dbf");
    zeml.FollowNames();
    EXPECT_EQ(zeml.Region, W1251("Русенска"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(CadTerritory, CodesArePaddedGroupsFoundByNameAndASeventhGroupIsTheSixth) {
    Build();
    // Codes are filled with leading zeros to five digits, and selecting an unknown code adds a
    // territory: 44149, 04149 and 00149 make three.
    doc->SelectZeml("4149");
    EXPECT_EQ(doc->CurZeml->Code, "04149");
    doc->SelectZeml("149");
    EXPECT_EQ(doc->CurZeml->Code, "00149");
    EXPECT_EQ(doc->Zemls->Count(), 3);
    EXPECT_EQ(doc->Zemls->Item(0)->Code, "00149") << "ordered by code";

    int32_t position = 0;
    // The search also makes the owning territory current; until here that was 00149. The steps
    // below rely on 44149 being selected.
    ASSERT_TRUE(doc->FindGroupName("44149RG", position));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(doc->CurZeml->Code, "44149");
    EXPECT_FALSE(doc->FindGroupName("44149XX", position));
    // An unknown name falls back to group 1, so this result does not tell whether the group
    // exists; FindGroupName does.
    EXPECT_EQ(doc->CurZeml->GroupIndex("44149XX"), 1);
    EXPECT_EQ(doc->CurZeml->GroupIndex("44149SK"), 5);

    tcadgroup* sixth = doc->CurZeml->Group(6);
    EXPECT_EQ(doc->NewGroup("44149LE"), sixth);
    EXPECT_EQ(doc->CurZeml->GroupCount, 6);
    EXPECT_EQ(doc->CurZeml->Group(1)->Members->Count(), 3) << "the contours stay";
}

TEST_F(CadTerritory, TheMapSettingsKeepThePlanKindsUnlessTheFileIsReadOnly) {
    Build();
    const std::filesystem::path ini = dir.path / "cad.ini";
    {
        // These settings live in memory and give kadplan alone, so regplan has to keep its value
        // of 2.
        MemIniFile kinds;
        kinds.WriteInteger("44149", "kadplan", 3);
        doc->Zemls->ReadPlanKinds(kinds);
    }
    EXPECT_EQ(doc->CurZeml->KadPlan, 3);
    EXPECT_EQ(doc->CurZeml->RegPlan, 2) << "a missing key keeps the value";
    // Destroying the document writes cad.ini, so this must precede the reading.
    doc.reset();
    const MemIniFile written = MemIniFile::Open(ini.string());
    EXPECT_EQ(written.ReadInteger("44149", "kadplan", 0), 3);
    EXPECT_EQ(written.ReadInteger("44149", "regplan", 0), 2);

    WriteBytes(ini, "[44149]\r\nkadplan=9\r\n");
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    Build();
    doc.reset();
    // Comparing bytes also catches a rewrite that leaves kadplan at 9 but adds a regplan key.
    EXPECT_EQ(ReadBytes(ini), "[44149]\r\nkadplan=9\r\n");

    // A settings file named in capitals, as maps brought from other systems have it, is
    // the map's own: it is updated, and never joined by a second file in small letters.
    std::filesystem::remove(ini);
    const std::filesystem::path upper = dir.path / "CAD.INI";
    WriteBytes(upper, "[44149]\r\nkadplan=9\r\n[other]\r\nkey=1\r\n");
    Build();
    doc->CurZeml->KadPlan = 4;
    doc.reset();
    EXPECT_FALSE(std::filesystem::exists(ini));
    const MemIniFile kept = MemIniFile::Open(upper.string());
    EXPECT_EQ(kept.ReadInteger("44149", "kadplan", 0), 4);
    // The foreign section must survive, which shows the file is updated and not written anew.
    EXPECT_EQ(kept.ReadInteger("other", "key", 0), 1);
}

// The progress captions of the table test, one per pass over a table.
class tcaptionlog : public tfeedback {
public:
    std::vector<std::string> captions;
    // The text is copied because a view need not outlive the call.
    void SetCaption(std::string_view text) override { captions.emplace_back(text); }
};

TEST_F(CadTerritory, TablesAreTestedInTheOrderOfTheTerritoryFields) {
    Build();
    tzeml& zeml = *doc->CurZeml;
    tcaptionlog log;
    zeml.TestTables(&log);
    const tcadtables& t = zeml.Tables;
    std::vector<std::string> expected{W1251("Пакетиране"), W1251("Индексиране")};
    // The building table is tested twice: its fields, then its legal status.
    const std::initializer_list<tcaddbfile*> order{t.nu.get(), t.nk.get(), t.np.get(), t.sg.get(), t.sg.get(),
                                                   t.so.get(), t.ot.get(), t.pm.get(), t.ke.get(), t.le.get(),
                                                   t.rg.get(), t.pk.get(), t.sk.get(), t.me.get(), t.iz.get(),
                                                   t.gi.get(), t.im.get(), t.hi.get(), t.og.get()};
    // Two opening captions and 19 table passes make 21 in all: 18 tables, with the building table
    // counted twice.
    for (tcaddbfile* table : order)
        expected.push_back(W1251("Тест ") + Utf8ToWin1251(table->BareName()) + " " +
                           std::to_string(table->RecordCount()) + W1251(" записа."));
    EXPECT_EQ(log.captions, expected);
}

TEST_F(CadTerritory, ADocumentWithoutAFolderHasNoTablesAndEveryUserCopes) {
    Build(false);
    tzeml& zeml = *doc->CurZeml;
    EXPECT_FALSE(zeml.Tables.ke);
    EXPECT_FALSE(zeml.AllTablesOpen());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    tnomenclature& nom = Nom();
    // Owner and area labels are turned on so that drawing wants table data while the table
    // pointers are null.
    nom.ShowImotOwners = 1;
    nom.ShowImotArea = 1;
    nom.SgradaLabelMode = 1;
    building->CadAttr3 = 1;
    building->TypeChar = ' ';
    building->AttrPending = 0;
    doc->CalcTerritoryAreas(true);
    // The feedback receiver is optional, and here the tables are absent as well.
    zeml.TestTables(nullptr);
    zeml.RegenAllIndexes();
    doc->Draw(stop, *canvas, true);
    EXPECT_FALSE(Take().empty());
    // Naming the document opens the tables beside it.
    doc->SetFileName((dir.path / "cad.A").string());
    // The reference taken before naming is still good: the existing territory gains its tables and
    // is not replaced.
    EXPECT_TRUE(zeml.AllTablesOpen());
}

} // namespace
} // namespace qm::test
