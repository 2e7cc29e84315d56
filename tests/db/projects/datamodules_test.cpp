// The nomenclature and inventory data modules over a seeded program folder and a small
// project.
#include "db/cadastre/caddata.h"
#include "db/codes/dmnom.h"
#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/projects/dbstartup.h"
#include "db/projects/projects.h"
#include "db/tables/infovalues.h"

#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/db/forest/potable.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace qm;
using qm::test::ProjectFixture;

namespace {

std::string U(std::string_view utf8) {
    return W1251(utf8);
}

class DataModules : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ASSERT_TRUE(SeedProgramFolder(QM_SHARE_DIR, dir.path).ok());
        std::filesystem::create_directory(dir.path / "proj");
        mapFile = dir.Folder() + "proj/les.A";
    }
    void TearDown() override {
        StopDatabase();
        ProjectFixture::TearDown();
    }
    std::vector<std::string> Messages() const { return qm::test::DialogTexts(dialogs); }
    // A project AB with one compartment, two sub-compartments and their tree species.
    void MakeProject() {
        tgs gs;
        gs.Open("AB", mapFile);
        torec o;
        o.Clear("12");
        o.tu = 3;
        o.sl = 4;
        o.vt = 2;
        o.po = 2;
        o.xa = 25.4;
        gs.PutOtdel("12", o);
        gs.tu->PutName(3, U("Белица"));
        ASSERT_EQ(gs.ze->ZemlOfEknm("10450", U("Велинград")), 1);
        tpodrec p;
        p.Clear("12", U("а"));
        p.xa = 3.2;
        p.vp = 1;
        p.vs = 1;
        p.vt = 2;
        p.vg = 1;
        p.zeml = 1;
        p.klas = 1;
        p.sech = 15;
        p.larea = 3.27;
        gs.po->PutPod("12", U("а"), false, p);
        p.Clear("12", "1");
        gs.po->PutPod("12", "1", false, p);
        struct Species {
            const char* pod;
            int number, dv, et, w, p, h, d;
            double hoard, hoardh;
        };
        const Species rows[] = {
            {"а", 1, 3, 2, 45, 7, 18, 22, 120.4, 37.6}, // the main species of the main storey
            {"а", 2, 11, 2, 60, 3, 20, 28, 30, 9},
            {"а", 3, 11, 3, 0, 0, 8, 10, 0, 0},  // a lower storey without age and density
            {"1", 1, 1, 2, 0, 6, 12, 14, 10, 3}, // the first storey-2 row has no age
            {"1", 2, 1, 2, 50, 0, 12, 14, 10, 3},
            {"1", 3, 1, 3, 0, 0, 5, 6, 0, 0},
        };
        for (const Species& s : rows) {
            tdvrec r;
            r.Init("12", s.number, U(s.pod));
            r.dv = s.dv;
            r.et = s.et;
            r.u = 5;
            r.pr = 1;
            r.w = s.w;
            r.p = s.p;
            r.h = s.h;
            r.b = 2;
            r.d = s.d;
            r.hoard = s.hoard;
            r.hoardh = s.hoardh;
            r.damage = 1;
            gs.dv->PutRow("12", U(s.pod), r, s.number);
        }
    }

    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    std::string mapFile;
};

TEST_F(DataModules, NomenclatureModuleOpensEveryList) {
    StartDatabase(dir.Folder());
    ASSERT_NE(_dmNom, nullptr);
    EXPECT_TRUE(Messages().empty());
    for (tdataset* ds : _dmNom->Components())
        EXPECT_TRUE(ds->Active()) << ds->Name();
    EXPECT_EQ(_dmNom->DataSource("dsNVT"), &_dmNom->tNVT);
    EXPECT_EQ(_dmNom->DataSource("dsqNVT"), &_dmNom->qNVT);
    EXPECT_EQ(_dmNom->DataSource("dsProjects"), &_dmNom->tProjects);
    EXPECT_EQ(_dmNom->DataSource("dsnnatob"), _dmNom->Component("tnnatob"));
    EXPECT_GT(_dmNom->qNVT.RecordCount(), 0);
}

TEST_F(DataModules, MissingListsAreReportedUnderTheirOwnNames) {
    // A missing code list: one message naming the list as the user knows it and its file;
    // every other list opens.
    std::filesystem::remove(dir.path / "NKLAS.DBF");
    StartDatabase(dir.Folder());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Грешка в номенклатурата стопански класове NKLAS.DBF....... ", 0), 0u)
        << Messages()[0];
    EXPECT_FALSE(_dmNom->tNKLAS.Active());
    EXPECT_TRUE(_dmNom->tNVT.Active());
    StopDatabase();

    // A table and the query that reads it: each under its own name.
    dialogs.asked.clear();
    ASSERT_TRUE(SeedProgramFolder(QM_SHARE_DIR, dir.path).ok()); // NKLAS.DBF is back
    std::filesystem::remove(dir.path / "NVT.DBF");
    StartDatabase(dir.Folder());
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Грешка в номенклатурата вид територия NVT.DBF....... ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("Грешка в номенклатурата вид територия....... ", 0), 0u) << messages[1];
}

// No message of the data modules names a component: every table and query of the
// nomenclature, inventory and cadastre modules has its name for the user.
TEST_F(DataModules, EveryTableOfTheModulesHasItsNameForTheUser) {
    StartDatabase(dir.Folder());
    T_DMData inventory(*_dmNom, dir.Folder(), "");
    T_dmCadData cadastre;
    std::vector<tdataset*> all = _dmNom->Components();
    for (const auto* list : {&inventory.Components(), &cadastre.Components()})
        for (tdataset* ds : *list)
            if (dynamic_cast<ttable*>(ds)) all.push_back(ds);
    ASSERT_GT(all.size(), 100u) << "the lists, the project tables and the territory tables";
    for (tdataset* ds : all) {
        EXPECT_FALSE(ds->Caption().empty()) << ds->Name();
        EXPECT_EQ(Win1251ToUtf8(ds->ErrorTitle()).find(ds->Name()), std::string::npos) << ds->Name();
    }
}

TEST_F(DataModules, ListsWithoutTheColumnsTheirHandlersReadShowNothingInstead) {
    // Older lists: the zone table without its habitat and bird flags, the settlements
    // without their kind.
    std::filesystem::remove(dir.path / "NN2K.DBF");
    std::filesystem::remove(dir.path / "NZEML.DBF");
    qm::test::MakeDbf(dir.path / "NN2K.DBF", {{"COD", 'C', 10, 0}, {"IME", 'C', 50, 0}},
                      {{std::string("BG001"), U("Рила")}});
    qm::test::MakeDbf(dir.path / "NZEML.DBF", {{"EKNM", 'C', 5, 0}, {"IME", 'C', 30, 0}},
                      {{std::string("10450"), U("Велинград")}});
    StartDatabase(dir.Folder());
    EXPECT_EQ(_dmNom->tNN2kH.RecordCount(), 0);
    EXPECT_EQ(_dmNom->tNN2kB.RecordCount(), 0);
    ASSERT_EQ(_dmNom->tNZEML.RecordCount(), 1);
    EXPECT_EQ(Win1251ToUtf8(_dmNom->tNZEML.FieldByName("zemime").AsString()), " Велинград");
}

TEST_F(DataModules, NomenclatureDisplayTexts) {
    // The seed registers the demo project; this register starts empty.
    std::filesystem::remove(dir.path / "projects.dbf");
    StartDatabase(dir.Folder());
    // Register rows with statuses 0, 1, 2 and 7 and coordinate systems -1 and 0.
    const std::pair<int, int> rows[] = {{0, -1}, {1, 0}, {2, 8}, {7, 10}};
    int id = 0;
    for (const auto& [status, cs] : rows) {
        tproject p;
        p.Init(0, "JV", 2024, "", "P" + std::to_string(++id) + ".A");
        p.status = status;
        p.cs = cs;
        ProjectsTable->PutProject("JV", p.path, p);
    }
    ttable& projects = _dmNom->tProjects;
    ASSERT_TRUE(projects.Refresh().ok());
    std::vector<std::string> statuses, systems, names;
    for (projects.First(); !projects.Eof(); projects.Next()) {
        statuses.push_back(Win1251ToUtf8(projects.FieldByName("STATUS").DisplayText()));
        systems.push_back(Win1251ToUtf8(projects.FieldByName("CS").DisplayText()));
        names.push_back(Win1251ToUtf8(projects.FieldByName("gsname").DisplayText()));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"тестван", "приет", "работен", ""}));
    EXPECT_EQ(systems[0], "Недефинирана");
    EXPECT_EQ(systems[1], "1970 зона K3");
    EXPECT_EQ(names[0], "ДГС Велинград");

    ttable& ngs = _dmNom->tNGS;
    ASSERT_TRUE(ngs.FindKey({std::string("JC")}).value());
    EXPECT_EQ(Win1251ToUtf8(ngs.FieldByName("VID").DisplayText()), "ДЛС");
    EXPECT_EQ(Win1251ToUtf8(ngs.FieldByName("rdgname").DisplayText()), "РДГ Пазарджик");
    ttable& zeml = _dmNom->tNZEML;
    ASSERT_TRUE(zeml.FindKey({std::string("10450")}).value());
    EXPECT_EQ(Win1251ToUtf8(zeml.FieldByName("zemime").DisplayText()), "гр. Велинград");
    ASSERT_TRUE(_dmNom->tNDV.FindKey({76.0}).value());
    EXPECT_EQ(_dmNom->tNDV.FieldByName("DV").DisplayText(), "76");

    // One table, two filtered views.
    const int habitats = _dmNom->tNN2kH.RecordCount();
    const int birds = _dmNom->tNN2kB.RecordCount();
    EXPECT_GT(habitats, 0);
    EXPECT_GT(birds, 0);
    EXPECT_EQ(habitats + birds, _dmNom->Table("tNN2kH")->Handle().LiveCount());
}

TEST_F(DataModules, InventoryModuleFollowsTheProject) {
    MakeProject();
    StartDatabase(dir.Folder());
    T_DMData dm(*_dmNom, dir.Folder(), "");
    EXPECT_FALSE(dm.tpo.Active()); // no project yet
    dm.SetDirEknm(dir.Folder() + "proj/", "AB");
    EXPECT_EQ(dm.tpo.TableName(), "ABPO.DBF");
    EXPECT_EQ(dm.tOTPOD.TableName(), "ABPO.DBF");
    EXPECT_TRUE(dm.tpo.Active());
    EXPECT_TRUE(dm.tZE.Active());
    EXPECT_FALSE(dm.qDV.Active()); // queries are opened by their users

    // The same project again: nothing is closed, but a closed table is opened.
    dm.tpo.Next();
    const int at = dm.tpo.RecNo();
    dm.tTU.Close();
    dm.SetDirEknm(dir.Folder() + "proj/", "AB");
    EXPECT_EQ(dm.tpo.RecNo(), at);
    EXPECT_TRUE(dm.tTU.Active());

    // Another enterprise code: every table is re-pointed (CDPO.DBF does not exist).
    dm.SetDirEknm(dir.Folder() + "proj/", "CD");
    EXPECT_EQ(dm.tpo.TableName(), "CDPO.DBF");
    EXPECT_EQ(dm.tOTPOD.TableName(), "CDPO.DBF");
    EXPECT_FALSE(dm.tpo.Active());
    // One message for the run of tables that do not open: the first, and how many more.
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages[0].rfind("Грешка в таблицата на отделите CDO.DBF....... ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(" таблици не се отварят)"), std::string::npos) << messages[0];
}

// The tables of a project that do not open are told in one message that counts each file
// once: the sub-compartments and those of a compartment are two tables over one file.
TEST_F(DataModules, TablesThatDoNotOpenAreCountedOnceEach) {
    MakeProject();
    StartDatabase(dir.Folder());
    struct tcase {
        std::vector<std::string> missing; // upper case
        const char* first;
        const char* tail; // after the reason; empty: nothing after it
    };
    const tcase cases[] = {
        {{"ABPO.DBF"}, "Грешка в таблицата на подотделите ABPO.DBF....... ", ""},
        {{"ABPO.DBF", "ABDV.DBF"},
         "Грешка в таблицата на подотделите ABPO.DBF....... ",
         " (и още 1 таблица не се отваря)"},
        {{"ABO.DBF", "ABPO.DBF", "ABTU.DBF"},
         "Грешка в таблицата на отделите ABO.DBF....... ",
         " (и още 2 таблици не се отварят)"},
    };
    int n = 0;
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.first + std::to_string(n));
        const std::filesystem::path folder = dir.path / ("case" + std::to_string(n++));
        std::filesystem::copy(dir.path / "proj", folder);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            for (char& ch : name)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (std::find(c.missing.begin(), c.missing.end(), name) != c.missing.end())
                std::filesystem::remove(entry.path());
        }
        dialogs.asked.clear();
        T_DMData dm(*_dmNom, folder.string() + "/", "AB");
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
        EXPECT_EQ(messages[0].rfind(c.first, 0), 0u) << messages[0];
        const std::string tail = c.tail;
        EXPECT_EQ(messages[0].find(" (и още"), tail.empty() ? std::string::npos : messages[0].size() - tail.size())
            << messages[0];
    }
}

TEST_F(DataModules, InformationRows) {
    MakeProject();
    StartDatabase(dir.Folder());
    T_DMData dm(*_dmNom, dir.Folder() + "proj/", "AB");

    EXPECT_EQ(dm.getinfodatapo("12", U("а")), 21);
    ASSERT_EQ(InfoValues().size(), 21u);
    EXPECT_EQ(Win1251ToUtf8(InfoValues()[14].caption), "Възраст");
    const std::vector<std::string> expected = {"   12",
                                               "       а",
                                               "    3.2",
                                               "",
                                               "Семенно насаждение",
                                               "Държавна публична",
                                               "Горска територия",
                                               "Иглолистни високостъблени",
                                               "Велинград",
                                               "Иглолистен високостъблен",
                                               "Черен бор",
                                               "Основен",
                                               "5",
                                               "Семенен",
                                               "45",
                                               "7",
                                               "18",
                                               "2",
                                               "22",
                                               "120",
                                               "38"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Win1251ToUtf8(InfoValues()[i].value), expected[i]) << Win1251ToUtf8(InfoValues()[i].caption);

    // A text from a map (MIK) finds the same row; a missing one gives captions only.
    dm.getinfodatapo("12", AnsiToOemStr(U("а")), true);
    EXPECT_EQ(Win1251ToUtf8(InfoValues()[10].value), "Черен бор");
    dm.getinfodatapo("12", U("в"));
    ASSERT_EQ(InfoValues().size(), 21u);
    for (const tinfodat& row : InfoValues())
        EXPECT_TRUE(row.value.empty());
    // A quote in a key reaches no statement text.
    dm.getinfodatapo("12'", "1' or '1'='1");
    EXPECT_TRUE(InfoValues()[10].value.empty());

    EXPECT_EQ(dm.getinfodatao("12"), 7);
    const std::vector<std::string> compartment = {"   12",   "   25.4", "Белица", "4", "Горска територия",
                                                  "II клас", "2"};
    for (size_t i = 0; i < compartment.size(); ++i)
        EXPECT_EQ(Win1251ToUtf8(InfoValues()[i].value), compartment[i]) << i;
    dm.getinfodatao("99");
    EXPECT_TRUE(InfoValues()[0].value.empty());
}

TEST_F(DataModules, TreeSpeciesDisplayTexts) {
    MakeProject();
    StartDatabase(dir.Folder());
    Engine().DecimalSeparator = '.';
    T_DMData dm(*_dmNom, dir.Folder() + "proj/", "AB");
    dm.qDV.SetSQL("select * from 'ABdv.dbf' order by pod, number");
    ASSERT_TRUE(dm.qDV.Open().ok());
    std::vector<std::string> shown;
    for (dm.qDV.First(); !dm.qDV.Eof(); dm.qDV.Next()) {
        std::string row;
        for (const char* f : {"W", "P", "H", "D", "dvname", "etname", "damagename"})
            row += Win1251ToUtf8(dm.qDV.FieldByName(f).DisplayText()) + "|";
        shown.push_back(row);
    }
    ASSERT_EQ(shown.size(), 6u);
    // Lettered sub-compartments sort before numbered ones (a blank where a digit stands).
    EXPECT_EQ(shown[0], "45 г.|0.7|18 м|22 см.|Черен бор|Основен|Без повреди|");
    EXPECT_EQ(shown[2], "0 г.|0|8 м|10 см.|Обикновен бук|Втори|Без повреди|");
    EXPECT_EQ(shown[3], "0 г.|0.6|12 м|14 см.|Бял бор|Основен|Без повреди|");

    Engine().DecimalSeparator = ',';
    dm.qDV.First();
    EXPECT_EQ(dm.qDV.FieldByName("P").DisplayText(), "0,7");

    // The sub-compartments of a compartment with their cutting share and document area.
    ASSERT_TRUE(dm.tOtdeli.FindKey({std::string("   12")}).value());
    EXPECT_EQ(dm.tOTPOD.RecordCount(), 2);
    ASSERT_TRUE(dm.tOTPOD.Locate("POD", {U("       а")}));
    EXPECT_EQ(dm.tOTPOD.FieldByName("SECH").DisplayText(), "15 %");
    EXPECT_EQ(Win1251ToUtf8(dm.tOTPOD.FieldByName("LAREA").DisplayText()), "       3,3 ха");
    EXPECT_EQ(Win1251ToUtf8(dm.tOTPOD.FieldByName("vpname").DisplayText()), "Семенно насаждение");
    EXPECT_EQ(Win1251ToUtf8(dm.tpo.FieldByName("tehnuna").DisplayText()), "Белица");

    // Rows without keys show no age.
    tdvdbfile dv;
    dv.Init("AB", mapFile);
    tdvrec blank;
    blank.Init("", 1, "");
    blank.dv = 1;
    blank.w = 30;
    dv.PutRow("", "", blank, 1);
    dm.qDV.Close();
    dm.qDV.SetSQL("select * from 'ABdv.dbf' where dv=1 and w=30");
    ASSERT_TRUE(dm.qDV.Open().ok());
    ASSERT_EQ(dm.qDV.RecordCount(), 1);
    EXPECT_EQ(dm.qDV.FieldByName("W").DisplayText(), "");

    trecdv rec;
    dm.qDV.First();
    ReadRecDV(rec, dm.qDV);
    EXPECT_EQ(rec.W, 30);
    EXPECT_EQ(rec.DV, 1);
    ClearRecDV(rec);
    EXPECT_EQ(rec.W, 0);
    trectu tu;
    ReadRecTU(tu, dm.tTU);
    EXPECT_EQ(Win1251ToUtf8(tu.NAME), "Белица");
    trecze ze;
    ReadRecZE(ze, dm.tZE);
    EXPECT_EQ(ze.EKNM, "10450");
    EXPECT_EQ(ze.ZEML, "1");
}

TEST_F(DataModules, AgeAndDensityCorrection) {
    MakeProject();
    StartDatabase(dir.Folder());
    T_DMData dm(*_dmNom, dir.Folder() + "proj/", "AB");
    tfeedback progress;
    Result<int64_t> changed = dm.FillTreeSpeciesAgeDensity(mapFile, &progress);
    ASSERT_TRUE(changed.ok()) << Win1251ToUtf8(changed.status().message());
    EXPECT_EQ(progress.GetMax(), 4); // the storey-2 rows with an age or a density
    EXPECT_EQ(progress.Current(), 4);

    tdvdbfile dv;
    dv.Init("AB", mapFile);
    tdvrec r;
    // а: the first row's age 45 and density 7 go into the lower storey's empty row.
    ASSERT_TRUE(dv.FindRow("12", U("а"), r, 3));
    EXPECT_EQ(r.w, 45);
    EXPECT_EQ(r.p, 7);
    ASSERT_TRUE(dv.FindRow("12", U("а"), r, 2));
    EXPECT_EQ(r.w, 60); // rows that have values keep them
    // 1: the first storey-2 row has no age: only its density is copied; the ages stay.
    ASSERT_TRUE(dv.FindRow("12", "1", r, 1));
    EXPECT_EQ(r.w, 0);
    ASSERT_TRUE(dv.FindRow("12", "1", r, 2));
    EXPECT_EQ(r.p, 6);
    ASSERT_TRUE(dv.FindRow("12", "1", r, 3));
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.p, 6);
    EXPECT_EQ(changed.value(), 4); // а: w and p of row 3; 1: p of rows 2 and 3
}

TEST_F(DataModules, LabelLookupsStayRightWhileTheModuleMovesBetweenProjects) {
    // Project A as the program writes it; project B's sub-compartments written by another
    // program with the columns in reverse order.
    MakeProject();
    std::filesystem::create_directory(dir.path / "projb");
    const std::string mapB = dir.Folder() + "projb/les.A";
    qm::test::WritePoTable(dir.path / "projb", true, "12", U("а"), {3, 4, 52, 7.5});
    StartDatabase(dir.Folder());
    T_DMData dm(*_dmNom, dir.Folder(), "");
    // The documents of two map windows, each with its project's tables.
    tgs a, b;
    a.Open("AB", mapFile);
    b.Open("AB", mapB);
    auto label = [](tgs& gs) {
        tpodrec r;
        EXPECT_TRUE(gs.GetPod("12", AnsiToOemStr(U("а")), true, r));
        return std::pair(r.vt, r.larea);
    };
    auto edit = [&dm](int vt) {
        ASSERT_TRUE(dm.tpo.Locate("OTDEL;POD", {std::string("   12"), U("       а")}));
        ASSERT_TRUE(dm.tpo.Edit().ok());
        ASSERT_TRUE(dm.tpo.FieldByName("VT").SetAsInteger(vt).ok());
        ASSERT_TRUE(dm.tpo.Post().ok());
    };
    EXPECT_EQ(label(a), std::pair(2, 3.27));
    EXPECT_EQ(label(b), std::pair(3, 7.5));

    // The module pointed at each project in turn edits the sub-compartment there: each map
    // reads its own project's row as it now stands.
    dm.SetDirEknm(dir.Folder() + "projb/", "AB");
    edit(1);
    EXPECT_EQ(label(b), std::pair(1, 7.5));
    EXPECT_EQ(label(a), std::pair(2, 3.27));
    dm.SetDirEknm(dir.Folder() + "proj/", "AB");
    edit(4);
    EXPECT_EQ(label(a), std::pair(4, 3.27));
    EXPECT_EQ(label(b), std::pair(1, 7.5));

    // The first document's tables re-pointed at the other project read its columns.
    a.Open("AB", mapB);
    EXPECT_EQ(label(a), std::pair(1, 7.5));
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

} // namespace
