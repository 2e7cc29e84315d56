// Saving a forest map safely: the backup of the previous map, what a save cut short left
// behind, full disks, symbolic links, read-only files and missing folders.
#include "core/codepage.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/mapio/forestmap/forestmapfixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/smalldisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::FixturePath;
using test::ForestMapTest;
using test::ReadBytes;
using test::ReadFixture;
using test::WriteBytes;

TEST_F(ForestMapTest, SaveKeepsTheBackupAndNamesTheDocument) {
    tafile doc(nullptr);
    ASSERT_TRUE(Read(doc, ReadFixture("forestmap/golden560.A")).ok());
    const fs::path file = folder_ / "LS0002.A";
    doc.Saved = 0;
    Result<tmapfilereport> saved = SaveToFile(doc, file.string());
    ASSERT_TRUE(saved.ok()) << saved.status().message();
    EXPECT_FALSE(fs::exists(folder_ / "LS0002.BAK"));
    EXPECT_EQ(doc.Saved, 1);
    EXPECT_EQ(fs::path(doc.FileName), fs::absolute(file));
    const std::string first = ReadBytes(file);

    doc.Titles[0] = "second";
    ASSERT_TRUE(SaveToFile(doc, file.string()).ok());
    EXPECT_EQ(ReadBytes(folder_ / "LS0002.BAK"), first);
    EXPECT_NE(ReadBytes(file), first);

    tafile loaded(nullptr);
    EXPECT_TRUE(LoadFromFile(loaded, file.string(), nullptr, 0, 0, false, false));
    EXPECT_EQ(loaded.Titles[0], "second");
    EXPECT_FALSE(LoadFromFile(loaded, (folder_ / "missing.A").string(), nullptr, 0, 0, false, false));
}

// A save killed before its rename left its temporary (up to the map's size) beside the
// map, and one of the previous file kept for the backup: the next save removes both, and
// never a temporary of another map.
TEST_F(ForestMapTest, SaveRemovesTheTemporariesThatAnEarlierSaveLeftBehind) {
    tafile doc(nullptr);
    ASSERT_TRUE(Read(doc, ReadFixture("forestmap/golden560.A")).ok());
    const fs::path file = folder_ / "LS0002.A";
    ASSERT_TRUE(SaveToFile(doc, file.string()).ok());
    const std::vector<std::string> stale = {"LS0002.A~tmpk3Xq9Z", "LS0002.BAK~tmpk3Xq9Z"};
    const std::vector<std::string> others = {"LS0003.A~tmpk3Xq9Z", "LS0002.A~tmpk3Xq9Z.A", "LS0002.A.old"};
    for (const std::vector<std::string>* names : {&stale, &others})
        for (const std::string& name : *names)
            std::ofstream(folder_ / name, std::ios::binary) << ReadBytes(file).substr(0, 500);

    doc.Titles[0] = "second";
    const Result<tmapfilereport> saved = SaveToFile(doc, file.string());
    ASSERT_TRUE(saved.ok()) << saved.status().message();
    EXPECT_TRUE(saved.value().Warnings.empty());
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LS0002.A", "LS0002.A.old", "LS0002.A~tmpk3Xq9Z.A", "LS0002.BAK",
                                               "LS0003.A~tmpk3Xq9Z"}));
}

// What saves cut short left of the previous map under temporaries of the backup, as the next
// open finds it: one that is not the map (the map was replaced before the kill) becomes the
// backup, the latest of several; one that is the map itself or a copy of it goes and the
// backup before stays; nothing is touched while the map is missing.
TEST_F(ForestMapTest, TheOpenMakesTheBackupOfWhatASaveCutShortKept) {
    const std::string map = ReadFixture("forestmap/golden560.A");
    struct ttemp {
        const char* name;
        const char* holds; // "link": a hard link to the map, "map": its bytes, else these bytes
        int age;           // hours before now of its last write
    };
    struct tcase {
        const char* name;
        bool mapThere;
        std::vector<ttemp> temps;
        const char* backup;               // what "LS0004.BAK" holds afterwards
        std::vector<std::string> staying; // the temporaries left
    };
    const tcase cases[] = {
        {"killed between the renames", true, {{"LS0004.BAK~tmpAAAAAA", "previous", 1}}, "previous", {}},
        {"killed before the map was replaced", true, {{"LS0004.BAK~tmpAAAAAA", "link", 1}}, "older", {}},
        {"a copy killed before", true, {{"LS0004.BAK~tmpAAAAAA", "map", 1}}, "older", {}},
        {"two saves killed between",
         true,
         {{"LS0004.BAK~tmpAAAAAA", "earlier", 3}, {"LS0004.BAK~tmpBBBBBB", "previous", 2}},
         "previous",
         {}},
        {"no map", false, {{"LS0004.BAK~tmpAAAAAA", "previous", 1}}, "older", {"LS0004.BAK~tmpAAAAAA"}},
    };
    const fs::path file = folder_ / "LS0004.A";
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (c.mapThere) WriteBytes(file, map);
        WriteBytes(folder_ / "LS0004.BAK", "older");
        for (const ttemp& t : c.temps) {
            const fs::path temp = folder_ / t.name;
            if (std::string(t.holds) == "link") {
                fs::create_hard_link(file, temp);
                continue;
            }
            WriteBytes(temp, std::string(t.holds) == "map" ? map : t.holds);
            fs::last_write_time(temp, fs::file_time_type::clock::now() - std::chrono::hours(t.age));
        }
        tafile doc(nullptr);
        EXPECT_EQ(LoadFromFile(doc, file.string(), nullptr, 0, 0, false, false), c.mapThere);
        EXPECT_EQ(ReadBytes(folder_ / "LS0004.BAK"), c.backup);
        std::vector<std::string> temps;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().find("~tmp") != std::string::npos)
                temps.push_back(entry.path().filename().string());
        EXPECT_EQ(temps, c.staying);
        if (c.mapThere) {
            EXPECT_EQ(ReadBytes(file), map);
        }
    }
}

// A save that fails on a full disk, after one was killed between its renames: the previous
// map the killed save kept under a temporary of the backup is not lost with the failed save's
// own backup, but becomes the backup; the same save once the disk has room keeps the map it
// replaces as the backup.
TEST_F(ForestMapTest, AFailedSaveKeepsThePreviousMapThatAKilledSaveLeft) {
    const fs::path disk = folder_ / "disk", file = disk / "LS0005.A";
    const std::optional<std::string> answer = test::OnSmallDisk(disk, 256, [&] {
        tafile doc(nullptr);
        WriteBytes(file, ReadFixture("forestmap/golden560.A"));
        if (!LoadFromFile(doc, file.string(), nullptr, 0, 0, false, false)) return std::string("not read");
        const std::string current = ReadBytes(file);
        WriteBytes(disk / "LS0005.BAK", "older");
        WriteBytes(disk / "LS0005.BAK~tmpk3Xq9Z", "previous");
        // The disk filled to its last byte.
        {
            const int fd = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::string block(4096, 'x');
            for (size_t size = block.size(); size > 0; size /= 2)
                while (::write(fd, block.data(), size) == ssize_t(size))
                    ;
            ::close(fd);
        }
        std::string text;
        // The new map needs more room than the older backup gives back.
        for (int i = 0; i < 300; ++i) {
            tline* line = nullptr;
            NewTwoPointLine(line, doc.Points.get(), 2, float(i), 0, float(i), 100);
            doc.InsertLine(line, 2);
        }
        doc.Saved = 0;
        text += SaveToFile(doc, file.string()).ok() ? "saved;" : "refused;";
        text += (ReadBytes(file) == current ? "map kept;" : "map changed;");
        text += "backup " + ReadBytes(disk / "LS0005.BAK") + ";";
        fs::remove(disk / "filler");
        text += SaveToFile(doc, file.string()).ok() ? "saved;" : "refused;";
        text += (ReadBytes(disk / "LS0005.BAK") == current ? "backup is the map before;" : "backup other;");
        for (const fs::directory_entry& entry : fs::directory_iterator(disk))
            if (entry.path().filename().string().find("~tmp") != std::string::npos)
                text += "left " + entry.path().filename().string() + ";";
        return text;
    });
    if (!answer) GTEST_SKIP() << "no right to mount a small disk";
    EXPECT_EQ(*answer, "refused;map kept;backup previous;saved;backup is the map before;");
}

// A map opened through a symbolic link is saved into the file the link names; the
// ".BAK" is made beside the name that was opened and holds the previous contents.
TEST_F(ForestMapTest, SaveThroughASymbolicLinkKeepsTheLinkAndUpdatesItsTarget) {
    fs::create_directories(folder_ / "maps");
    const fs::path real = folder_ / "maps" / "LS0007.A", link = folder_ / "LS0007.A";
    fs::copy_file(FixturePath("forestmap/golden560.A"), real);
    fs::create_symlink(real, link);
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, link.string(), nullptr, 0, 0, false, false));
    doc.Titles[0] = "changed";
    ASSERT_TRUE(SaveToFile(doc, link.string()).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadBytes(real), ReadFixture("forestmap/golden560.A"));
    EXPECT_FALSE(fs::is_symlink(folder_ / "LS0007.BAK"));
    EXPECT_EQ(ReadBytes(folder_ / "LS0007.BAK"), ReadFixture("forestmap/golden560.A"));
    EXPECT_FALSE(fs::exists(folder_ / "maps" / "LS0007.BAK"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "maps"), {}), 1);
}

TEST_F(ForestMapTest, FailedSaveReportsAndKeepsTheOldFileAndTheUnsavedState) {
    tafile doc(nullptr);
    ASSERT_TRUE(Read(doc, ReadFixture("forestmap/golden560.A")).ok());
    // The target is a folder: the new file cannot be renamed over it.
    const fs::path file = folder_ / "LS0003.A";
    fs::create_directories(file);
    WriteBytes(file / "inside", "old");
    doc.Saved = 0;
    const std::string name = doc.FileName;
    const Result<tmapfilereport> result = SaveToFile(doc, file.string());
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.status().message().empty());
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_EQ(doc.FileName, name);
    EXPECT_EQ(ReadBytes(file / "inside"), "old");
    for (const auto& entry : fs::directory_iterator(folder_)) // no temporary file left behind
        EXPECT_EQ(entry.path().filename(), "LS0003.A");
}

// A map file made read-only is the user's wish that it stays as it is: saving over it is
// refused, as the rename of a new file would replace it silently.
TEST_F(ForestMapTest, SaveOverAReadOnlyFileIsRefused) {
    const fs::path file = folder_ / "LS0006.A";
    fs::copy_file(FixturePath("forestmap/golden560.A"), file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    tafile doc(nullptr);
    ASSERT_TRUE(LoadFromFile(doc, file.string(), nullptr, 0, 0, false, false));
    doc.Titles[0] = "changed";
    doc.Saved = 0;
    const Result<tmapfilereport> result = SaveToFile(doc, file.string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.status().message().find(W1251("само за четене")), std::string::npos);
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_EQ(ReadBytes(file), ReadFixture("forestmap/golden560.A"));
    EXPECT_FALSE(fs::exists(folder_ / "LS0006.BAK"));
}

TEST_F(ForestMapTest, FailedSaveIntoAMissingFolderKeepsTheDocumentUnsaved) {
    tafile doc(nullptr);
    doc.Saved = 0;
    const Result<tmapfilereport> result = SaveToFile(doc, (folder_ / "Карти" / "Няма" / "X.A").string());
    EXPECT_FALSE(result.ok());
    // The message is Windows-1251 throughout, the reason with the path included.
    EXPECT_EQ(result.status().message().find("Карти"), std::string::npos);
    EXPECT_NE(result.status().message().find(W1251("Карти/Няма/X.A: ")), std::string::npos);
    EXPECT_NE(result.status().message().rfind(W1251("Карти/Няма/X.A")),
              result.status().message().find(W1251("Карти/Няма/X.A")));
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_EQ(doc.FileName, "noname");
}

} // namespace
} // namespace qm
