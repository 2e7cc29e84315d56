// The demo map printed, plotted, exported to JPEG and previewed in a frame whose scale is not
// the window's, as a user lays out the whole map on an A4 sheet at 1:35 000: the frame and
// its titles come out once and at the frame's scale whatever scale the window shows, the map
// stays inside the frame's box, and the preview shows the vertex dots as the printer makes
// them.
#include "app/forms/printmap.h"
#include "core/engine.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "reports/forms/printdlg.h"
#include "reports/forms/printpreview.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/fakeprinter.h"
#include "tests/support/officereaders.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

bool Yellow(QRgb p) {
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) < 120;
}
bool Red(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110;
}
bool Blue(QRgb p) {
    return qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110;
}

class PrintFrame : public test::DemoFormTest {
protected:
    void TearDown() override {
        if (form) form->OpenFilesHook = nullptr;
        test::DemoFormTest::TearDown();
    }
    // The window's frame at 1:35 000 around the whole demo map, the window at `window`.
    tramka& FrameAt35000(float window) {
        SetNomenclatureScale(window);
        tramka& frame = WindowFrame(*Window());
        frame.scale = 35000;
        frame.widthcm = float((frame.box.Right - frame.box.Left) / frame.scale * 100);
        frame.heightcm = float((frame.box.Bottom - frame.box.Top) / frame.scale * 100);
        frame.CalcBounds();
        return frame;
    }
    // The page printed to PDF at the window's scale, as an image of 100 dots per inch.
    QImage PrintedPage(float window, const std::string& name) {
        FrameAt35000(window);
        const std::string pdf = dir.Folder() + name + ".pdf";
        form->SetPrintTarget(QString::fromStdString(pdf));
        form->PrintActive();
        EXPECT_TRUE(std::filesystem::exists(pdf));
        if (const char* keep = std::getenv("QM_KEEP_PRINT"))
            std::filesystem::copy_file(pdf, std::string(keep) + "/" + name + ".pdf",
                                       std::filesystem::copy_options::overwrite_existing);
        test::RunShell("pdftoppm -r 100 -png -singlefile " + pdf + " " + dir.Folder() + name);
        return QImage(QString::fromStdString(dir.Folder() + name + ".png")).convertToFormat(QImage::Format_RGB32);
    }
    std::string Plot(float window, const std::string& name) {
        FrameAt35000(window);
        const std::string plt = dir.Folder() + name + ".plt";
        SetPlotFileDialog([&](QWidget*, tplotfileask& ask) {
            ask.FileName = QString::fromStdString(plt);
            return true;
        });
        form->PlotActive();
        SetPlotFileDialog({});
        std::stringstream text;
        text << std::ifstream(plt, std::ios::binary).rdbuf();
        return text.str();
    }
    QImage Jpeg(float window, const std::string& name) {
        FrameAt35000(window);
        const std::string jpg = dir.Folder() + name + ".jpg";
        form->OpenFilesHook = [jpg](const QString&, bool) { return QStringList{QString::fromStdString(jpg)}; };
        form->JpegOfPrint();
        return QImage(QString::fromStdString(jpg)).convertToFormat(QImage::Format_RGB32);
    }
};

// The print at 1:10 000 and at 1:35 000 in the window differs only inside the frame's box,
// where the map's signs take the window's sizes: every title is drawn once, at its size at
// the frame's scale.
TEST_F(PrintFrame, TheFramePrintsOnceAtItsOwnScaleWhateverTheWindowShows) {
    QM_NEED_TOOL(test::HavePoppler(), "poppler-utils");
    const QImage near = PrintedPage(10000, "window10000");
    const QImage far = PrintedPage(35000, "window35000");
    ASSERT_FALSE(near.isNull());
    ASSERT_EQ(near.size(), far.size());
    // The frame's outer line is the black drawn furthest up and left, 15 mm around the box;
    // the box is as large as the frame's paper size (100 pixels an inch).
    QRect black;
    for (int y = 0; y < near.height(); ++y)
        for (int x = 0; x < near.width(); ++x)
            if (qRed(near.pixel(x, y)) < 90 && qGreen(near.pixel(x, y)) < 90 && qBlue(near.pixel(x, y)) < 90)
                black |= QRect(x, y, 1, 1);
    const tramka& frame = WindowFrame(*Window());
    const auto pixels = [](double cm) { return int(std::lround(cm / 2.54 * 100)); };
    const QRect box =
        QRect(black.left() + pixels(1.5), black.top() + pixels(1.5), pixels(frame.widthcm), pixels(frame.heightcm))
            .adjusted(-3, -3, 3, 3);
    int map = 0;
    for (int y = 0; y < near.height(); ++y)
        for (int x = 0; x < near.width(); ++x)
            map += box.contains(x, y) && Yellow(near.pixel(x, y));
    ASSERT_GT(map, 1000) << "the map in the box";
    int titles = 0, outside = 0;
    for (int y = 0; y < near.height(); ++y)
        for (int x = 0; x < near.width(); ++x) {
            if (box.contains(x, y)) continue;
            titles += Red(near.pixel(x, y));
            const QRgb a = near.pixel(x, y), b = far.pixel(x, y);
            outside +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90;
        }
    EXPECT_GT(titles, 2000) << "the titles are printed";
    EXPECT_EQ(outside, 0) << "the frame and its titles do not follow the window's scale";
    EXPECT_EQ(Engine().CurrentScale, 35000);
}

// The plot is the frame's at its scale: the frame's part of the file is the same at either
// window scale, and it is drawn once.
TEST_F(PrintFrame, TheFramePlotsOnceAtItsOwnScale) {
    const std::string near = Plot(10000, "window10000"), far = Plot(35000, "window35000");
    const auto framePart = [](const std::string& plot) {
        const size_t from = plot.find("IW;");
        const size_t to = plot.find("IW ", from);
        return from == std::string::npos || to == std::string::npos ? std::string() : plot.substr(from, to - from);
    };
    ASSERT_FALSE(framePart(near).empty()) << near.substr(0, 2000);
    EXPECT_EQ(framePart(near), framePart(far));
    for (const std::string* plot : {&near, &far}) {
        size_t frames = 0;
        for (size_t at = plot->find("IW;"); at != std::string::npos; at = plot->find("IW;", at + 1))
            ++frames;
        EXPECT_EQ(frames, 1u);
    }
}

// "Принт в JPG" of a frame of 1:35 000 is drawn at 1:35 000, the scale its caption names,
// whether the window shows 1:10 000 or 1:35 000: the same picture size and the titles alike
// in both, and the map only inside the box, also when the box holds only a part of it.
TEST_F(PrintFrame, TheJpegOfThePrintIsAtTheFramesScaleWithTheMapOnlyInTheBox) {
    Nom().BmpPpi = 50;
    tramka& frame = FrameAt35000(10000);
    // A box around the middle of the map: the map runs beyond it on every side.
    const float w = frame.box.Right - frame.box.Left, h = frame.box.Bottom - frame.box.Top;
    const tsinglerect box{frame.box.Left + w / 4, frame.box.Top + h / 4, frame.box.Right - w / 4,
                          frame.box.Bottom - h / 4};
    frame.box = box;
    const QImage near = Jpeg(10000, "near");
    ASSERT_FALSE(near.isNull());
    frame.box = box;
    const QImage far = Jpeg(35000, "far");
    ASSERT_FALSE(far.isNull());
    if (const char* keep = std::getenv("QM_KEEP_PRINT")) near.save(QString(keep) + "/print-10000.png");
    EXPECT_EQ(near.size(), far.size()) << "the window's scale does not size the picture";

    const auto count = [](const QImage& image, bool (*kind)(QRgb), const QRect& skip) {
        int64_t n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += !skip.contains(x, y) && kind(image.pixel(x, y));
        return n;
    };
    // The frame's bounds at 50 pixels an inch and 1:35 000, measured on the picture; the box
    // in its pixels.
    FrameAt35000(10000);
    const double k = 50 / 25.4 * 1000 / 35000;
    EXPECT_NEAR(near.width(), (frame.Bounds.Right - frame.Bounds.Left) * k, 1.5);
    EXPECT_NEAR(near.height(), (frame.Bounds.Bottom - frame.Bounds.Top) * k, 1.5);
    const QRect inBox(int((box.Left - frame.Bounds.Left) * k), int((frame.Bounds.Bottom - box.Bottom) * k),
                      int((box.Right - box.Left) * k), int((box.Bottom - box.Top) * k));
    // The map's boundaries and vertex dots (a dot on the box's edge reaches its two pixels
    // beyond it).
    const auto mapInk = [](QRgb p) { return Yellow(p) || Blue(p); };
    EXPECT_GT(count(near, mapInk, QRect()), 100) << "the map is in the picture";
    EXPECT_EQ(count(near, mapInk, inBox.adjusted(-6, -6, 6, 6)), 0) << "the map stays inside the box";
    const int64_t titles = count(near, Red, inBox);
    EXPECT_GT(titles, 50) << "the titles are in the picture";
    EXPECT_NEAR(double(titles), double(count(far, Red, inBox)), double(titles) * 0.1)
        << "the titles at the frame's scale in both";
}

// The preview of the sheet shows the vertex dots as the printer makes them, two of its
// pixels: not at all on the whole sheet, where they are far below a screen pixel, and when
// zoomed in far enough to see them.
TEST_F(PrintFrame, ThePreviewShowsTheVertexDotsAsThePrintHasThem) {
    tramka& frame = FrameAt35000(10000);
    ASSERT_TRUE(Nom().PlotPoints);
    test::tfakeprinter printer;
    TPrintpreview preview(form.get(), {}, {}, Window()->Child().Files(), frame, printer);
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(WaitFor([&] { return preview.Completed() >= 1 && !preview.Painting(); }));
    // The dots: the blue that goes when they are switched off (the map has blue lines too).
    const auto dots = [&] {
        const auto blue = [&] {
            EXPECT_TRUE(preview.RenderNow());
            const QImage image = preview.Picture().convertToFormat(QImage::Format_RGB32);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += Blue(image.pixel(x, y));
            return n;
        };
        const int with = blue();
        Nom().PlotPoints = false;
        const int without = blue();
        Nom().PlotPoints = true;
        return with - without;
    };
    EXPECT_EQ(dots(), 0);
    if (const char* keep = std::getenv("QM_KEEP_PRINT")) preview.Picture().save(QString(keep) + "/preview-whole.png");
    // 1:35 000 at 600 dots per inch: a dot's radius is 2 / 600 inch, 2.96 m; at eight times
    // the sheet's view that is a few pixels.
    for (int i = 0; i < 3; ++i)
        preview.ZoomIn();
    EXPECT_GT(dots(), 100);
    preview.close();
}

} // namespace
} // namespace qm
