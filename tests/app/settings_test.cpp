// The settings file of the program: defaults of a first start, a round trip of every key
// the shell keeps, a damaged or unreadable file, the recent files and the window position.
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/enginereset.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

// Checks how the program's settings travel between global state and an ini file. The engine,
// nomenclature and shell settings are shared globals, so the fixture resets them around each test
// and points the program and data folders at a temporary directory. ReadSettings and SaveSettings
// move those globals to and from the file, while a tsettingsio carries what is not global: the
// recent files, the window count, the window place and the screen size. The last two tests need no
// fixture, because the recent list and the window place text are worked out from their arguments
// alone.
class SettingsTest : public ::testing::Test {
protected:
    // Only data/ is made here; anything else found below it later was created by the code under
    // test.
    void SetUp() override {
        ResetNomenclature();
        ResetShell();
        Engine().ProgramFolder = dir.path.string() + "/";
        Engine().DataFolder = dir.path.string() + "/data/";
        std::filesystem::create_directories(dir.path / "data");
    }
    void TearDown() override {
        ResetShell();
        ResetNomenclature();
    }
    std::string File() const { return (dir.path / "quillmarsh.ini").string(); }

    // Members are destroyed in reverse order, so the temporary folder goes first and the engine
    // reset last.
    test::EngineReset reset;
    test::TempDir dir;
};

// A file that is absent is not an error: the read succeeds and the defaults stand.
TEST_F(SettingsTest, AMissingFileGivesTheFirstStartValues) {
    tsettingsio io;
    trecentfiles recent;
    io.Recent = &recent;
    ASSERT_TRUE(ReadSettings(File(), true, io).ok());
    EXPECT_EQ(Engine().CurrentScale, 10000);
    EXPECT_EQ(Nom().MaxUndo, 1000);
    EXPECT_FLOAT_EQ(Nom().Dopusk, 5.0f);
    // Sixteen bits with only bit 1 clear.
    EXPECT_EQ(Shell().Ramki, 0xFFFD);
    EXPECT_FALSE(Shell().LoadLastFile);
    EXPECT_FALSE(Shell().FullCoord);
    EXPECT_TRUE(Shell().ConfirmDel);
    EXPECT_EQ(Shell().BackgroundColor, 0xC0C0C0u);
    EXPECT_EQ(Win1251ToUtf8(Engine().FirmaName), "Име на фирма");
    EXPECT_EQ(Nom().PictureFolder, Engine().DataFolder + "pictures/");
    // SetUp made only data/, so the read itself has to create pictures/.
    EXPECT_TRUE(std::filesystem::is_directory(Nom().PictureFolder));
    EXPECT_TRUE(recent.Items().empty());
    // Reading must not leave a file behind; only saving writes one.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SettingsTest, WhatIsWrittenIsReadBack) {
    // The values differ from the first-start ones wherever the test above shows these, so a key
    // that is not saved or not read shows up as a default.
    Shell().FullCoord = true;
    Shell().ConfirmDel = false;
    Shell().Ramki = 0x0123;
    Shell().RegimeG = 0x00F0;
    Shell().LoadLastFile = true;
    Shell().ParaPage = 3;
    Shell().BackgroundColor = 0x102030;
    Shell().LastFolder = "/maps/Гора/";
    Nom().MaxUndo = 77;
    Nom().Dopusk = 2.5f;
    Nom().PlotPoints = false;
    Engine().Rezhim = 0;
    trecentfiles recent;
    // Each Add puts its name in front, so the last one, with the Cyrillic letters, becomes entry
    // 1.
    for (const char* name : {"/m/c.a", "/m/b.a", "/m/Гора.a"})
        recent.Add(name);
    tsettingsio out;
    out.Recent = &recent;
    out.OpenWindows = 3;
    // The order is visible, top, left, height, width.
    out.Place = {true, 40, 50, 600, 800};
    ASSERT_TRUE(SaveSettings(File(), true, out).ok());

    ResetShell();
    ResetNomenclature();
    // Set by hand to the other value, so that the 0 expected below can come only from the file.
    Engine().Rezhim = 1;
    trecentfiles back;
    tsettingsio in;
    in.Recent = &back;
    // On this screen the saved place fits (50 + 800 across, 40 + 600 down), so it comes back
    // without being centred.
    in.ScreenWidth = 1920;
    in.ScreenHeight = 1080;
    ASSERT_TRUE(ReadSettings(File(), true, in).ok());
    EXPECT_TRUE(Shell().FullCoord);
    EXPECT_FALSE(Shell().ConfirmDel);
    EXPECT_EQ(Shell().Ramki, 0x0123);
    EXPECT_EQ(Shell().RegimeG, 0x00F0);
    EXPECT_TRUE(Shell().LoadLastFile);
    EXPECT_EQ(Shell().ParaPage, 3);
    EXPECT_EQ(Shell().BackgroundColor, 0x102030u);
    EXPECT_EQ(Shell().LastFolder, "/maps/Гора/");
    EXPECT_EQ(Nom().MaxUndo, 77);
    EXPECT_FLOAT_EQ(Nom().Dopusk, 2.5f);
    EXPECT_FALSE(Nom().PlotPoints);
    EXPECT_EQ(Engine().Rezhim, 0);
    EXPECT_EQ(back.Items(), recent.Items());
    EXPECT_TRUE(in.PlaceRead);
    EXPECT_EQ(in.Place.Top, 40);
    EXPECT_EQ(in.Place.Width, 800);
    // The file is opened directly to pin the section and key names, and that paths are stored in
    // Windows-1251 although the list holds UTF-8.
    const MemIniFile ini = MemIniFile::Open(File());
    EXPECT_EQ(ini.ReadInteger("SYSTEM", "MDIChildCount", 0), 3);
    EXPECT_EQ(ini.ReadString("Lastfiles", "1", ""), Utf8ToWin1251("/m/Гора.a"));
    // Only the most recent file is reopened.
    EXPECT_EQ(LastFileToReopen(ini), "/m/Гора.a");
}

TEST_F(SettingsTest, NoWindowsOpenMeansNothingIsReopened) {
    MemIniFile ini(File());
    ini.WriteBool("SYSTEM", "LoadLastFile", true);
    ini.WriteString("Lastfiles", "1", "/m/a.a");
    // With no MDIChildCount key the file is still reopened; only a stored 0 says that no window
    // was open.
    EXPECT_EQ(LastFileToReopen(ini), "/m/a.a");
    ini.WriteInteger("SYSTEM", "MDIChildCount", 0);
    EXPECT_EQ(LastFileToReopen(ini), "");
    ini.WriteInteger("SYSTEM", "MDIChildCount", 2);
    // A window count above 0 is not enough: the switch must be on as well.
    ini.WriteBool("SYSTEM", "LoadLastFile", false);
    EXPECT_EQ(LastFileToReopen(ini), "");
}

TEST_F(SettingsTest, DamagedValuesKeepTheirDefaultsAndAnUnreadableFileIsKept) {
    // Neither "lots" nor "yes" can be read as its key's type, so both defaults stay; $10 is
    // hexadecimal and gives 16. The line without an equals sign does not stop the reading of what
    // follows.
    std::ofstream(File()) << "[SYSTEM]\r\nMaxUndo=lots\r\nfullcoord=yes\r\n"
                          << Utf8ToWin1251("рамки") << "=$10\r\n"
                          << "garbage line\r\n[Lastfiles]\r\n1=\r\n2=/m/x.a\r\n";
    tsettingsio io;
    trecentfiles recent;
    io.Recent = &recent;
    ASSERT_TRUE(ReadSettings(File(), true, io).ok());
    EXPECT_EQ(Nom().MaxUndo, 1000);
    EXPECT_FALSE(Shell().FullCoord);
    EXPECT_EQ(Shell().Ramki, 0x10);
    // The empty entry 1 is skipped and entry 2 moves up, so the list has no blank item.
    EXPECT_EQ(recent.Items(), std::vector<std::string>{"/m/x.a"});
    // A data folder that is not there leaves the program folder's own.
    MemIniFile windows(File());
    windows.WriteString("SYSTEM", "datadir", "c:\\quillmarsh\\data\\");
    // ReadSettings opens the file by its path, so the key has to be on disk first.
    ASSERT_TRUE(windows.UpdateFile().ok());
    const std::string data = Engine().DataFolder;
    ASSERT_TRUE(ReadSettings(File(), false, io).ok());
    EXPECT_EQ(Engine().DataFolder, data);

    // A folder where the file should be cannot be read: the defaults stand, nothing is
    // written over it.
    const std::string folder = (dir.path / "folder.ini").string();
    std::filesystem::create_directories(folder);
    tsettingsio other;
    // Unlike a missing file, one that exists but cannot be read is reported as a failure.
    EXPECT_FALSE(ReadSettings(folder, true, other).ok());
    EXPECT_FALSE(SaveSettings(folder, true, other).ok());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Adding ten names pushes out the oldest, /m/1.a, and leaves /m/2.a last. Adding /m/5.a again
// moves it to the front instead of listing it twice, so the size stays 9.
TEST(RecentFiles, NewestFirstNoDuplicatesAtMostNine) {
    trecentfiles recent;
    for (int i = 1; i <= 10; ++i)
        recent.Add("/m/" + std::to_string(i) + ".a");
    ASSERT_EQ(recent.Items().size(), 9u);
    EXPECT_EQ(recent.Items().front(), "/m/10.a");
    EXPECT_EQ(recent.Items().back(), "/m/2.a");
    recent.Add("/m/5.a");
    EXPECT_EQ(recent.Items().front(), "/m/5.a");
    EXPECT_EQ(recent.Items().size(), 9u);
    EXPECT_EQ(std::count(recent.Items().begin(), recent.Items().end(), "/m/5.a"), 1);
    // Names differing in case are different files.
    recent.Add("/m/5.A");
    EXPECT_EQ(recent.Items()[1], "/m/5.a");
    EXPECT_EQ(trecentfiles::Caption(1, "/m/Гора.a"), "&1 /m/Гора.a");
    // A single & in a menu caption marks the access key, so one that belongs to the name is
    // doubled.
    EXPECT_EQ(trecentfiles::Caption(2, "/m/A&B.a"), "&2 /m/A&&B.a");
}

TEST(WindowPlace, TextAndCentring) {
    // Supplies the fields the text lacks: "0,40,50" has no height or width and takes 600 and 800
    // from here.
    const twindowplace current{true, 10, 20, 600, 800};
    struct Case {
        const char* text;
        bool visible;
        int top, left, height, width;
    };
    // Centring on 1920 x 1080 gives a top of (1080 - 500) / 2 = 290 and a left of (1920 - 700) / 2
    // = 610. Each direction is handled alone: with a top of -20 the left of 50 stays. A field that
    // is present but unreadable becomes 0, not the current 10.
    const Case cases[] = {
        {"1,40,50,500,700", true, 40, 50, 500, 700},      {"0,40,50", false, 40, 50, 600, 800},
        {"1,-20,50,500,700", true, 290, 50, 500, 700},    // centred vertically
        {"1,900,1500,500,700", true, 290, 610, 500, 700}, // beyond the screen both ways
        {"1,x,50,500,700", true, 0, 50, 500, 700},        // a field that is no number reads 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const twindowplace p = ParseWindowPlace(c.text, current, true, 1920, 1080);
        EXPECT_EQ(p.Visible, c.visible);
        EXPECT_EQ(p.Top, c.top);
        EXPECT_EQ(p.Left, c.left);
        EXPECT_EQ(p.Height, c.height);
        EXPECT_EQ(p.Width, c.width);
    }
    EXPECT_EQ(FormatWindowPlace({true, 1, 2, 3, 4}), "1,1,2,3,4");
}

} // namespace
} // namespace qm
