// A save of a cadastral map killed midway (SIGKILL in a child process, at each flush and
// write of the save and at a write past a file size limit in the middle of the new file):
// the map left on the disk is the previous file or the new one, whole, and the temporaries
// the save left beside it ("K44149.A~tmp…", "K44149.BAK~tmp…") are gone once the map is
// opened again, without a word; a temporary of another map stays. The ".BAK" is then the map
// before the save when the new one is in place (also when the save died between putting the
// new map in place and renaming the previous one to the backup), and the backup before
// otherwise; opening the map a second time, or saving it once more, loses none of it.
#include "tests/mapio/cadmap/cadmapfixture.h"
#include "tests/support/killedchild.h"
#include "tests/support/writekill.h"

#include <algorithm>
#include <fstream>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class CadMapSaveKilled : public CadMapWorld {
protected:
    void SetUp() override {
        CadMapWorld::SetUp();
        auto doc = NewDoc();
        BuildFixtureMap(*doc);
        original = WriteCadMap(*doc);
    }
    fs::path MapFile() const { return dir.path / "K44149.A"; }
    fs::path Backup() const { return dir.path / "K44149.BAK"; }
    // In a child: the map opened, a header text changed and saved; the save killed at its
    // n-th write or flush, or at a write that takes a file past `bytes`; none of either only
    // counts the events, into "events.txt".
    int KilledSave(int64_t event, rlim_t bytes) {
        const fs::path counted = dir.path / "events.txt";
        return KilledChild([&] {
            auto doc = NewDoc();
            if (!doc->OpenByExt(MapFile().string(), nullptr, 1).ok()) return false;
            doc->HeaderTexts[1] = "saved again";
            doc->Saved = 0;
            if (bytes) DieAtFileSize(bytes);
            ArmWriteKill(event);
            const bool saved = doc->SaveToFile(MapFile().string()).ok();
            DisarmWriteKill();
            std::ofstream(counted) << WriteEvents();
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
    std::string original;
};

TEST_F(CadMapSaveKilled, TheNextOpenRemovesWhatTheSaveLeftAndKeepsThePreviousMapAsTheBackup) {
    // Another map's temporary is none of this map's.
    const std::string stranger = "K44150.BAK~tmpk3Xq9Z";
    const auto prepare = [&] {
        WriteBytes(MapFile(), original);
        WriteBytes(Backup(), "the backup before");
        WriteBytes(dir.path / stranger, "the previous of another map");
    };
    // A whole save: how many events it counts, and the file it writes. The first save fills
    // the territory's table with the parcels' areas, which every later one finds there.
    int64_t events = 0;
    for (int run = 0; run < 2; ++run) {
        prepare();
        ASSERT_TRUE(WIFEXITED(KilledSave(0, 0)));
        std::ifstream(dir.path / "events.txt") >> events;
    }
    ASSERT_GE(events, 2);
    const std::string saved = ReadBytes(MapFile());
    ASSERT_NE(saved, original);
    ASSERT_EQ(ReadBytes(Backup()), original);
    ASSERT_EQ(Temporaries(), std::vector<std::string>{stranger});

    struct tpoint {
        std::string name;
        int64_t event;
        rlim_t bytes;
    };
    std::vector<tpoint> points = {{"a write of its first byte", 0, 1},
                                  {"a write half way", 0, rlim_t(saved.size() / 2)}};
    for (int64_t n = 1; n <= events; ++n)
        points.push_back({"event " + std::to_string(n) + " of " + std::to_string(events), n, 0});
    // A file's bytes by what they are, for the messages.
    const auto what = [&](const fs::path& file) {
        const std::string bytes = ReadBytes(file);
        return bytes == original ? "the map before" : bytes == saved ? "the saved map" : bytes;
    };
    bool betweenRenames = false;
    for (const tpoint& point : points) {
        SCOPED_TRACE(point.name);
        prepare();
        const int status = KilledSave(point.event, point.bytes);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        const std::string left = ReadBytes(MapFile());
        ASSERT_TRUE(left == original || left == saved) << "the map on the disk is neither file whole";
        // The map before the save is still on the disk: as the map, the backup or the
        // backup's temporary.
        std::vector<std::string> kept;
        for (const std::string& name : Temporaries())
            if (name.starts_with("K44149.BAK~tmp")) kept.push_back(ReadBytes(dir.path / name));
        const bool asTemporary = std::find(kept.begin(), kept.end(), original) != kept.end();
        EXPECT_TRUE(left == original || ReadBytes(Backup()) == original || asTemporary);
        betweenRenames = betweenRenames || (left == saved && asTemporary);

        const std::string backup = left == saved ? "the map before" : "the backup before";
        for (const char* open : {"the first open", "the second open"}) {
            SCOPED_TRACE(open);
            dialogs.asked.clear();
            auto doc = NewDoc();
            ASSERT_TRUE(doc->OpenByExt(MapFile().string(), nullptr, 1).ok());
            EXPECT_TRUE(dialogs.asked.empty());
            EXPECT_EQ(Temporaries(), std::vector<std::string>{stranger});
            EXPECT_TRUE(ReadBytes(MapFile()) == left) << what(MapFile());
            EXPECT_EQ(what(Backup()), backup);
            EXPECT_EQ(doc->HeaderTexts[1] == "saved again", left == saved);
        }
        // The next save keeps the map it replaces.
        auto doc = NewDoc();
        ASSERT_TRUE(doc->OpenByExt(MapFile().string(), nullptr, 1).ok());
        doc->Saved = 0;
        ASSERT_TRUE(doc->SaveToFile(MapFile().string()).ok());
        EXPECT_TRUE(ReadBytes(Backup()) == left) << what(Backup());
        EXPECT_EQ(Temporaries(), std::vector<std::string>{stranger});
    }
    // One of the kills came between the two renames.
    EXPECT_TRUE(betweenRenames);
}

} // namespace
} // namespace qm::test
