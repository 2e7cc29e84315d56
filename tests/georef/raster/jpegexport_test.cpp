// The JPEG export with its world file, read back by gdalinfo, and the geographic positions of
// photo points checked against PROJ's cs2cs.
#include "georef/raster/jpegexport.h"

#include "core/codepage.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "georef/raster/imagecodecs.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/georef/raster/rastertestsupport.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <unistd.h>

namespace qm::test {
namespace {

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        while (fgets(buffer.data(), int(buffer.size()), pipe))
            out += buffer.data();
        pclose(pipe);
    }
    return out;
}

bool Available(const char* program) {
    return program[0] != '\0' && access(program, X_OK) == 0;
}

struct JpegExport : RasterTest {
    tafile map{nullptr};
    JpegExport() {
        map.Origin.X = 500000;
        map.Origin.Y = 4700000;
        Engine().CurrentScale = 10000;
        Nom().BmpPpi = 300;
    }
    ~JpegExport() override { Nom().BmpPpi = 300; }
};

// The picture is drawn at the print window's scale (the one its frame's caption names), and
// its world file gives the square pixels it has: one metre on the ground is k = 300 / 25.4
// x 1000 / scale pixels in both axes, whatever the rounding of the picture's size.
TEST_F(JpegExport, PrintWindowAtItsScaleWithSquarePixelsReadsInGdalinfo) {
    struct Case {
        float printScale; // 0: the current scale, 1:10 000
        int32_t width, height;
        const char* pixel; // metres, as the world file writes it
    };
    for (const Case& c : {Case{0, 1181, 591, "0.84666667"}, Case{10000, 1181, 591, "0.84666667"},
                          Case{50000, 236, 118, "4.23333333"}}) {
        SCOPED_TRACE(c.printScale);
        std::vector<tdevicerect> framed;
        tprintframes frames;
        frames.Rect = {0, 0, 1000, 500};
        frames.PrintScale = c.printScale;
        frames.DrawFrames = [&](bool&, trealcanvas& canvas) { framed.push_back(canvas.RectToDevice(frames.Rect)); };
        const timagedevicemaker maker = [&](trasterimage& image) -> std::unique_ptr<tcanvasdevice> {
            EXPECT_EQ(image.width, c.width);
            EXPECT_EQ(image.height, c.height);
            return std::make_unique<trecordingdevice>();
        };
        const std::string path = dir.Folder() + "print.jpg";
        ASSERT_TRUE(PrintToJpeg(map, path, frames, 2000, 2000, maker).ok());
        ASSERT_EQ(framed.size(), 1u);
        EXPECT_EQ(framed[0], (tdevicerect{0, 0, c.width, c.height}));
        auto image = LoadJpegImage(path);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image.value().width, c.width);
        EXPECT_EQ(image.value().height, c.height);
        EXPECT_EQ(ReadBytes(dir.path / "print.jpw"),
                  std::string(c.pixel) + "\r\n0.0\r\n0.0\r\n-" + c.pixel + "\r\n500000.00\r\n4700500.00\r\n");
        QM_NEED_TOOL(Available(QM_GDALINFO), "gdalinfo");
        const std::string info = RunCommand(std::string(QM_GDALINFO) + " " + path + " 2>/dev/null");
        EXPECT_NE(info.find("Size is " + std::to_string(c.width) + ", " + std::to_string(c.height)), std::string::npos)
            << info;
        const double pixel = std::stod(c.pixel);
        std::smatch m;
        const std::string text = info;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Origin = \(([-0-9.]+),([-0-9.]+)\))"))) << info;
        // GDAL takes the world file's corner as the centre of the first pixel; the program
        // takes it as the outer corner: GDAL's origin lies half a pixel further out.
        EXPECT_NEAR(std::stod(m[1]), 500000 - pixel / 2, 1e-6);
        EXPECT_NEAR(std::stod(m[2]), 4700500 + pixel / 2, 1e-6);
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Pixel Size = \(([-0-9.]+),([-0-9.]+)\))")));
        EXPECT_NEAR(std::stod(m[1]), 25.4 / 300 * (c.printScale > 0 ? c.printScale : 10000) / 1000, 1e-8);
        EXPECT_EQ(std::stod(m[2]), -std::stod(m[1])) << "square pixels";
    }
}

TEST_F(JpegExport, FailedJpegLeavesNeitherFile) {
    const trasterimage image = PatternImage(10, 10);
    const std::string path = dir.Folder() + "missing/screen.jpg";
    const Status s = SaveJpegOfRect(map, path, image, {0, 0, 10, 10});
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
    tprintframes frames;
    frames.Rect = {0, 0, 10, 10};
    const Status print = PrintToJpeg(map, path, frames, 100, 100, [](trasterimage&) {
        return std::unique_ptr<tcanvasdevice>(std::make_unique<trecordingdevice>());
    });
    ASSERT_FALSE(print.ok());
    // A folder that is not there is no shortage of memory: the user is told what failed.
    EXPECT_EQ(print.message().rfind(W1251("Картината не е записана: "), 0), 0u) << Win1251ToUtf8(print.message());
    EXPECT_NE(print.message().find("screen.jpg"), std::string::npos) << Win1251ToUtf8(print.message());
}

// A picture whose world file cannot take its place (a folder of that name) leaves the earlier
// picture as it was: a new picture beside the old world file would lie in the wrong place.
TEST_F(JpegExport, APictureIsReplacedOnlyWithItsWorldFile) {
    const std::string path = dir.Folder() + "screen.jpg";
    WriteBytes(dir.path / "screen.jpg", "old picture");
    std::filesystem::create_directories(dir.path / "screen.jpw" / "inside");
    const Status s = SaveJpegOfRect(map, path, PatternImage(10, 10), {0, 0, 10, 10});
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(ReadBytes(dir.path / "screen.jpg"), "old picture");
}

TEST_F(JpegExport, ScreenPictureGoesInAbsoluteCoordinates) {
    const trasterimage image = PatternImage(200, 100);
    ASSERT_TRUE(SaveJpegOfRect(map, dir.Folder() + "screen.jpg", image, {-100, 50, 100, 150}).ok());
    EXPECT_EQ(ReadBytes(dir.path / "screen.jpw"),
              "1.00000000\r\n0.0\r\n0.0\r\n-1.00000000\r\n499900.00\r\n4700150.00\r\n");
    auto back = LoadJpegImage(dir.Folder() + "screen.jpg");
    ASSERT_TRUE(back.ok());
    EXPECT_LE(ImageDifference(image, back.value()).first, 6.0);
}

TEST_F(JpegExport, MapToGeoAgreesWithCs2csAndFailsAsDocumented) {
    QM_NEED_TOOL(Available(QM_CS2CS), "cs2cs");
    struct Case {
        int system;
        float x, y;
        int zone;
    };
    // Offsets from (500000, 4700000): system 9 stays in zone 35 even west of 24 E.
    const Case cases[] = {{9, 0, 0, 35}, {9, -250000, -100000, 35}, {8, 100000, 50000, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        map.CoordSystem = c.system;
        double lat = 0, lon = 0;
        map.MapToGeo(c.x, c.y, lat, lon);
        ASSERT_NE(lat, 0);
        float x = 0, y = 0;
        if (c.system == 9 && lon >= 24) {
            ASSERT_TRUE(map.GeoToMap(x, y, lon, lat));
            EXPECT_NEAR(x, c.x, 0.01);
            EXPECT_NEAR(y, c.y, 0.01);
        }
        const std::string out = RunCommand(
            "echo " + std::to_string(500000.0 + c.x) + " " + std::to_string(4700000.0 + c.y) + " | " + QM_CS2CS +
            " -f %.9f +proj=utm +zone=" + std::to_string(c.zone) + " +datum=WGS84 +to +proj=longlat +datum=WGS84");
        double plon = 0, plat = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &plon, &plat), 2) << out;
        EXPECT_NEAR(lon, plon, 1e-7);
        EXPECT_NEAR(lat, plat, 1e-7);
    }
    for (int system : {-1}) { // undefined; 1970 K3 converts like every zone
        map.CoordSystem = system;
        double lat = 1, lon = 1;
        map.MapToGeo(0, 0, lat, lon);
        EXPECT_EQ(lat, 0);
        EXPECT_EQ(lon, 0);
        float x = 1, y = 1;
        EXPECT_FALSE(map.GeoToMap(x, y, 25, 42));
        EXPECT_EQ(x, 0);
    }
    map.CoordSystem = 9;
    double lat = 1, lon = 1;
    map.MapToGeo(-600000, 0, lat, lon); // easting below 0
    EXPECT_EQ(lat, 0);
    map.MapToGeo(-470000, 0, lat, lon); // about 21.3 E: outside 22..29
    EXPECT_EQ(lon, 0);
}

} // namespace
} // namespace qm::test
