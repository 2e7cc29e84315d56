#include "core/hpploter.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace {

using test::ReadBytes;

// Whether the folder holds a temporary file of the target's name.
bool HoldsTempFileOf(const std::filesystem::path& folder, const std::string& target) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (IsTempFileOf(entry.path().filename().string(), target)) return true;
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

class Plotter : public ::testing::Test {
protected:
    std::filesystem::path dir_;
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("plotter-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A sheet where device and world coincide except for the direction of y: world (x, y)
    // is plotter unit (x, 1000 - y).
    std::unique_ptr<Thpploter> UnitSheet(const std::string& name) {
        auto made = Thpploter::Init((dir_ / name).string(), {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 10000);
        EXPECT_TRUE(made.ok()) << made.status().message();
        if (!made.ok()) return nullptr;
        made.value()->SetClipToView();
        return std::move(made.value());
    }
};

} // namespace

// A small plot of an A3 sheet (420 x 297 mm, 40 plotter units a millimetre) at 1:10000:
// pens, segments, a closed outline, a filled triangle, circles, points, rectangles and
// input windows, compared byte for byte with the expected file.
TEST_F(Plotter, SmallDrawingMatchesTheGoldenFile) {
    const std::filesystem::path out = dir_ / "small.plt";
    auto made = Thpploter::Init(out.string(), {0, 0, 16800, 11880}, {0, 0, 4200, 2970}, 10000);
    ASSERT_TRUE(made.ok()) << made.status().message();
    auto& p = made.value();
    p->SetClipToView();
    EXPECT_TRUE(p->Plotter);
    EXPECT_FALSE(p->Ellipses);

    p->SetPenWidth(0.5);
    p->SetPenColor(0x0000FF);
    p->SetPenColor(0x0000FF); // unchanged: no pen command
    p->Line(100, 100, 1000, 200);
    p->Line(-500, 1000, 500, 1000); // clipped at the left edge
    p->Line(5000, 0, 6000, 100);    // invisible
    const std::vector<tsinglepoint> outline = {{200, 200}, {400, 200}, {400, 400}, {200, 400}};
    p->ClosedPolyline(outline);
    p->Flush(W1251("Номера"));
    p->SetPenColor(0x00FF00);
    const std::vector<tsinglepoint> triangle = {{1000, 1000}, {1500, 1000}, {1250, 1400}};
    p->FillPolygon(bsSolid, triangle, 0x123456, nullptr);
    p->SetPenWidth(2);
    p->Circle(3000, 1500, 100); // 36 chords
    p->Ellipses = true;
    p->Circle(3000, 1500, 50); // one circle command
    p->Point(3500, 2500);
    p->Point(9000, 2500); // outside
    p->Rectangle({-100, 2000, 500, 2500});
    p->FrameRect({600, 2000, 800, 2100});
    p->FillRect({600, 2000, 800, 2100}); // nothing on a plotter
    p->SetClip({100, 100, 4100, 2870});
    const std::vector<tsinglepoint> road = {{0, 0}, {800, 300}, {1600, 200}, {2400, 900}, {3200, 700}, {4000, 1200}};
    p->Polyline(road);
    p->NoClip();
    p->SetPenColor(0xFFFFFF);
    const Status done = p->Done();
    ASSERT_TRUE(done.ok()) << done.message();
    p.reset();

    test::ExpectMatchesGolden(ReadBytes(out), "plotter/small.plt");
}

TEST_F(Plotter, HeaderAndTrailerFrameEvenAnEmptyPlot) {
    auto made = Thpploter::Init((dir_ / "empty.plt").string(), {0, 0, 16800, 11880}, {0, 0, 420, 297}, 10000);
    ASSERT_TRUE(made.ok()) << made.status().message();
    auto& p = made.value();
    p->SetClipToView();
    p->Line(-100, -100, -50, -50);
    p->TextOut({100, 100}, "text", 0, taLeft); // no desktop texts or pictures on a plotter
    p->DrawBitmap({100, 100}, tdevicebitmap{1, 1, {0}});
    const Status done = p->Done();
    ASSERT_TRUE(done.ok()) << done.message();
    const std::string esc(1, char(27));
    const std::vector<std::string> expected = {esc + "%-12345X@PJL JOB NAME = \"PRYX\"",
                                               "@PJL SET DRIVERVERSION = v4.31 ( Win3.1/95 )",
                                               "@PJL SET PALETTESOURCE = SOFTWARE",
                                               "@PJL SET RENDERMODE = COLOR",
                                               "@PJL SET COLORSPACE = SRGB",
                                               "@PJL SET RET = OFF",
                                               "@PJL SET PRINTAREA = FULLSIZE",
                                               "@PJL SET RESOLUTION = 300",
                                               "@PJL SET PAPERLENGTH = 16800",
                                               "@PJL SET PAPERWIDTH = 11880",
                                               "@PJL SET ORIENTATION = PORTRAIT",
                                               "@PJL SET MEDIANUMBER = 32753",
                                               "@PJL SET PAGE_MEMORY = 0",
                                               "@PJL SET NUM_BANDS = 0",
                                               "@PJL ENTER LANGUAGE = HPGL2",
                                               esc + "%0B",
                                               "in;PS16800,11880;SP1",
                                               esc + "%-12345X@PJL EOJ"};
    EXPECT_EQ(Lines(ReadBytes(dir_ / "empty.plt")), expected);
}

// A sheet higher than wide: HP-GL/2's PS names the length (the paper's feed, the x axis)
// first, and plotters and hp2xx lay the longer side there. The header names the longer side
// first and every point lies on that paper, the sheet turned a quarter as RO90 turns it:
// device (x, y) on the paper at (height - y, x).
TEST_F(Plotter, ASheetHigherThanWideIsTurnedOntoThePaperThePsCommandNames) {
    auto made = Thpploter::Init((dir_ / "portrait.plt").string(), {0, 0, 5656, 7832}, {0, 0, 5656, 7832}, 10000);
    ASSERT_TRUE(made.ok()) << made.status().message();
    auto& p = made.value();
    p->SetTransform(1, 1, 0, 0); // y up, as the plot's own transform has it
    p->SetClipToView();
    p->SetClip({100, 200, 5556, 7632});
    p->Line(10, 7800, 5600, 7800); // along the top of the sheet
    p->NoClip();
    ASSERT_TRUE(p->Done().ok());
    const std::vector<std::string> lines = Lines(ReadBytes(dir_ / "portrait.plt"));
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[8], "@PJL SET PAPERLENGTH = 7832");
    EXPECT_EQ(lines[9], "@PJL SET PAPERWIDTH = 5656");
    EXPECT_EQ(lines[16], "in;PS7832,5656;SP1");
    EXPECT_EQ(lines[17], "IW 7632,100,200,5556;PU32,10PD32,5600");
    EXPECT_EQ(lines[18], "IW;");
}

TEST_F(Plotter, CommandsShareLinesOfAtMostEightyCharacters) {
    auto p = UnitSheet("lines.plt");
    ASSERT_TRUE(p);
    p->SetPenWidth(0.5); // pen command with no colour yet: white
    p->SetPenColor(0x0000FF);
    p->SetPenColor(0x0000FF);
    p->Line(10, 980, 30, 960);
    p->Line(50, 940, 70, 920);
    for (int i = 0; i < 8; ++i)
        p->Line(100 + i, 500, 200 + i, 600);
    const std::vector<tsinglepoint> closed = {{1, 1}, {2, 1}, {2, 2}};
    p->ClosedPolyline(closed);
    const std::vector<tsinglepoint> triangle = {{0, 0}, {10, 0}, {5, 10}};
    p->FillPolygon(bsSolid, triangle, 0, nullptr);
    p->Point(500, 500); // radius of a 0.5 pen
    ASSERT_TRUE(p->Done().ok());
    const std::vector<std::string> lines = Lines(ReadBytes(dir_ / "lines.plt"));
    const std::vector<std::string> body(lines.begin() + 17, lines.end() - 1);
    const std::vector<std::string> expected = {
        "PW0.05;PC1,255,255,255;",
        "PW0.05;PC1,255,0,0;",
        "PU10,20PD30,40PU50,60PD70,80PU100,500PD200,400PU101,500PD201,400PU102,500",
        "PD202,400PU103,500PD203,400PU104,500PD204,400PU105,500PD205,400PU106,500",
        "PD206,400PU107,500PD207,400PU1,999PD2,999PD2,998PD1,999",
        "PU0,1000PM0PD10,1000PD5,990PM1;PM2FT10,100FPPU500,500CI0,10"};
    EXPECT_EQ(body, expected);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u);
}

TEST_F(Plotter, AFailedPlotLeavesTheTargetAlone) {
    const auto missing = Thpploter::Init((dir_ / "missing" / "x.plt").string(), {0, 0, 10, 10}, {0, 0, 10, 10}, 1000);
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.status().message().empty());

    // The target is a folder: the finished plot cannot take its place.
    std::filesystem::create_directory(dir_ / "busy.plt");
    auto made = Thpploter::Init((dir_ / "busy.plt").string(), {0, 0, 10, 10}, {0, 0, 10, 10}, 1000);
    ASSERT_TRUE(made.ok()) << made.status().message();
    const Status done = made.value()->Done();
    EXPECT_FALSE(done.ok());
    EXPECT_FALSE(done.message().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "busy.plt"));
    EXPECT_FALSE(HoldsTempFileOf(dir_, "busy.plt"));
}

TEST_F(Plotter, AnOldFileIsReplacedOnlyWhenThePlotIsDone) {
    std::ofstream(dir_ / "old.plt") << "old";
    auto p = UnitSheet("old.plt");
    ASSERT_TRUE(p);
    p->Line(0, 0, 10, 10);
    EXPECT_EQ(ReadBytes(dir_ / "old.plt"), "old");
    ASSERT_TRUE(p->Done().ok());
    EXPECT_NE(ReadBytes(dir_ / "old.plt").find("PU0,1000PD10,990"), std::string::npos);
}

TEST_F(Plotter, APlotThroughASymbolicLinkWritesTheLinkedFile) {
    std::filesystem::create_directory(dir_ / "plots");
    std::ofstream(dir_ / "plots" / "sheet.plt") << "old";
    std::filesystem::create_symlink("plots/sheet.plt", dir_ / "link.plt");
    auto p = UnitSheet("link.plt");
    ASSERT_TRUE(p);
    p->Line(0, 0, 10, 10);
    ASSERT_TRUE(p->Done().ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.plt"));
    EXPECT_NE(ReadBytes(dir_ / "plots" / "sheet.plt").find("PU0,1000PD10,990"), std::string::npos);
    EXPECT_FALSE(HoldsTempFileOf(dir_ / "plots", "sheet.plt"));
    EXPECT_FALSE(HoldsTempFileOf(dir_, "link.plt"));
}
