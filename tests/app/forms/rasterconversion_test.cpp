// "Координатни системи" › "Трансформация на файла" on the demo with a raster, offscreen, as the
// user met it: the demo converted into 1970 K9, and that copy back into UTM 35, whose raster
// folder holds the demo's own tile file. The copy's raster goes under a name of its own and
// every raster file there before is left byte for byte; the demo opened again (in the same
// run, or after all windows closed and the copy opened first) draws its own picture where it
// drew it before.
#include "app/forms/maprasters.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "geo/coordtrans.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "georef/raster/imagecodecs.h"
#include "tests/app/forms/convertdialog.h"
#include "tests/app/forms/demoform.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <fstream>
#include <map>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A raster as a map window holds it: its name, size, box and reference points (absolute).
struct tplaced {
    std::string name;
    int32_t width = 0, height = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::vector<std::tuple<int32_t, int32_t, double, double>> points;
};

tplaced Placed(const tafile& doc, const tbit& raster) {
    tplaced p{raster.ShortName(),
              raster.Width,
              raster.Height,
              raster.Bounds.Left + doc.Origin.X,
              raster.Bounds.Top + doc.Origin.Y,
              raster.Bounds.Right + doc.Origin.X,
              raster.Bounds.Bottom + doc.Origin.Y,
              {}};
    for (const auto& r : raster.RefPoints)
        p.points.emplace_back(r->Column, r->Row, r->X + doc.Origin.X, r->Y + doc.Origin.Y);
    return p;
}

void ExpectSamePlacement(const tplaced& got, const tplaced& want) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    for (auto [a, b] :
         {std::pair{got.left, want.left}, {got.top, want.top}, {got.right, want.right}, {got.bottom, want.bottom}})
        EXPECT_NEAR(a, b, 0.01);
    ASSERT_EQ(got.points.size(), want.points.size());
    for (size_t k = 0; k < got.points.size(); ++k) {
        EXPECT_EQ(std::get<0>(got.points[k]), std::get<0>(want.points[k])) << k;
        EXPECT_EQ(std::get<1>(got.points[k]), std::get<1>(want.points[k])) << k;
        EXPECT_NEAR(std::get<2>(got.points[k]), std::get<2>(want.points[k]), 0.01) << k;
        EXPECT_NEAR(std::get<3>(got.points[k]), std::get<3>(want.points[k]), 0.01) << k;
    }
}

class RasterConversion : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
    }
    void SetUp() override {
        test::DemoFormTest::SetUp();
        ASSERT_TRUE(InitCoordSystems(Engine().ProgramFolder + CoordTransFileName).ok());
    }
    void TearDown() override {
        SetRasterChooser({});
        (void)InitCoordSystems({});
        test::DemoFormTest::TearDown();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    fs::path Demo() const { return dir.path / "data" / "demo"; }
    fs::path Folder(const char* system) const { return dir.path / "data" / (std::string("rasters_") + system); }
    // "Нов растер": a 527 x 434 checkerboard bitmap of 10 m pixels whose world file puts its
    // north-west corner at (322000, 4612000), over the demo.
    tbit* AddGrid() {
        trasterimage image = trasterimage::Make(527, 434).value();
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                image.At(x, y) = (x / 20 + y / 20) % 2 ? RgbPixel(255, 255, 255) : RgbPixel(40, 90, 40);
        const fs::path file = dir.path / "grid.bmp";
        std::ofstream(file, std::ios::binary) << EncodeBmp(image);
        std::ofstream(dir.path / "grid.bmw") << "10.0\n0.0\n0.0\n-10.0\n322000.0\n4612000.0\n";
        SetRasterChooser([file](TMapWindow&) { return QStringList{QString::fromStdString(file.string())}; });
        form->Action(QStringLiteral("tbrasternewonly"))->trigger();
        EXPECT_TRUE(WaitIdle());
        return RastersOf(Doc()).Count() == 1 ? RastersOf(Doc()).At(0) : nullptr;
    }
    // The active window's map converted; the questions answered Yes (the source saved), the
    // notes OK.
    void Convert(int source, int target) {
        test::ConvertThroughDialog(*form, dialogs, {mrYes, mrYes, mrOk, mrOk}, source, target);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(Doc().CoordSystem, target) << ::testing::PrintToString(test::DialogTexts(dialogs));
    }
    // The demo with the grid, saved, converted into 1970 K9: the window holds the copy.
    void MakeK9Copy() {
        tbit* grid = AddGrid();
        ASSERT_NE(grid, nullptr);
        demo = Placed(Doc(), *grid);
        ASSERT_NO_FATAL_FAILURE(Convert(9, 3));
        ASSERT_EQ(fs::path(Doc().FileName).filename(), "MT2025_1970K9.A");
    }
    TMapWindow* OpenInNewWindow(const fs::path& map) { return DemoFormTest::OpenInNewWindow(chosen, map); }
    void Activate(TMapWindow* window) {
        form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        ASSERT_TRUE(WaitFor([&] { return form->ActiveMapWindow() == window; }));
    }
    // Every file of the raster folders, by path, with its bytes.
    std::map<fs::path, std::string> RasterFiles() const {
        std::map<fs::path, std::string> files;
        for (const char* system : {"UTM35", "1970K9"}) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(Folder(system), ec)) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return files;
    }
    // What the raster draws: its level 0 tiles put together.
    static trasterimage Picture(tbit& raster) {
        EXPECT_TRUE(raster.AssembleFromTiles(nullptr).ok());
        trasterimage picture = raster.Image ? *raster.Image : trasterimage{};
        raster.Image.reset();
        return picture;
    }

    QStringList chosen; // what the file dialogs answer
    tplaced demo;       // the demo's raster as it was added
};

// The copy converted back into UTM 35 while the demo is open in another window: its raster is
// named after the converted map ("MT2025_UTM35_grid.bmp") and, converted again with the first
// one's tile file there, numbered; the demo's tile file and every other file of the raster
// folders stay as they were, byte for byte, and the demo's window goes on drawing its own.
TEST_F(RasterConversion, TheCopysRasterGoesUnderItsOwnNameAndNoOtherFileChanges) {
    ASSERT_NO_FATAL_FAILURE(MakeK9Copy());
    EXPECT_EQ(RastersOf(Doc()).At(0)->ShortName(), "MT2025_1970K9_grid.bmp");
    EXPECT_TRUE(fs::exists(Folder("1970K9") / "MT2025_1970K9_grid.BMPPRYX"));
    TMapWindow* copy = Window();
    TMapWindow* source = OpenInNewWindow(Demo() / "MT2025.A");
    ASSERT_EQ(RastersOf(*source->Child().CurFile()).Count(), 1);
    const struct {
        const char* what;
        const char* expected; // the converted raster's name
    } cases[] = {
        {"the first conversion back", "MT2025_UTM35_grid.bmp"},
        {"again, the first one's tile file there", "MT2025_UTM35_grid_2.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!copy) {
            // The copy as it was, in a window of its own; the converted map's window closed.
            for (TMapWindow* w : form->MapWindows())
                if (w != source) {
                    w->Child().CurFile()->Saved = 1;
                    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
                }
            ASSERT_TRUE(WaitFor([&] { return form->MapWindows().size() == 1; }));
            copy = OpenInNewWindow(Demo() / "MT2025_1970K9.A");
        }
        const auto before = RasterFiles();
        ASSERT_TRUE(before.count(Folder("UTM35") / "grid.BMPPRYX"));
        Activate(copy);
        ASSERT_NO_FATAL_FAILURE(Convert(3, 9));
        copy = nullptr;
        ASSERT_EQ(RastersOf(Doc()).Count(), 1);
        tbit* converted = RastersOf(Doc()).At(0);
        EXPECT_EQ(converted->ShortName(), c.expected);
        EXPECT_EQ(fs::path(converted->TileFileName()).parent_path(), Folder("UTM35"));
        const auto after = RasterFiles();
        for (const auto& [path, bytes] : before) {
            ASSERT_TRUE(after.count(path)) << path;
            EXPECT_TRUE(after.at(path) == bytes) << path << " was written over";
        }
        EXPECT_EQ(after.size(), before.size() + 1);
        EXPECT_TRUE(after.count(converted->TileFileName()));
        std::ifstream saved(Demo() / "MT2025_UTM35.A", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(saved)), {});
        EXPECT_NE(text.find(std::string("BITMAP=") + c.expected + ",1\r\n"), std::string::npos);
    }
    tafile& held = *source->Child().CurFile();
    ExpectSamePlacement(Placed(held, *RastersOf(held).At(0)), demo);
}

// The demo opened again after its copy was converted back into UTM 35 draws its own raster
// where it drew it before: in the same run, and after every window closed and the copy opened
// first, as after a restart.
TEST_F(RasterConversion, TheDemoOpenedAgainDrawsItsOwnPictureWhereItWas) {
    tbit* grid = AddGrid();
    ASSERT_NE(grid, nullptr);
    const trasterimage picture = Picture(*grid);
    ASSERT_FALSE(picture.Empty());
    demo = Placed(Doc(), *grid);
    ASSERT_NO_FATAL_FAILURE(Convert(9, 3));
    ASSERT_NO_FATAL_FAILURE(Convert(3, 9));
    ASSERT_EQ(fs::path(Doc().FileName).filename(), "MT2025_UTM35.A");
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart, the copy opened first" : "in the same run");
        if (restart) {
            for (TMapWindow* w : form->MapWindows())
                for (int32_t i = 0; i < w->Child().Files().Count(); ++i)
                    w->Child().Files().Doc(i)->Saved = 1;
            form->mdiArea()->closeAllSubWindows();
            ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
            RasterTileCache().Clear();
            TMapWindow* copy = OpenInNewWindow(Demo() / "MT2025_UTM35.A");
            ASSERT_EQ(RastersOf(*copy->Child().CurFile()).Count(), 1);
        }
        TMapWindow* window = OpenInNewWindow(Demo() / "MT2025.A");
        tafile& doc = *window->Child().CurFile();
        ASSERT_EQ(fs::path(doc.FileName).filename(), "MT2025.A");
        ASSERT_EQ(RastersOf(doc).Count(), 1);
        tbit& raster = *RastersOf(doc).At(0);
        EXPECT_EQ(raster.LoadState, 0);
        ExpectSamePlacement(Placed(doc, raster), demo);
        EXPECT_EQ(fs::path(raster.TileFileName()), Folder("UTM35") / "grid.BMPPRYX");
        const trasterimage drawn = Picture(raster);
        EXPECT_EQ(drawn.width, picture.width);
        EXPECT_EQ(drawn.height, picture.height);
        EXPECT_TRUE(drawn.pixels == picture.pixels) << "another picture";
        doc.Saved = 1;
        qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
        ASSERT_TRUE(WaitFor([&] { return !form->MapWindows().contains(window); }));
    }
}

} // namespace
} // namespace qm
