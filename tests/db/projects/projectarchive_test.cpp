#include "db/forest/gs.h"
#include "db/projects/projectarchive.h"

#include "platform/archive/ziparchive.h"

#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace qm;
using qm::test::ProjectFixture;
using qm::test::ReadBytes;
using qm::test::WriteBytes;

namespace {

class ProjectArchive : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        WriteBytes(dir.path / "les.a", "map");
        WriteBytes(dir.path / "les.ini", "[bitmaps]\n");
        WriteBytes(dir.path / "notes.txt", "not a project file");
        tgs gs;
        gs.Open("AB", MapPath()); // the nine tables
        SetSaveDialogHook([this](const tsavedialog& d) {
            asked.push_back(d);
            return answer;
        });
    }
    void TearDown() override {
        SetSaveDialogHook(nullptr);
        ProjectFixture::TearDown();
    }

    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    std::vector<tsavedialog> asked;
    std::string answer;
};

TEST_F(ProjectArchive, BackupHoldsTheMapItsSettingsAndTheSevenTables) {
    std::filesystem::create_directory(dir.path / "backup");
    answer = (dir.path / "backup" / "les-05-03-2024.zip").string();
    WriteBytes(answer, "an older backup");
    dialogs.answers = {mrYes};
    ASSERT_TRUE(ArchiveProjectZip(MapPath(), "AB", false));

    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text), "Сигурни ли сте, че искате да извършите операцията  ?");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fileName, "les-05-03-2024.zip");
    EXPECT_EQ(asked[0].initialFolder, dir.Folder());
    EXPECT_EQ(asked[0].filter, "WinZip|*.zip");

    const std::vector<std::string> expected = {"les.A",    "les.INI",  "ABo.DBF",  "ABpo.DBF", "ABtu.DBF",
                                               "ABco.DBF", "ABdv.DBF", "ABze.DBF", "ABsl.DBF"};
    EXPECT_EQ(ZipEntryNames(answer), expected); // index files are kept in memory: none to store
    EXPECT_EQ(ZipEntryBytes(answer, "les.A"), "map");

    // The work folder keeps only the archive; nothing else is left beside the chosen file.
    const auto work = dir.path / "05-03-2024";
    ASSERT_TRUE(std::filesystem::is_directory(work));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 1);
    EXPECT_TRUE(std::filesystem::exists(work / "les-05-03-2024~.zip"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "backup"), {}), 1);
}

// A copy cut short left its temporary beside the chosen file: the next backup to that file
// removes it, and never the temporary of another file.
TEST_F(ProjectArchive, BackupRemovesTheTemporaryThatAnEarlierOneLeftBehind) {
    std::filesystem::create_directory(dir.path / "backup");
    for (const char* name : {"les.zip~tmpk3Xq9Z", "old.zip~tmpk3Xq9Z"})
        WriteBytes(dir.path / "backup" / name, "PK");
    answer = (dir.path / "backup" / "les.zip").string();
    ASSERT_TRUE(ArchiveProjectZip(MapPath(), "AB", true));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "backup"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"les.zip", "old.zip~tmpk3Xq9Z"}));
}

TEST_F(ProjectArchive, WorkFolderOfTheUserKeepsItsOwnFiles) {
    // A folder named by the day exists already and holds files the backup did not put there.
    const auto work = dir.path / "05-03-2024";
    std::filesystem::create_directory(work);
    WriteBytes(work / "IMG_0001.JPG", "photo");
    WriteBytes(work / "notes.txt", "field notes");
    answer = (dir.path / "copy.zip").string();
    ASSERT_TRUE(ArchiveProjectZip(MapPath(), "AB", true));

    EXPECT_EQ(ReadBytes(work / "IMG_0001.JPG"), "photo");
    EXPECT_EQ(ReadBytes(work / "notes.txt"), "field notes");
    EXPECT_TRUE(std::filesystem::exists(work / "les-05-03-2024~.zip"));
    // The copies of the project's files are gone again.
    EXPECT_FALSE(std::filesystem::exists(work / "les.a"));
    EXPECT_FALSE(std::filesystem::exists(work / "ABo.DBF"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), {}), 3);
}

// The folder of the day holds project files of the user's (a copy of the project made in the
// morning, a table of his own): the backup neither replaces nor deletes them. Where it would
// write a file of that name it works in the next free folder of the day.
TEST_F(ProjectArchive, ProjectFilesTheUserKeepsInTheFolderOfTheDayStay) {
    struct tcase {
        const char* what;
        std::vector<std::string> files; // in the folder of the day, before the backup
        const char* work;               // where the backup leaves its archive
    };
    const tcase cases[] = {
        {"names the backup does not copy", {"survey.dbf", "desktop.ini"}, "05-03-2024"},
        {"a copy of the project", {"les.a", "ABpo.DBF", "les.ini"}, "05-03-2024-2"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto day = dir.path / "05-03-2024";
        std::filesystem::remove_all(day);
        std::filesystem::remove_all(dir.path / "05-03-2024-2");
        std::filesystem::create_directory(day);
        for (const std::string& name : c.files)
            WriteBytes(day / name, "the user's " + name);
        answer = (dir.path / "copy.zip").string();
        ASSERT_TRUE(ArchiveProjectZip(MapPath(), "AB", true));

        for (const std::string& name : c.files)
            EXPECT_EQ(ReadBytes(day / name), "the user's " + name);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(day), {}),
                  static_cast<std::ptrdiff_t>(c.files.size() + (day.filename() == c.work ? 1 : 0)));
        const auto work = dir.path / c.work;
        EXPECT_TRUE(std::filesystem::exists(work / "les-05-03-2024~.zip"));
        EXPECT_EQ(ZipEntryBytes(answer, "les.A"), "map"); // the project as it is
    }
}

TEST_F(ProjectArchive, NoAnswerNoArchive) {
    struct Case {
        int32_t confirm;
        std::string chosen;
    };
    const Case cases[] = {{mrNo, "x.zip"}, {mrYes, ""}, {mrYes, "   "}};
    for (const Case& c : cases) {
        dialogs.answers = {c.confirm};
        answer = c.chosen.empty() || c.chosen[0] == ' ' ? c.chosen : (dir.path / c.chosen).string();
        EXPECT_FALSE(ArchiveProjectZip(MapPath(), "AB", false));
    }
    EXPECT_EQ(asked.size(), 2u); // No stops before the dialog
    EXPECT_FALSE(std::filesystem::exists(dir.path / "x.zip"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "05-03-2024"));
}

TEST_F(ProjectArchive, FailedReplaceIsReportedAndTheTargetStays) {
    // The chosen name is a folder with something in it: the copy cannot replace it.
    const auto target = dir.path / "out.zip";
    std::filesystem::create_directories(target / "keep");
    answer = target.string();
    EXPECT_FALSE(ArchiveProjectZip(MapPath(), "AB", true));
    EXPECT_TRUE(dialogs.asked.size() == 1 && dialogs.asked[0].type == mtError);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("Архивът не може да бъде записан като"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(target / "keep"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "les-05-03-2024~.zip"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_FALSE(IsTempFileOf(entry.path().filename().string(), "out.zip")) << entry.path();

    // A name without extension gets ".zip".
    dialogs.asked.clear();
    answer = (dir.path / "plain").string();
    EXPECT_TRUE(ArchiveProjectZip(MapPath(), "AB", true));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "plain.zip"));
    EXPECT_TRUE(dialogs.asked.empty());
}

} // namespace
