// A forest map file in its project folder: the enterprise's tables beside the map, the
// cadastral maps the file and the project register attach, and the work done after
// loading and saving (areas, inner sub-compartments, photo points).
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadmaps.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"
#include "mapio/forestmap/forestmap.h"
#include "platform/dbase/dbffolderlock.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/fixtures.h"
#include "tests/support/messages.h"
#include "tests/support/peerprocess.h"

#include <filesystem>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ProjectMap : public test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2008} / 11 / 24}; };
        original = test::ReadFixture("forestmap/real560.A");
        test::WriteBytes(MapFile(), original);
        fs::create_directories(dir.path / "cad");
    }
    void TearDown() override {
        FreeProjectTables();
        ResetNomenclature();
        ProjectFixture::TearDown();
    }

    // The map of enterprise LS; its tables lie beside it.
    fs::path MapFile() const { return dir.path / "LS9001.A"; }
    tafilecs& Attached(tafile& doc) { return dynamic_cast<tafilecs&>(*doc.CadFiles); }
    static std::string Mik(const char* utf8) { return Utf8ToMik(utf8); }

    std::string original;
};

// A map file that names no enterprise takes its code from the first two characters of its
// name; a name whose first characters the table code page lacks would give "??", a
// wildcard that names no table, and every table of the project would fail with a message
// of its own. It gets no code and one message; a run of tables that cannot be opened is one
// message too.
TEST_F(ProjectMap, ANameOutsideTheTableCodePageIsToldOnceAndNamesNoTables) {
    ScriptedDialogs dialogs;
    const DialogsScope shown(dialogs);
    SetDbReportHook(nullptr); // the table layer's messages are shown, as in the program
    const std::string key =
        std::string("\x83\xAE\xB0\xB1\xAA\xAE.\xB1\xB2\xAE\xAF\xA0\xAD\xB1\xB2\xA2\xAE") + "=LS\r\n";
    std::string nameless = original;
    ASSERT_NE(nameless.find(key), std::string::npos);
    nameless.erase(nameless.find(key), key.size());
    const fs::path greek = dir.path / "Χάρτης.A";
    test::WriteBytes(greek, nameless);
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, greek.string(), nullptr, 0, 0, false, false));
    EXPECT_EQ(doc.Gs->code, "  ");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The name as the file dialog shows it, letters the code page lacks and all.
    EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text).rfind("Името на файла " + greek.string() + " започва със знаци", 0),
              0u)
        << Win1251ToUtf8(dialogs.asked[0].text);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();

    // A name of the code page: the project's tables, none of which can be made (a folder
    // stands in the place of each), in one message.
    dialogs.asked.clear();
    for (const char* table : {"LSpo", "LSdv", "LSco", "LSO", "LStu", "LSze", "LSsl", "LSpoim", "LSpic"})
        fs::create_directories(dir.path / (std::string(table) + ".DBF"));
    tafile other(nullptr);
    ASSERT_TRUE(LoadFromFile(other, MapFile().string(), nullptr, 0, 0, false, false));
    ASSERT_EQ(dialogs.asked.size(), 1u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find(" грешки с таблиците)"), std::string::npos)
        << Win1251ToUtf8(dialogs.asked[0].text);
}

// The second program to open a project learns that another has it open and does not open
// it: two programs on one project would lose each other's changes. Once the other lets go,
// the map opens.
TEST_F(ProjectMap, AProjectAnotherProgramHasOpenIsNotOpened) {
    ScriptedDialogs dialogs;
    const DialogsScope shown(dialogs);
    {
        test::tpeerprocess other({QM_DBF_PEER, "hold", dir.path.string()});
        ASSERT_EQ(other.ReadLine(), "held");
        tafile doc(nullptr);
        EXPECT_FALSE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
        EXPECT_EQ(test::DialogTexts(dialogs),
                  std::vector<std::string>{"Проектът в папката " + dir.path.string() +
                                           " е отворен от друга програма. Картата не е отворена: отворете я, след "
                                           "като другата програма затвори проекта."});
        EXPECT_EQ(doc.LineCount(), 0);
        EXPECT_EQ(doc.Otdels->Count(), 0);
        other.Say("done");
        EXPECT_EQ(other.Wait(), 0);
    }
    dialogs.asked.clear();
    tafile doc(nullptr);
    EXPECT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    EXPECT_TRUE(dialogs.asked.empty());
    // Held now by this program: another is told.
    test::tpeerprocess other({QM_DBF_PEER, "hold", dir.path.string()});
    EXPECT_EQ(other.ReadLine(), "refused");
}

// Nor is a map written into a project another program has open, under any name: the file
// there and the document's name stay as they were.
TEST_F(ProjectMap, NoMapIsWrittenIntoAProjectAnotherProgramHasOpen) {
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    const fs::path held = dir.path / "other";
    fs::create_directories(held);
    test::WriteBytes(held / "LS9001.A", "the other program's map\n");
    test::tpeerprocess other({QM_DBF_PEER, "hold", held.string()});
    ASSERT_EQ(other.ReadLine(), "held");
    for (const char* name : {"LS9001.A", "NEW.A"}) {
        SCOPED_TRACE(name);
        const Result<tmapfilereport> saved = SaveToFile(doc, (held / name).string());
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.status().code(), kDbfErrFolderHeld);
        EXPECT_NE(Win1251ToUtf8(saved.status().message()).find(" е отворен от друга програма. Картата не е записана"),
                  std::string::npos);
        EXPECT_EQ(doc.FileName, MapFile().string());
    }
    EXPECT_EQ(test::ReadBytes(held / "LS9001.A"), "the other program's map\n");
    EXPECT_FALSE(fs::exists(held / "NEW.A"));
    EXPECT_FALSE(fs::exists(held / "LS9001.BAK"));
    // Its own folder, which this program holds, takes the map.
    EXPECT_TRUE(SaveToFile(doc, MapFile().string()).ok());
}

TEST_F(ProjectMap, TheEnterpriseTablesBesideTheMapServeTheDocument) {
    // A map in UTM zone 35, so that the photo table's WGS84 positions convert without the
    // stored conversion records.
    const size_t at = original.find("COORDSYSTEM=3");
    ASSERT_NE(at, std::string::npos);
    original[at + 12] = '9';
    test::WriteBytes(MapFile(), original);
    int32_t photoId = 0;
    {
        tgs gs; // the project as the inventory forms left it
        gs.Open("LS", MapFile().string());
        tpodrec pod;
        gs.po->FindPod("101", Mik("а"), true, pod);
        pod.larea = 49.5;
        gs.po->PutPod("101", Mik("а"), true, pod);
        tpicrec photo;
        photo.Init(0, "a.jpg", "", "101", "1", 42.5, 27.0, 3);
        gs.PutPic(photo);
        photoId = photo.pic_id;
    }

    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    EXPECT_EQ(doc.Gs->code, "LS");
    ASSERT_NE(doc.Gs->po, nullptr);
    double hectares = 0;
    ASSERT_TRUE(doc.PodTable->ProjectArea("101", Mik("а"), hectares));
    EXPECT_EQ(hectares, 49.5);
    // Loading computes the areas without writing them.
    EXPECT_NEAR(doc.Otdels->At(0)->Pods->Area, 500000, 0.5);
    EXPECT_EQ(doc.Gs->po->GetArea("101", Mik("а")), 0);
    // The photo table's row became a photo point.
    tphoto* point = nullptr;
    EXPECT_TRUE(doc.FindPhoto(photoId, point));

    // Saving a changed map writes the areas; the file comes back byte for byte.
    doc.Saved = 0;
    const Result<tmapfilereport> saved = SaveToFile(doc, MapFile().string());
    ASSERT_TRUE(saved.ok()) << saved.status().message();
    EXPECT_EQ(test::ReadBytes(MapFile()), original);
    EXPECT_NEAR(doc.Gs->po->GetArea("101", Mik("а")), 500000, 1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectMap, TheListedCadastralMapsAreAttachedAndWrittenBack) {
    // The user's settings of an attached map survive a run in which the map was never read.
    fs::create_directories(dir.path / "cad");
    const std::string userIni = "[10450]\nkadplan=2\nregplan=1\n";
    { std::ofstream(dir.path / "cad" / "K10450.ini", std::ios::binary) << userIni; }
    {
        tafile closing(nullptr);
        ASSERT_TRUE(LoadFromFile(closing, MapFile().string(), nullptr, 0, 0, false, false));
    }
    EXPECT_EQ(test::ReadBytes(dir.path / "cad" / "K10450.ini"), userIni);

    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    ASSERT_NE(doc.CadFiles, nullptr);
    ASSERT_EQ(Attached(doc).Count(), 2);
    tafilec* shown = doc.FindCadFile(dir.Folder() + "cad/K10450.A");
    tafilec* hidden = doc.FindCadFile(dir.Folder() + "cad/K56784.A");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(shown->Visible);
    EXPECT_FALSE(hidden->Visible);
    EXPECT_EQ(shown->Forest, &doc);

    // A cadastral map that cannot be read is reported and leaves the forest map whole.
    const Result<tcadfilereport> read = shown->OpenByExt(shown->FileName, nullptr, 1);
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.status().message().empty());
    // Read on first use (inside a drawing): the failure waits in the document's list.
    const Status first = tafilecs::LoadOnFirstUse(*hidden);
    EXPECT_FALSE(first.ok());
    EXPECT_EQ(hidden->DrawErrors.Pending(), std::vector<std::string>{first.message()});
    EXPECT_TRUE(hidden->Loaded);
    EXPECT_EQ(doc.Otdels->Count(), 2);

    const fs::path copy = dir.path / "LS9002.A";
    ASSERT_TRUE(SaveToFile(doc, copy.string()).ok());
    EXPECT_EQ(test::ReadBytes(copy), original);
}

TEST_F(ProjectMap, TheRegisterAddsItsMapsAndDecidesTheirTerritoryAndVisibility) {
    MakeProjectTables(dir.Folder());
    tproject project;
    project.Init(0, "LS", 2008, "", "LS9001.A");
    ProjectsTable->PutProject("LS", "LS9001.A", project);
    for (const char* ekatte : {"10450", "99999"}) {
        tcadloc row;
        row.Init(project.projid, ekatte, std::string("cad\\K") + ekatte + ".A");
        row.visible = false;
        CadlocTable->PutCadloc(project.projid, ekatte, row);
    }

    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    ASSERT_EQ(Attached(doc).Count(), 3);
    tafilec* listed = doc.FindCadFile(dir.Folder() + "cad/K10450.A");
    ASSERT_NE(listed, nullptr);
    EXPECT_FALSE(listed->Visible); // the register's flag
    ASSERT_NE(listed->CurZeml, nullptr);
    tafilec* added = doc.FindCadFile(dir.Folder() + "cad/K99999.A");
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->CurZeml, nullptr);

    const fs::path copy = dir.path / "LS9002.A";
    ASSERT_TRUE(SaveToFile(doc, copy.string()).ok());
    const std::string written = test::ReadBytes(copy);
    for (const char* line : {"file0=cad\\K10450.A 0\r\n", "file1=cad\\K56784.A 0\r\n", "file2=cad\\K99999.A 0\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

// An engineer's round: edit, save, save again, save a copy elsewhere and back, merge a
// file and save; every file reopens as the document that wrote it.
TEST_F(ProjectMap, SavesOfAnEditedMapReopenAsTheDocumentAndKeepThePreviousFile) {
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    doc.Titles[0] = "edited";
    doc.Saved = 0;
    const auto reopened = [](const fs::path& file) {
        tafile again(nullptr);
        EXPECT_TRUE(LoadFromFile(again, file.string(), nullptr, 0, 0, false, false));
        return WriteForestMap(again);
    };
    ASSERT_TRUE(SaveToFile(doc, MapFile().string()).ok());
    const std::string first = test::ReadBytes(MapFile());
    EXPECT_EQ(test::ReadBytes(dir.path / "LS9001.BAK"), original);
    EXPECT_EQ(reopened(MapFile()), first);
    EXPECT_NEAR(doc.Gs->po->GetArea("101", Mik("а")), 500000, 1);

    ASSERT_TRUE(SaveToFile(doc, MapFile().string()).ok());
    EXPECT_EQ(test::ReadBytes(MapFile()), first);
    EXPECT_EQ(test::ReadBytes(dir.path / "LS9001.BAK"), first);

    fs::create_directories(dir.path / "copy");
    const fs::path copy = dir.path / "copy" / "LS9001.A";
    ASSERT_TRUE(SaveToFile(doc, copy.string()).ok());
    EXPECT_EQ(fs::path(doc.FileName), copy);
    EXPECT_EQ(test::ReadBytes(copy), first);
    EXPECT_FALSE(fs::exists(dir.path / "copy" / "LS9001.BAK"));
    doc.Titles[0] = "back";
    ASSERT_TRUE(SaveToFile(doc, MapFile().string()).ok());
    EXPECT_EQ(test::ReadBytes(copy), first);
    EXPECT_EQ(test::ReadBytes(dir.path / "LS9001.BAK"), first);
    const std::string back = test::ReadBytes(MapFile());
    EXPECT_EQ(reopened(MapFile()), back);

    // A file merged in and saved: the saved file holds both, the document is saved.
    const fs::path other = dir.path / "LS9002.A";
    test::WriteBytes(other, original);
    const int32_t pods = doc.PodCount();
    ASSERT_TRUE(AddFile(doc, other.string(), nullptr, doc.Origin.X, doc.Origin.Y));
    EXPECT_EQ(fs::path(doc.FileName), MapFile());
    EXPECT_EQ(doc.Gs->code, "LS");
    ASSERT_TRUE(SaveToFile(doc, MapFile().string()).ok());
    EXPECT_EQ(doc.Saved, 1);
    EXPECT_EQ(test::ReadBytes(dir.path / "LS9001.BAK"), back);
    const std::string merged = test::ReadBytes(MapFile());
    EXPECT_EQ(reopened(MapFile()), merged);
    tafile check(nullptr);
    ASSERT_TRUE(LoadFromFile(check, MapFile().string(), nullptr, 0, 0, false, false));
    EXPECT_EQ(check.PodCount(), 2 * pods);
    EXPECT_TRUE(reports.empty());
}

// A save whose new file cannot be made (its temporary name is too long for the folder)
// changes no file and leaves the document unsaved; the retry under another name writes
// the map and the areas the failed save did not.
TEST_F(ProjectMap, AFailedSaveChangesNothingAndTheRetryWritesTheAreas) {
    // A disk that is full: the new file cannot be written.
    const fs::path fullName = dir.path / "LS9002.A";
    const fs::path fullBackup = dir.path / "LS9002.BAK";
    test::WriteBytes(fullName, original);
    test::WriteBytes(fullBackup, "older");
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, fullName.string(), nullptr, 0, 0, false, false));
    doc.Titles[0] = "edited";
    doc.Saved = 0;
    const Result<tmapfilereport> failed = [&] {
        const test::tfilesizelimit full(100);
        return SaveToFile(doc, fullName.string());
    }();
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.status().message().empty());
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_EQ(fs::path(doc.FileName), fullName);
    EXPECT_EQ(test::ReadBytes(fullName), original);
    EXPECT_EQ(test::ReadBytes(fullBackup), "older");
    EXPECT_EQ(doc.Gs->po->GetArea("101", Mik("а")), 0);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find("~tmp"), std::string::npos) << entry.path();

    ASSERT_TRUE(SaveToFile(doc, MapFile().string()).ok());
    EXPECT_EQ(doc.Saved, 1);
    EXPECT_EQ(test::ReadBytes(dir.path / "LS9001.BAK"), original);
    EXPECT_NE(test::ReadBytes(MapFile()).find("edited"), std::string::npos);
    EXPECT_NEAR(doc.Gs->po->GetArea("101", Mik("а")), 500000, 1);
}

// A neighbour's map merged into an open map adds its elements; the open map stays the
// map of its own enterprise and coordinate system, so that its save neither renames the
// enterprise or the system of its coordinates in the file nor writes its areas into the
// neighbour's inventory.
TEST_F(ProjectMap, AMergedMapOfAnotherEnterpriseLeavesTheDocumentsEnterpriseAndCoordinateSystem) {
    std::string neighbour = original;
    const size_t at = neighbour.find("=LS\r\n");
    ASSERT_NE(at, std::string::npos);
    neighbour.replace(at + 1, 2, "XY");
    const size_t system = neighbour.find("COORDSYSTEM=3");
    ASSERT_NE(system, std::string::npos);
    neighbour[system + 12] = '9';
    const fs::path other = dir.path / "XY0001.A";
    test::WriteBytes(other, neighbour);
    {
        tafile plain(nullptr); // the neighbour's own tables
        ASSERT_TRUE(LoadFromFile(plain, other.string(), nullptr, 0, 0, false, false));
        ASSERT_EQ(plain.Gs->code, "XY");
    }

    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
    ASSERT_TRUE(AddFile(doc, other.string(), nullptr, doc.Origin.X, doc.Origin.Y));
    EXPECT_EQ(doc.Gs->code, "LS");
    EXPECT_EQ(doc.CoordSystem, 3);
    ASSERT_TRUE(SaveToFile(doc, MapFile().string()).ok());
    EXPECT_NE(test::ReadBytes(MapFile()).find("=LS\r\n"), std::string::npos);
    EXPECT_NE(test::ReadBytes(MapFile()).find("COORDSYSTEM=3\r\n"), std::string::npos);
    EXPECT_NEAR(doc.Gs->po->GetArea("101", Mik("а")), 1000000, 1);
    tgs neighbours;
    neighbours.Open("XY", other.string());
    EXPECT_EQ(neighbours.po->GetArea("101", Mik("а")), 0);
}

TEST_F(ProjectMap, CutOutSubCompartmentsAreListedInTheirEnclosingOneWhileACadastralFillIsActive) {
    tafile plain(nullptr);
    ASSERT_TRUE(LoadFromFile(plain, MapFile().string(), nullptr, 0, 0, false, false));
    tcontour* enclosing = plain.Otdels->At(1)->Pods; // 102/а
    ASSERT_NE(enclosing->InnerContours, nullptr);
    EXPECT_EQ(enclosing->InnerContours->Count(), 0);

    InitCadMaps();
    CadMaps().Item(0)->Active = 1;
    tafile filled(nullptr);
    const bool loaded = LoadFromFile(filled, MapFile().string(), nullptr, 0, 0, false, false);
    CadMaps().FreeAll();
    ASSERT_TRUE(loaded);
    enclosing = filled.Otdels->At(1)->Pods;
    ASSERT_NE(enclosing->InnerContours, nullptr);
    ASSERT_EQ(enclosing->InnerContours->Count(), 1);
    EXPECT_EQ(static_cast<tcontour*>(enclosing->InnerContours->At(0))->Name, Mik("б"));
}

} // namespace
} // namespace qm
