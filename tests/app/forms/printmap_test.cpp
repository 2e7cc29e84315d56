// The demo map printed to PDF and plotted from its window, offscreen.
#include "app/forms/printmap.h"
#include "app/forms/printwiring.h"
#include "app/printplot.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "map/sheet/ramka.h"
#include "platform/shell/launcher.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"

#include <QDialog>
#include <QImage>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

namespace qm {
namespace {

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class trecordingrunner : public tcommandrunner {
public:
    std::vector<std::vector<std::string>> started;
    tcommandresult Run(const std::vector<std::string>&) override { return {}; }
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return true;
    }
};

class DemoPrint : public test::DemoFormTest {
protected:
    void PrepareForm() override { oldRunner = SetCommandRunner(&runner); }
    void TearDown() override {
        test::DemoFormTest::TearDown();
        SetCommandRunner(oldRunner);
        PlotterCommand().clear();
        SetPlotFileDialog({});
        SetPrintSetupDialog({});
    }
    trecordingrunner runner;
    tcommandrunner* oldRunner = nullptr;
};

// The sheet "Принт във файл" proposes for the window's frame, in centimetres.
std::pair<double, double> ProposedSheet(TMainForm& form) {
    double widthCm = 0, lengthCm = 0;
    SetPlotFileDialog([&](QWidget*, tplotfileask& ask) {
        widthCm = ask.WidthCm, lengthCm = ask.LengthCm;
        return false;
    });
    form.PlotActive();
    SetPlotFileDialog({});
    return {widthCm, lengthCm};
}

// pdfinfo's page count and page size in points, as "<pages> <width> <height>"; empty without
// pdfinfo.
std::string PdfPages(const std::string& pdf) {
    const std::string info = RunCommand("pdfinfo " + pdf);
    std::smatch pages, size;
    if (!std::regex_search(info, pages, std::regex("Pages: +([0-9]+)\n")) ||
        !std::regex_search(info, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")))
        return info.empty() ? std::string() : "unread: " + info;
    return pages[1].str() + " " + std::to_string(std::lround(std::stod(size[1]))) + " " +
           std::to_string(std::lround(std::stod(size[2])));
}

// The page of a sheet in centimetres, in whole points, as PdfPages gives it.
std::string SheetPage(std::pair<double, double> cm) {
    const auto points = [](double c) { return std::to_string(std::lround(c / 2.54 * 72)); };
    return "1 " + points(cm.first) + " " + points(cm.second);
}

// A PDF has no paper: its one page is the frame's sheet, the size "Принт във файл" proposes
// for it (larger than A4: an A4 page held the sheet's upper-left corner), and the drawing
// reaches it.
TEST_F(DemoPrint, TheDemoMapPrintsToPdfOnThePageOfItsSheet) {
    const std::pair<double, double> sheet = ProposedSheet(*form);
    ASSERT_GT(sheet.first, 21.0);
    ASSERT_GT(sheet.second, 21.0);
    const std::string pdf = dir.Folder() + "demo.pdf";
    form->SetPrintTarget(QString::fromStdString(pdf));
    const float scale = Engine().CurrentScale;
    form->PrintActive();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(Engine().CurrentScale, scale);
    const std::string pages = PdfPages(pdf);
    QM_NEED_TOOL(!pages.empty(), "pdfinfo");
    EXPECT_EQ(pages, SheetPage(sheet));
    // The drawing reaches the page: a good share of it is not white.
    ASSERT_EQ(std::system(("pdftoppm -r 30 -png -singlefile " + pdf + " " + dir.Folder() + "page").c_str()), 0);
    const QImage page(QString::fromStdString(dir.Folder() + "page.png"));
    ASSERT_FALSE(page.isNull());
    int64_t inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y).lightness() < 200) ++inked;
    EXPECT_GT(inked, page.width() * page.height() / 200);
    if (const char* keep = std::getenv("QM_KEEP_PRINT")) std::filesystem::copy_file(pdf, keep);
}

// "Печат" with "Печат във файл (PDF)" chosen in the print dialog: the program's printer writes
// the PDF on the sheet's page, and keeps its A4 paper for the next print.
TEST_F(DemoPrint, ThePrintDialogsPdfTakesTheSheetsPageAndLeavesThePaperAsItWas) {
    const std::pair<double, double> sheet = ProposedSheet(*form);
    const std::string pdf = dir.Folder() + "dialog.pdf";
    QPrinter& printer = ProgramPrinter();
    ASSERT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    const auto accepted = OnceOnDialog<QPrintDialog>([](QPrintDialog& dialog) { dialog.accept(); });
    Trigger("Печат");
    const bool wrotePdf = printer.outputFormat() == QPrinter::PdfFormat;
    printer.setOutputFileName({});
    printer.setOutputFormat(QPrinter::NativeFormat);
    ASSERT_TRUE(*accepted);
    ASSERT_TRUE(wrotePdf);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string pages = PdfPages(pdf);
    QM_NEED_TOOL(!pages.empty(), "pdfinfo");
    EXPECT_EQ(pages, SheetPage(sheet));
}

TEST_F(DemoPrint, TheDemoMapPlotsToAFileThatThePlotterProgramGets) {
    const std::string plt = dir.Folder() + "demo.plt";
    SetPlotFileDialog([&](QWidget*, tplotfileask& ask) {
        EXPECT_TRUE(ask.FileName.endsWith(QStringLiteral(".plt")));
        EXPECT_GT(ask.WidthCm, 0);
        ask.FileName = QString::fromStdString(plt);
        return true;
    });
    // Without a plotter program the file's name is shown.
    form->PlotActive();
    ASSERT_TRUE(std::filesystem::exists(plt));
    std::stringstream text;
    text << std::ifstream(plt).rdbuf();
    EXPECT_EQ(text.str().rfind("\x1b%-12345X@PJL", 0), 0u);
    EXPECT_NE(text.str().find("PD"), std::string::npos);
    EXPECT_TRUE(runner.started.empty());
    ASSERT_FALSE(test::DialogTexts(dialogs).empty());
    EXPECT_NE(test::DialogTexts(dialogs).back().find("demo.plt"), std::string::npos);

    // With one, an overwrite refused writes and starts nothing; Yes plots and starts it.
    PlotterCommand() = "plotter-program";
    std::ofstream(plt) << "older";
    dialogs.answers.push_back(mrNo);
    form->PlotActive();
    std::stringstream kept;
    kept << std::ifstream(plt).rdbuf();
    EXPECT_EQ(kept.str(), "older");
    EXPECT_TRUE(runner.started.empty());
    dialogs.answers.push_back(mrYes);
    form->PlotActive();
    ASSERT_EQ(runner.started.size(), 1u);
    EXPECT_EQ(runner.started[0], (std::vector<std::string>{"plotter-program", plt}));
}

// A frame higher than wide plots on a sheet higher than wide: the file names the longer
// side first in PS (the paper's length, along which HP-GL/2 runs its x axis) and every
// point lies on that paper, as python reads the file; hp2xx, which lays PS's longer side
// along x and clips to it, draws the whole frame with the sheet's proportions.
TEST_F(DemoPrint, APortraitSheetLiesWholeOnThePaperThePlotFileNames) {
    // The print window 25 x 38 cm, as the print set-up gives it.
    tramka& frame = WindowFrame(*Window());
    frame.widthcm = 25;
    frame.heightcm = 38;
    frame.SizeBox();
    const std::string plt = dir.Folder() + "portrait.plt";
    double widthCm = 0, lengthCm = 0;
    SetPlotFileDialog([&](QWidget*, tplotfileask& ask) {
        widthCm = ask.WidthCm, lengthCm = ask.LengthCm;
        ask.FileName = QString::fromStdString(plt);
        return true;
    });
    form->PlotActive();
    ASSERT_TRUE(std::filesystem::exists(plt));
    ASSERT_GT(lengthCm, widthCm * 1.2) << "a sheet higher than wide";
    const long longer = std::lround(lengthCm * 400), shorter = std::lround(widthCm * 400);

    // What python reads: the paper PS names, and the extent of what is drawn without an input
    // window (the frame) and of the input windows themselves; points inside a window may lie
    // beyond it, the window cuts them.
    const std::string read =
        RunCommand("/usr/bin/python3 -c '"
                   "import re,sys\n"
                   "t=open(sys.argv[1],\"rb\").read().decode(\"latin-1\")\n"
                   "L,W=map(int,re.search(r\"PS(\\d+),(\\d+)\",t).groups())\n"
                   "e=[];clip=False\n"
                   "for m in re.finditer(r\"IW;|IW (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+);|P[UD](-?\\d+),(-?\\d+)\",t):\n"
                   "  g=m.groups()\n"
                   "  if m.group(0)==\"IW;\": clip=False\n"
                   "  elif g[0] is not None: clip=True;e+=[(int(g[0]),int(g[1])),(int(g[2]),int(g[3]))]\n"
                   "  elif not clip: e.append((int(g[4]),int(g[5])))\n"
                   "x=[a for a,b in e];y=[b for a,b in e]\n"
                   "print(L,W,min(x),min(y),max(x),max(y))' " +
                   plt);
    long L = 0, W = 0, minx = 0, miny = 0, maxx = 0, maxy = 0;
    ASSERT_EQ(std::sscanf(read.c_str(), "%ld %ld %ld %ld %ld %ld", &L, &W, &minx, &miny, &maxx, &maxy), 6) << read;
    EXPECT_EQ(L, longer);
    EXPECT_EQ(W, shorter);
    EXPECT_GE(minx, 0);
    EXPECT_GE(miny, 0);
    EXPECT_LE(maxx, L);
    EXPECT_LE(maxy, W);
    EXPECT_GT(double(maxx - minx), double(L) * 0.9) << "the frame spans the paper's length";

    QM_NEED_TOOL(test::HaveProgram("hp2xx"), "hp2xx");
    RunCommand("hp2xx -q -m png -d 40 -f " + dir.Folder() + "portrait.png " + plt);
    const QImage picture(QString::fromStdString(dir.Folder() + "portrait.png"));
    ASSERT_FALSE(picture.isNull());
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != QColor(Qt::white)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left);
    // The frame's proportions, whichever way hp2xx lays the paper.
    const auto ratio = [](double a, double b) { return std::max(a, b) / std::min(a, b); };
    EXPECT_NEAR(ratio(right - left, bottom - top), ratio(double(maxx - minx), double(maxy - miny)), 0.05)
        << "hp2xx draws the frame whole";
}

// The set-up loop: "Рамка" takes two clicked corners as the print window, "Премести" moves
// it to a click, an Escape leaves it; any other result ends the loop.
TEST_F(DemoPrint, PrintSetupDrawsAndMovesTheFrameOnTheMap) {
    TMapWindow* w = Window();
    std::vector<int> results = {PrintSetupDrawFrame, PrintSetupMoveFrame, PrintSetupMoveFrame, QDialog::Accepted};
    size_t shown = 0;
    // What the user does at each point capture, in order: clicks, then an Escape (a null
    // point). The second click shares x with the first and is no corner yet.
    std::deque<QPoint> steps = {{100, 100}, {100, 200}, {300, 250}, {50, 60}, {}};
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, w, [&] {
        if (steps.empty() || !w->Child().WaitingForPoint() || w->Child().Painting()) return;
        const QPoint p = steps.front();
        steps.pop_front();
        if (p.isNull())
            QTest::keyClick(w, Qt::Key_Escape);
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, p);
    });
    user.start(50);
    SetPrintSetupDialog([&](QWidget*, TMapWindow&, tramka&, bool withButtons) {
        EXPECT_TRUE(withButtons);
        return results[shown++];
    });
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    w->Child().WorldCanvas().ToWorld(100, 100, x1, y1);
    w->Child().WorldCanvas().ToWorld(300, 250, x2, y2);
    const double width = x2 - x1, height = y1 - y2;
    form->PrintSetupActive();
    ASSERT_EQ(shown, results.size());
    EXPECT_TRUE(steps.empty());
    const tramka& frame = WindowFrame(*w);
    double mx = 0, my = 0;
    w->Child().WorldCanvas().ToWorld(50, 60, mx, my);
    EXPECT_NEAR(frame.box.Left, mx, 2);
    EXPECT_NEAR(frame.box.Top, my, 2);
    EXPECT_NEAR(frame.box.Right - frame.box.Left, width, 2);
    EXPECT_NEAR(frame.box.Bottom - frame.box.Top, height, 2);
    ASSERT_TRUE(WaitIdle());
}

// While the frame is moved it follows the mouse: its box, drawn inverted over the picture,
// has its south-west corner under the pointer before the click places it there.
TEST_F(DemoPrint, TheMovedFrameFollowsTheMouse) {
    TMapWindow* w = Window();
    tramka& frame = WindowFrame(*w);
    trealcanvas& canvas = w->Child().WorldCanvas();
    const double pixels = std::fabs(canvas.ScaleX);
    const float width = float(120 / pixels), height = float(80 / pixels); // 120 x 80 pixels
    frame.type = 0;                                                       // shown as its box meanwhile
    frame.box = {frame.box.Left, frame.box.Top, frame.box.Left + width, frame.box.Top + height};
    frame.widthcm = float(width / frame.scale * 100);
    frame.heightcm = float(height / frame.scale * 100);
    const QPoint at(300, 400);
    QImage before;
    int changedWest = 0, changedEast = 0, changedInside = 0;
    bool moved = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, w, [&] {
        if (!w->Child().WaitingForPoint() || w->Child().Painting()) return;
        if (!moved) {
            before = w->Picture().copy();
            QTest::mouseMove(w, at);
            moved = true;
            return;
        }
        // The west and east sides at mid-height, and the middle of the box, against the
        // picture before the move.
        const QImage& now = w->Picture();
        auto changed = [&](int x, int y) {
            int n = 0;
            for (int dx = -1; dx <= 1; ++dx)
                n += now.pixel(x + dx, y) != before.pixel(x + dx, y);
            return n;
        };
        changedWest = changed(at.x(), at.y() - 40);
        changedEast = changed(at.x() + 120, at.y() - 40);
        changedInside = changed(at.x() + 60, at.y() - 40);
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    });
    user.start(50);
    std::vector<int> results = {PrintSetupMoveFrame, QDialog::Accepted};
    size_t shown = 0;
    SetPrintSetupDialog([&](QWidget*, TMapWindow&, tramka&, bool) { return results[shown++]; });
    form->PrintSetupActive();
    ASSERT_EQ(shown, results.size());
    EXPECT_GT(changedWest, 0);
    EXPECT_GT(changedEast, 0);
    EXPECT_EQ(changedInside, 0);
    double x = 0, y = 0;
    canvas.ToWorld(at.x(), at.y(), x, y);
    EXPECT_NEAR(frame.box.Left, x, 2 / pixels);
    EXPECT_NEAR(frame.box.Top, y, 2 / pixels);
    EXPECT_EQ(frame.type, 0);
    ASSERT_TRUE(WaitIdle());
}

// The window's frame goes back into "ramka.ini" beside the map when the window closes, and
// the next window of that map starts from it, and a store that fails says so and leaves
// what was there.
TEST_F(DemoPrint, TheFrameIsStoredBesideTheMapWhenTheWindowCloses) {
    TMapWindow* w = Window();
    const std::string ini = dir.Folder() + "data/demo/ramka.ini";
    // The screen shows the window's frame from the first drawing on, so it is the window's
    // and goes beside the map.
    EXPECT_TRUE(StoreWindowFrame(*w).ok());
    EXPECT_TRUE(std::filesystem::exists(ini));
    std::filesystem::remove(ini);

    tramka& frame = WindowFrame(*w);
    // Made around the map: its paper size follows the box, which drawing keeps.
    EXPECT_NEAR(frame.widthcm, (frame.box.Right - frame.box.Left) / frame.scale * 100, 1e-3);
    const tsinglerect box = frame.box;
    bool stop = false;
    trecordingdevice device;
    trealcanvas drawn(&device, {0, 0, 999, 999}, frame.Bounds);
    frame.Draw(stop, drawn);
    EXPECT_NEAR(frame.box.Right, box.Right, 1e-2);
    EXPECT_NEAR(frame.box.Bottom, box.Bottom, 1e-2);

    std::filesystem::create_directory(ini);
    const Status refused = StoreWindowFrame(*w);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("ramka.ini"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    std::filesystem::remove(ini);

    frame.box = {1000, 2000, 4000, 4000};
    frame.tn = 17;
    frame.p0x = 120;
    const std::string map = w->Child().CurFile()->FileName;
    w->Child().CurFile()->Saved = 1;
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    ASSERT_TRUE(std::filesystem::exists(ini));
    tramka stored;
    stored.LoadIni(ini);
    EXPECT_FLOAT_EQ(stored.box.Right, 4000);
    EXPECT_EQ(stored.tn, 17);
    EXPECT_FLOAT_EQ(stored.p0x, 120);
    // Nothing but the frame file is left beside the map.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Folder() + "data/demo"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Two windows of one folder share its "ramka.ini". A window whose frame was not changed
// since it read the file leaves it as the other window stored it; one whose frame was
// changed writes its own (the file's text is read as it lies on the disk).
TEST_F(DemoPrint, AnUnchangedFrameLeavesTheFrameAnotherWindowStored) {
    const std::string folder = dir.Folder() + "data/demo/";
    const std::string ini = folder + "ramka.ini";
    TMapWindow* first = Window();
    ASSERT_TRUE(StoreWindowFrame(*first).ok());
    std::filesystem::copy_file(folder + "MT2025.A", folder + "MT2.A");
    TMapWindow* second = form->NewMapWindow();
    ASSERT_TRUE(second->Child().FormOpen(folder + "MT2.A"));
    ASSERT_TRUE(WaitIdle());
    tramka& secondFrame = WindowFrame(*second);
    const auto fileText = [&] {
        std::ifstream in(ini, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const auto closeWindow = [&](TMapWindow* w) {
        const size_t before = size_t(form->MapWindows().size());
        for (int32_t i = 0; i < w->Child().Files().Count(); ++i)
            w->Child().Files().Doc(i)->Saved = 1;
        qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
        ASSERT_TRUE(WaitFor([&] { return size_t(form->MapWindows().size()) == before - 1; }));
    };

    WindowFrame(*first).tn = 17;
    closeWindow(first);
    ASSERT_NE(fileText().find("tn=17"), std::string::npos) << fileText();
    // Still as it read the file: the first window's frame stays.
    const std::string stored = fileText();
    EXPECT_TRUE(StoreWindowFrame(*second).ok());
    EXPECT_EQ(fileText(), stored);
    // Changed: its own goes in.
    secondFrame.tn = 23;
    EXPECT_TRUE(StoreWindowFrame(*second).ok());
    EXPECT_NE(fileText().find("tn=23"), std::string::npos) << fileText();
    // A frame whose file went away is stored again, changed or not.
    std::filesystem::remove(ini);
    closeWindow(second);
    EXPECT_NE(fileText().find("tn=23"), std::string::npos) << fileText();
}

} // namespace
} // namespace qm
