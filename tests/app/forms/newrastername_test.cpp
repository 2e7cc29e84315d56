// "Обекти" › "Растери" › "Нов" in two maps of one coordinate system, each with a picture of
// the same file name and other content, offscreen, as the user met it: the second picture used
// to be tiled over the first map's tile file in the system's shared raster folder, and the
// first map then drew the second picture without a word. Now the second picture goes under a
// name of its own; the first map's tile file stays byte for byte, and each map draws its own
// picture, in the same run and opened again after all windows closed.
#include "app/forms/maprasters.h"
#include "core/engine.h"
#include "georef/forms/rasterdlg.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "georef/raster/imagecodecs.h"
#include "tests/app/forms/demoform.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mean difference of the colour channels of two images of one size (the tiles are JPEG).
double MeanDifference(const trasterimage& a, const trasterimage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
    return sum / double(3 * a.pixels.size());
}

class NewRasterName : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
    }
    void TearDown() override {
        SetRasterChooser({});
        test::DemoFormTest::TearDown();
    }
    fs::path Demo() const { return dir.path / "data" / "demo"; }
    // "orto.bmp" in its own folder: 300 x 200 pixels of 10 m over the demo (its world file).
    fs::path Picture(const char* folder, const trasterimage& image) const {
        fs::create_directories(dir.path / folder);
        const fs::path file = dir.path / folder / "orto.bmp";
        std::ofstream(file, std::ios::binary) << EncodeBmp(image);
        std::ofstream(dir.path / folder / "orto.bmw") << "10.0\n0.0\n0.0\n-10.0\n322000.0\n4612000.0\n";
        return file;
    }
    // "Обекти" › "Растери" › "Нов" with the picture chosen, and OK in the raster dialog.
    tbit* AddThroughMenu(const fs::path& file) {
        SetRasterChooser([file](TMapWindow&) { return QStringList{QString::fromStdString(file.string())}; });
        QAction* item = nullptr;
        for (QAction* menu : form->Menu(QStringLiteral("Обекти"))->actions())
            if (menu->text() == QStringLiteral("Растери") && menu->menu())
                for (QAction* sub : menu->menu()->actions())
                    if (sub->text() == QStringLiteral("Нов")) item = sub;
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        const auto accepted = OnceOnDialog<TrastersDlg>([](TrastersDlg& dialog) { dialog.accept(); });
        item->trigger();
        EXPECT_TRUE(WaitIdle());
        EXPECT_TRUE(*accepted);
        tbits& rasters = RastersOf(*Window()->Child().CurFile());
        return rasters.Count() == 1 ? rasters.At(0) : nullptr;
    }
    void Save() {
        form->Action(QStringLiteral("FileSave"))->trigger();
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(Window()->Child().CurFile()->Saved, 1);
    }
    // What the raster draws (its level 0 tiles put together) is the picture, not the other.
    static void ExpectDraws(tbit& raster, const trasterimage& own, const trasterimage& other) {
        ASSERT_TRUE(raster.AssembleFromTiles(nullptr).ok());
        ASSERT_TRUE(raster.Image);
        const trasterimage drawn = *raster.Image;
        raster.Image.reset();
        ASSERT_EQ(drawn.width, own.width);
        ASSERT_EQ(drawn.height, own.height);
        EXPECT_LT(MeanDifference(drawn, own), 8) << raster.ShortName();
        EXPECT_GT(MeanDifference(drawn, other), 60) << raster.ShortName() << " draws the other map's picture";
    }

    QStringList chosen; // what the file dialogs answer
};

TEST_F(NewRasterName, TwoMapsAddingPicturesOfOneNameKeepTheirOwnTileFiles) {
    trasterimage first = trasterimage::Make(300, 200).value(), second = first;
    for (int32_t y = 0; y < first.height; ++y)
        for (int32_t x = 0; x < first.width; ++x) {
            first.At(x, y) = (x / 25 + y / 25) % 2 ? RgbPixel(255, 255, 255) : RgbPixel(20, 20, 20);
            second.At(x, y) = y / 20 % 2 ? RgbPixel(220, 30, 30) : RgbPixel(30, 30, 220);
        }
    fs::copy_file(Demo() / "MT2025.A", Demo() / "MT2026.A");

    TMapWindow* demoWindow = Window();
    tbit* mine = AddThroughMenu(Picture("one", first));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->ShortName(), "orto.bmp");
    ASSERT_NO_FATAL_FAILURE(Save());
    const fs::path tiles = mine->TileFileName();
    const std::string bytes = Bytes(tiles);
    ASSERT_FALSE(bytes.empty());

    TMapWindow* otherWindow = OpenInNewWindow(chosen, Demo() / "MT2026.A");
    ASSERT_NE(otherWindow, demoWindow);
    tbit* theirs = AddThroughMenu(Picture("two", second));
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->ShortName(), "MT2026_orto.bmp");
    EXPECT_EQ(fs::path(theirs->TileFileName()).parent_path(), tiles.parent_path());
    EXPECT_TRUE(fs::exists(theirs->TileFileName()));
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_TRUE(Bytes(tiles) == bytes) << tiles << " was written over";
    ExpectDraws(*mine, first, second);
    ExpectDraws(*theirs, second, first);

    // Opened again after every window closed, each map finds its own tile file by the name
    // its settings recorded.
    form->mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    RasterTileCache().Clear();
    for (const auto& [map, own, other] : {std::tuple{"MT2026.A", &second, &first}, {"MT2025.A", &first, &second}}) {
        SCOPED_TRACE(map);
        TMapWindow* window = OpenInNewWindow(chosen, Demo() / map);
        tbits& rasters = RastersOf(*window->Child().CurFile());
        ASSERT_EQ(rasters.Count(), 1);
        ASSERT_EQ(rasters.At(0)->LoadState, 0);
        ExpectDraws(*rasters.At(0), *own, *other);
    }
    EXPECT_TRUE(Bytes(tiles) == bytes);
}

} // namespace
} // namespace qm
