// "Нов растер" on the demo map, then "Запис", in a child process (this test program run again
// for this test) that is killed (-9) after the save, before any window or map is freed: the
// settings beside the map already name the raster (their text read as it stands), and the map
// the child saved, opened again here, shows the raster where its world file put it.
#include "app/forms/maprasters.h"
#include "core/filehelpers.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/fixtures.h"
#include "tests/support/peerprocess.h"

#include <QMdiSubWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

class RasterSaveKilled : public test::DemoFormTest {
protected:
    void TearDown() override {
        SetRasterChooser({});
        test::DemoFormTest::TearDown();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
};

// Set in the environment of the child run.
constexpr const char* ChildVariable = "QM_TEST_RASTER_SAVE_CHILD";

TEST_F(RasterSaveKilled, TheSavedRasterIsThereAfterTheProgramWasKilled) {
    if (std::getenv(ChildVariable)) {
        // The child: the raster added and the map saved, it says where and waits to be killed.
        // 160 x 100 pixels of 10 m, the north-west corner at 324 000 / 4 610 500 (UTM 35).
        const fs::path image = dir.path / "scan.jpg";
        fs::copy_file(test::FixturePath("raster/placed.jpg"), image);
        std::ofstream(dir.path / "scan.jpw") << "10.0\n0.0\n0.0\n-10.0\n324000\n4610500\n";
        SetRasterChooser([image](TMapWindow&) { return QStringList{QString::fromStdString(image.string())}; });
        form->Action(QStringLiteral("tbrasternewonly"))->trigger();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(RastersOf(Doc()).Count(), 1);
        ASSERT_EQ(Doc().Saved, 0);
        form->Action(QStringLiteral("tbFileSave"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return Doc().Saved == 1; }));
        std::cout << "saved " << dir.path.string() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return;
    }
    ::setenv(ChildVariable, "1", 1);
    test::tpeerprocess child({fs::read_symlink("/proc/self/exe").string(),
                              "--gtest_filter=RasterSaveKilled.TheSavedRasterIsThereAfterTheProgramWasKilled"});
    ::unsetenv(ChildVariable);
    // Its test program's lines until it says where it saved (or, at its end, empty ones).
    std::string said;
    for (int lines = 0; said.empty() && lines < 500; ++lines)
        if (const std::string line = child.ReadLine(); line.starts_with("saved ")) said = line.substr(6);
    child.Kill();
    ASSERT_FALSE(said.empty()) << "the child did not save";
    const fs::path home(said);
    struct tremove {
        fs::path folder;
        ~tremove() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } remove{home};

    const fs::path settings = home / "data" / "demo" / "MT2025.ini";
    std::ifstream in(settings, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("bitmap0=scan.jpg,1"), std::string::npos) << text;
    for (const auto& entry : fs::directory_iterator(settings.parent_path()))
        EXPECT_FALSE(IsTempFileOf(entry.path().filename().string(), "MT2025.ini")) << entry.path();

    // The child's map, its settings and the raster's tile file take the place of this
    // process's demo, whose window (never changed here) closes first; the map opened again
    // reads the raster from its settings.
    auto* sub = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().empty(); }));
    fs::copy(home / "data", dir.path / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path map = dir.path / "data" / "demo" / "MT2025.A";
    form->openfile(QString::fromStdString(map.string()));
    ASSERT_TRUE(WaitFor([&] { return Window() && Window()->CompletedDrawings() >= 1; }) && WaitIdle());
    ASSERT_EQ(RastersOf(Doc()).Count(), 1) << ::testing::PrintToString(test::DialogTexts(dialogs));
    const tbit& raster = *RastersOf(Doc()).At(0);
    EXPECT_EQ(raster.ShortName(), "scan.jpg");
    EXPECT_EQ(raster.LoadState, 0);
    EXPECT_EQ(raster.Visible, 1);
    EXPECT_NEAR(raster.Bounds.Left + Doc().Origin.X, 324000, 0.01);
    EXPECT_NEAR(raster.Bounds.Bottom + Doc().Origin.Y, 4610500, 0.01);
}

} // namespace
} // namespace qm
