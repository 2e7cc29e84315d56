// A save of a forest map killed midway (SIGKILL in a child process, at each flush of the
// save and at a write past a file size limit in the middle of the new file): the map left
// on the disk is the previous file or the new one, whole, and the temporaries the save left
// beside it ("LS9001.A~tmp…", "LS9001.BAK~tmp…") are gone once the map is opened again,
// without a word; a temporary of another map stays. The ".BAK" is then the map before the
// save when the new one is in place (also when the save died between putting the new map in
// place and renaming the previous one to the backup), and the backup before otherwise;
// opening the map a second time changes none of it. The same holds where the previous file
// is copied rather than linked (a map that is a symbolic link to another file system).
#include "db/projects/projects.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/killedchild.h"
#include "tests/support/messages.h"
#include "tests/support/writekill.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

class MapSaveKilled : public test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        original = test::ReadFixture("forestmap/real560.A");
        test::WriteBytes(MapFile(), original);
    }
    void TearDown() override {
        FreeProjectTables();
        ResetNomenclature();
        ProjectFixture::TearDown();
    }
    fs::path MapFile() const { return dir.path / "LS9001.A"; }
    fs::path Backup() const { return dir.path / "LS9001.BAK"; }
    // In a child: the map opened, its first title changed and saved; the save killed at
    // its n-th flush, or at a write that takes a file past `bytes`; none of either only
    // counts the flushes, into "flushes.txt".
    int KilledSave(int64_t flush, rlim_t bytes) {
        const fs::path counted = dir.path / "flushes.txt";
        return test::KilledChild([&] {
            tafile doc(nullptr);
            if (!LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false)) return false;
            doc.Titles[0] = "saved again";
            if (bytes) test::DieAtFileSize(bytes);
            test::ArmWriteKill(flush);
            const bool saved = SaveToFile(doc, MapFile().string()).ok();
            test::DisarmWriteKill();
            std::ofstream(counted) << test::WriteEvents();
            return saved;
        });
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
            if (entry.path().filename().string().find("~tmp") != std::string::npos)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The save killed at each of its flushes and at a write of its first byte and half way
    // through the new map; after each the map is opened twice.
    void KillAtEveryPoint() {
        // A whole save: how many flushes it makes, and the file it writes.
        ASSERT_TRUE(WIFEXITED(KilledSave(0, 0)));
        int64_t flushes = 0;
        std::ifstream(dir.path / "flushes.txt") >> flushes;
        ASSERT_GE(flushes, 2);
        const std::string saved = test::ReadBytes(MapFile());
        ASSERT_NE(saved, original);
        ASSERT_EQ(test::ReadBytes(Backup()), original);
        ASSERT_TRUE(Temporaries().empty());

        struct tpoint {
            std::string name;
            int64_t flush;
            rlim_t bytes;
        };
        std::vector<tpoint> points = {{"a write of its first byte", 0, 1},
                                      {"a write half way", 0, rlim_t(saved.size() / 2)}};
        for (int64_t n = 1; n <= flushes; ++n)
            points.push_back({"flush " + std::to_string(n) + " of " + std::to_string(flushes), n, 0});
        // Another map's temporary is none of this map's.
        const std::string stranger = "LS9002.A~tmpk3Xq9Z";
        bool betweenRenames = false;
        for (const tpoint& point : points) {
            SCOPED_TRACE(point.name);
            test::WriteBytes(MapFile(), original);
            test::WriteBytes(Backup(), "the backup before");
            test::WriteBytes(dir.path / stranger, "half of another map");
            const int status = KilledSave(point.flush, point.bytes);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            const std::string left = test::ReadBytes(MapFile());
            ASSERT_TRUE(left == original || left == saved) << "the map on the disk is neither file whole";
            // The map before the save is still on the disk: as the map, the backup or the
            // backup's temporary.
            std::vector<std::string> kept;
            for (const std::string& name : Temporaries())
                if (name.starts_with("LS9001.BAK~tmp")) kept.push_back(test::ReadBytes(dir.path / name));
            const bool asTemporary = std::find(kept.begin(), kept.end(), original) != kept.end();
            EXPECT_TRUE(left == original || test::ReadBytes(Backup()) == original || asTemporary);
            betweenRenames = betweenRenames || (left == saved && asTemporary);

            const std::string backup = left == saved ? original : "the backup before";
            for (const char* open : {"the first open", "the second open"}) {
                SCOPED_TRACE(open);
                ScriptedDialogs dialogs;
                const DialogsScope shown(dialogs);
                tafile doc(nullptr);
                ASSERT_TRUE(LoadFromFile(doc, MapFile().string(), nullptr, 0, 0, false, false));
                EXPECT_TRUE(dialogs.asked.empty()) << ::testing::PrintToString(test::DialogTexts(dialogs));
                EXPECT_EQ(Temporaries(), std::vector<std::string>{stranger});
                EXPECT_EQ(test::ReadBytes(MapFile()), left);
                EXPECT_EQ(test::ReadBytes(Backup()), backup);
                EXPECT_EQ(doc.Titles[0] == "saved again", left == saved);
                FreeProjectTables();
            }
        }
        // One of the kills came between the two renames.
        EXPECT_TRUE(betweenRenames);
    }
    std::string original;
};

TEST_F(MapSaveKilled, TheNextOpenRemovesWhatTheSaveLeftAndKeepsThePreviousMapAsTheBackup) {
    KillAtEveryPoint();
}

// The map a symbolic link to a file on another file system: the previous file cannot be
// linked beside the backup and is copied there.
TEST_F(MapSaveKilled, APreviousMapCopiedForTheBackupIsAlsoKeptWhole) {
    const fs::path other = "/dev/shm";
    struct stat here {
    }, there{};
    if (::stat(dir.path.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at " << other;
    const fs::path target = other / dir.path.filename() / "LS9001.A";
    fs::create_directories(target.parent_path());
    test::WriteBytes(target, original);
    fs::remove(MapFile());
    fs::create_symlink(target, MapFile());
    KillAtEveryPoint();
    EXPECT_TRUE(fs::is_symlink(MapFile()));
    std::error_code ec;
    fs::remove_all(target.parent_path(), ec);
}

} // namespace
} // namespace qm
