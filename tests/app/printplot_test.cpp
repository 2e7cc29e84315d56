// Print and plot maths, the drawing state a print puts back, and the plot file of a frame
// against its golden file.
#include "app/printplot.h"
#include "core/engine.h"
#include "core/hpploter.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "reports/forms/printdlg.h"
#include "reports/forms/printpreview.h"
#include "tests/support/enginereset.h"
#include "tests/support/fakeprinter.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qm {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrintPlotTest : public ::testing::Test {
protected:
    test::EngineReset engine;
    void SetUp() override {
        ResetNomenclature();
        SetNomenclatureScale(10000);
    }
    void TearDown() override { ResetNomenclature(); }
    test::TempDir dir;
};

TEST_F(PrintPlotTest, PrinterPixelsPerMetreFollowTheScaleAndResolution) {
    tprintpage page;
    page.DpiX = page.DpiY = 600;
    const tprinttransform t = PrintTransform({0, 0, 100, 100}, 10000, 0, 0, false, false, page);
    EXPECT_NEAR(t.Sx, 2.362, 0.001);
    EXPECT_NEAR(t.Sy, -2.362, 0.001);
}

TEST_F(PrintPlotTest, SheetRectangleIsFourHundredUnitsPerCentimetre) {
    const tdevicerect r = PlotSheetRect(30, 20);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, 12000);
    EXPECT_EQ(r.Bottom, 8000);
    double w = 0, l = 0;
    ProposedSheetSize({0, 0, 3000, 2000}, 10000, 1, 2, w, l);
    EXPECT_DOUBLE_EQ(w, 31);
    EXPECT_DOUBLE_EQ(l, 22);
}

// The four offset cases of printer and plotter: where the outline's corners land.
TEST_F(PrintPlotTest, OffsetsPlaceTheOutlineOnTheSheet) {
    const tsinglerect o{1000, 2000, 4000, 4000}; // 300 x 200 m at 1:10 000 = 30 x 20 cm
    tprintpage page;
    page.DpiX = page.DpiY = 254; // 10 pixels a millimetre, 1 pixel a metre at 1:10 000
    page.Width = 4000;
    page.Height = 3000;
    struct tcase {
        bool centred, rotated;
        double ox, oy;
    };
    // Centred: the outline's middle at the page's middle; not centred: its left edge 1 cm
    // (100 m, 100 px) and its northern edge 2 cm inside the page's top-left corner.
    const tcase cases[] = {{true, false, 2000 - 2500 * 1.0, 1500 + 3000 * 1.0},
                           {false, false, 0 - (1000 - 100) * 1.0, 0 + (200 + 4000) * 1.0},
                           {true, true, 2000 - 3000 * 1.0, 1500 + 2500 * 1.0},
                           {false, true, 0 - (200 + 1000) * 1.0, 0 + (4000 - 200) * 1.0}};
    for (const tcase& c : cases) {
        const tprinttransform t = PrintTransform(o, 10000, 1, 2, c.centred, c.rotated, page);
        EXPECT_NEAR(t.Ox, c.ox, 1e-6) << c.centred << c.rotated;
        EXPECT_NEAR(t.Oy, c.oy, 1e-6) << c.centred << c.rotated;
    }
    // Plotter, not rotated and not centred: the outline's south-west corner 1 cm and 2 cm
    // inside the sheet's lower-left corner (4 units a metre at 1:10 000).
    const tdevicerect sheet = PlotSheetRect(32, 24);
    const tprinttransform p = PlotTransform(o, 10000, 1, 2, false, false, sheet);
    EXPECT_NEAR(p.Sx * o.Left + p.Ox, 400, 1e-3);
    EXPECT_NEAR(p.Sy * o.Top + p.Oy, 800, 1e-3);
    const tprinttransform pc = PlotTransform(o, 10000, 0, 0, true, false, sheet);
    EXPECT_NEAR(pc.Sx * (o.Left + o.Right) / 2 + pc.Ox, 6400, 1e-3);
    EXPECT_NEAR(pc.Sy * (o.Top + o.Bottom) / 2 + pc.Oy, 4800, 1e-3);
    const tprinttransform pr = PlotTransform(o, 10000, 0, 0, true, true, sheet);
    EXPECT_DOUBLE_EQ(pr.Sy, -pr.Sx);
    const tprinttransform prn = PlotTransform(o, 10000, 1, 2, false, true, sheet);
    EXPECT_NEAR(prn.Ox, 0 - (200 + 4000) * 4, 1e-3);
    EXPECT_NEAR(prn.Oy, 9600 - (1000 - 100) * -4.0, 1e-3);
}

// What the print puts on the page is the part of the map the preview shows as the sheet:
// centred on the frame, or placed by the margins, which the frame keeps in map metres.
TEST_F(PrintPlotTest, PrintedPageShowsTheSheetOfThePreview) {
    test::tfakeprinter printer;
    tafilecollection documents{"docs"};
    tprintpage page; // 200 x 287 mm at 10 pixels a millimetre
    page.DpiX = page.DpiY = 254;
    page.Width = 2000;
    page.Height = 2870;
    const struct {
        const char* name;
        uint8_t type, center;
        float p0x, p0y;
        tsinglerect expected; // the sheet on the map at 1:10 000 (2000 x 2870 m)
    } cases[] = {
        // Box only: the sheet's north-west corner 150 m west and 200 m north of the box's.
        {"margins", 1, 0, 150, 200, {850, 6000 + 200 - 2870, 2850, 6200}},
        {"centred", 1, 1, 150, 200, {3500 - 1000, 4000 - 1435, 3500 + 1000, 4000 + 1435}},
        // R1: the margins count from the decoration's bounds, as in the preview.
        {"R1 with margins", 2, 0, 100, 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tramka frame;
        frame.scale = 10000;
        frame.type = c.type;
        frame.box = {1000, 2000, 6000, 6000};
        frame.widthcm = 50;
        frame.heightcm = 40;
        frame.center = c.center;
        frame.p0x = c.p0x;
        frame.p0y = c.p0y;
        TPrintpreview preview(nullptr, {}, {}, documents, frame, printer);
        const tsinglerect sheet = preview.Page();
        if (c.expected.Right > c.expected.Left) {
            EXPECT_NEAR(sheet.Left, c.expected.Left, 0.01);
            EXPECT_NEAR(sheet.Top, c.expected.Top, 0.01);
            EXPECT_NEAR(sheet.Right, c.expected.Right, 0.01);
            EXPECT_NEAR(sheet.Bottom, c.expected.Bottom, 0.01);
        }

        trecordingdevice device;
        trealcanvas canvas(&device, {0, 0, page.Width - 1, page.Height - 1}, frame.box);
        PrintOnCanvas(canvas, frame, {}, page);
        double left = 0, north = 0, right = 0, south = 0;
        canvas.ToWorld(0, 0, left, north);
        canvas.ToWorld(page.Width, page.Height, right, south);
        EXPECT_NEAR(left, sheet.Left, 0.05);
        EXPECT_NEAR(north, sheet.Bottom, 0.05);
        EXPECT_NEAR(right, sheet.Right, 0.05);
        EXPECT_NEAR(south, sheet.Top, 0.05);

        // The same placement as the printer's formulas with the margins in centimetres.
        const tprinttransform t = FramePrintTransform(frame, 10000, page);
        const tprinttransform f = PrintTransform(frame.Bounds, 10000, MarginCm(frame.p0x, 10000),
                                                 MarginCm(frame.p0y, 10000), c.center != 0, false, page);
        EXPECT_NEAR(t.Ox, f.Ox, 0.05);
        EXPECT_NEAR(t.Oy, f.Oy, 0.05);
        const tsinglerect printed = PrintedMapRect(t, page);
        EXPECT_NEAR(printed.Left, sheet.Left, 0.05);
        EXPECT_NEAR(printed.Bottom, sheet.Bottom, 0.05);
    }
}

TEST_F(PrintPlotTest, ScaleTypeSizesAndSwitchesComeBackAfterAnError) {
    Nom().ShowStarLabels = true;
    Nom().ShowPodLinks = true;
    const float width = Nom().LineTypes[2].ScaledWidth;
    try {
        tprintstate state;
        SetNomenclatureScale(25000);
        state.DocumentsBegin();
        EXPECT_FALSE(Nom().ShowStarLabels);
        EXPECT_FALSE(Nom().ShowPodLinks);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Engine().CurrentScale, 10000);
    EXPECT_EQ(Nom().LineTypes[2].ScaledWidth, width);
    EXPECT_TRUE(Nom().ShowStarLabels);
    EXPECT_TRUE(Nom().ShowPodLinks);
}

TEST_F(PrintPlotTest, PlotOfAFrameEqualsItsGoldenFile) {
    tramka frame;
    frame.type = 1; // the box alone
    frame.box = {0, 0, 3000, 2000};
    frame.scale = 10000;
    tplotrequest request;
    request.FileName = dir.Folder() + "frame.plt";
    request.WidthCm = 30;
    request.LengthCm = 20;
    request.Centred = true;
    ASSERT_TRUE(WritePlotFile(request, frame, {}).ok());
    const std::string written = ReadAll(request.FileName);
    const std::string golden = ReadAll(std::string(QM_TEST_FIXTURES) + "/app/frame.plt");
    if (std::getenv("QM_WRITE_GOLDEN")) {
        std::ofstream(std::string(QM_TEST_FIXTURES) + "/app/frame.plt", std::ios::binary) << written;
        GTEST_SKIP();
    }
    EXPECT_EQ(written, golden);
    EXPECT_EQ(Engine().CurrentScale, 10000);
}

// The frame's margins are map metres: 100 m and 200 m at 1:10 000 put the outline's
// south-west corner 1 cm and 2 cm inside the sheet's lower-left corner (400 units a cm).
TEST_F(PrintPlotTest, PlotPlacesTheFrameByItsMarginsInMetres) {
    tramka frame;
    frame.type = 1;
    frame.box = {0, 0, 3000, 2000};
    frame.widthcm = 30;
    frame.heightcm = 20;
    frame.scale = 10000;
    frame.p0x = 100;
    frame.p0y = 200;
    tplotrequest request;
    request.FileName = dir.Folder() + "margins.plt";
    request.WidthCm = 40;
    request.LengthCm = 30;
    ASSERT_TRUE(WritePlotFile(request, frame, {}).ok());
    const std::string written = ReadAll(request.FileName);
    // The west side, drawn first from the south-west corner north.
    EXPECT_NE(written.find("PU400,800PD400,8800"), std::string::npos) << written;
}

// A plot that fails leaves the older file as it was.
TEST_F(PrintPlotTest, AnAbandonedPlotLeavesTheOlderFile) {
    const std::string file = dir.Folder() + "old.plt";
    std::ofstream(file) << "older plot";
    Result<std::unique_ptr<Thpploter>> made = Thpploter::Init(file, {0, 0, 100, 100}, {0, 0, 10, 10}, 10000);
    ASSERT_TRUE(made.ok());
    made.value()->Line(0, 0, 10, 10);
    made.value()->Abandon();
    made.value().reset();
    EXPECT_EQ(ReadAll(file), "older plot");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(PrintPlotTest, AnUnwritablePlotFileIsReported) {
    tramka frame;
    tplotrequest request;
    request.FileName = dir.Folder() + "missing/x.plt";
    request.WidthCm = 10;
    request.LengthCm = 10;
    EXPECT_FALSE(WritePlotFile(request, frame, {}).ok());
    EXPECT_FALSE(std::filesystem::exists(request.FileName));
}

} // namespace
} // namespace qm
