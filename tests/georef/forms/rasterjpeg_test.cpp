// The main window's JPEG exports through the Qt image surface: what is drawn lands in the
// picture where the world file says it lies.
#include "core/messagedialogs.h"
#include "core/realcanvas.h"
#include "georef/forms/rasterqt.h"
#include "georef/raster/imagecodecs.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/georef/raster/rastertestsupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

using RasterJpeg = RasterTest;

TEST_F(RasterJpeg, PrintWindowDrawsFramesAndDocumentIntoThePicture) {
    tafile map(nullptr);
    map.Origin = {500000, 4700000};
    Engine().CurrentScale = 10000;
    Nom().BmpPpi = 300;
    tprintframes frames;
    frames.Rect = {0, 0, 1000, 500};
    // A red block over the western half's lower half of the frame rectangle.
    frames.DrawFrames = [](bool&, trealcanvas& canvas) {
        canvas.SetBrush({bsSolid, 0x0000FF, nullptr});
        canvas.FillRect({0, 0, 500, 250});
    };
    const std::string path = dir.Folder() + "print.jpg";
    ASSERT_TRUE(ExportPrintToJpeg(map, path, frames));
    auto image = LoadJpegImage(path);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image.value().width, 1181);
    ASSERT_EQ(image.value().height, 591);
    auto red = [&](int x, int y) {
        const uint32_t p = image.value().At(x, y);
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    };
    EXPECT_TRUE(red(100, 500)); // south-west quarter
    EXPECT_FALSE(red(100, 100));
    EXPECT_FALSE(red(1000, 500));
}

// "Принт в JPG" of a 1:50 000 print window: a kilometre on the ground is 2 cm on the picture,
// 236 pixels at 300 pixels per inch, measured on the picture itself.
TEST_F(RasterJpeg, PrintWindowIsDrawnAtItsOwnScale) {
    tafile map(nullptr);
    map.Origin = {500000, 4700000};
    Engine().CurrentScale = 10000; // the screen's scale is not the print's
    Nom().BmpPpi = 300;
    tprintframes frames;
    frames.Rect = {0, 0, 2000, 1000};
    frames.PrintScale = 50000;
    frames.DrawFrames = [](bool&, trealcanvas& canvas) {
        canvas.SetBrush({bsSolid, 0x0000FF, nullptr});
        canvas.FillRect({0, 0, 1000, 500}); // a kilometre by half a kilometre
    };
    const std::string path = dir.Folder() + "print.jpg";
    ASSERT_TRUE(ExportPrintToJpeg(map, path, frames));
    auto image = LoadJpegImage(path);
    ASSERT_TRUE(image.ok());
    const trasterimage& picture = image.value();
    EXPECT_EQ(picture.width, 472);
    EXPECT_EQ(picture.height, 236);
    auto red = [&](int x, int y) {
        const uint32_t p = picture.At(x, y);
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    };
    int across = 0, down = 0;
    for (int x = 0; x < picture.width; ++x)
        across += red(x, picture.height - 10);
    for (int y = 0; y < picture.height; ++y)
        down += red(10, y);
    const double perMetre = 300 / 25.4 * 1000 / 50000;
    EXPECT_NEAR(across, 1000 * perMetre, 3); // the JPEG blurs the edges a little
    EXPECT_NEAR(down, 500 * perMetre, 3);
}

TEST_F(RasterJpeg, ScreenPictureAndAFailureThatIsShown) {
    tafile map(nullptr);
    QImage screen(40, 20, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    ASSERT_TRUE(ExportScreenToJpeg(map, dir.Folder() + "s.jpg", screen, {0, 0, 40, 20}));
    auto image = LoadJpegImage(dir.Folder() + "s.jpg");
    ASSERT_TRUE(image.ok());
    EXPECT_GT(image.value().At(5, 5) & 0xFF, 200u);
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    EXPECT_FALSE(ExportScreenToJpeg(map, dir.Folder() + "none/s.jpg", screen, {0, 0, 40, 20}));
    EXPECT_EQ(dialogs.asked.size(), 1u);
}

} // namespace
} // namespace qm::test
