// The settings file a new program folder gets: it opens the demo map, named where the
// folder lies; a user's own settings file, or a folder without the demo, is left alone.
#include "app/firststart.h"
#include "core/codepage.h"
#include "core/inifile.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(FirstStart, SettingsFileOpensTheDemoWhereverTheFolderLies) {
    struct tcase {
        const char* name;
        bool demo;         // the seed brought the demo map
        const char* found; // a settings file already there, or null
        bool written;
    };
    const tcase cases[] = {
        {"new folder with the demo", true, nullptr, true},
        {"the user's settings", true, "[SYSTEM]\r\nLoadLastFile=0\r\n", false},
        {"an empty settings file", true, "", false},
        {"no demo", false, nullptr, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // A folder name with Cyrillic and a capital: the path must come back as it is.
        const fs::path program = dir.path / "Програма";
        fs::create_directories(program / "data" / "demo");
        if (c.demo) std::ofstream(program / DemoMapFile) << "map";
        if (c.found) std::ofstream(program / "quillmarsh.ini", std::ios::binary) << c.found;

        ASSERT_TRUE(SeedSettingsFile(program).ok());
        if (!c.written) {
            EXPECT_EQ(fs::exists(program / "quillmarsh.ini"), c.found != nullptr);
            if (c.found) {
                EXPECT_EQ(test::ReadBytes(program / "quillmarsh.ini"), c.found);
            }
            continue;
        }
        Status error;
        const MemIniFile ini = MemIniFile::Open((program / "quillmarsh.ini").string(), &error);
        ASSERT_TRUE(error.ok());
        EXPECT_TRUE(ini.ReadBool("SYSTEM", "Loadlastfile", false));
        const std::string named = Win1251ToUtf8(ini.ReadString("Lastfiles", "1", ""));
        EXPECT_EQ(named, (program / "data" / "demo" / "MT2025.A").generic_string());
        EXPECT_TRUE(fs::exists(named));
    }
}

TEST(FirstStart, AnUnwritableFolderIsReported) {
    test::TempDir dir;
    fs::create_directories(dir.path / "data" / "demo");
    std::ofstream(dir.path / DemoMapFile) << "map";
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::remove);
    test::AsOrdinaryUser(dir.path, [&] {
        const Status written = SeedSettingsFile(dir.path);
        EXPECT_FALSE(written.ok());
        EXPECT_FALSE(written.message().empty());
    });
    EXPECT_FALSE(fs::exists(dir.path / "quillmarsh.ini"));
}

} // namespace
} // namespace qm
