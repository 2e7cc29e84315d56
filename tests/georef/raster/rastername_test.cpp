// The name of a picture added to a map: its own while no tile file, open raster or map's
// settings takes it, in any raster folder it is tiled into; then the map's name in front,
// numbered.
#include "georef/raster/rastername.h"

#include "georef/raster/bit.h"
#include "tests/georef/raster/rastertestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Each case takes the name in one way through its lambda, and the same picture is then named
// afresh, so the cases need no order among themselves.
TEST_F(RasterTest, ANewRasterKeepsItsNameWhileFreeAndThenTakesItsMapsInFront) {
    const std::string utm = dir.Folder() + "rasters_UTM35/", k9 = dir.Folder() + "rasters_1970K9/";
    const std::string map = dir.Folder() + "demo/LES.A";
    auto tiles = [](const std::string& folder, const char* name) { std::ofstream(folder + name) << "tiles"; };
    std::unique_ptr<tbit> holder;
    const struct {
        const char* what;
        std::string map;
        std::function<void()> taking;
        const char* expected;
    } cases[] = {
        {"nothing takes the name", map, [] {}, "scan.bmp"},
        {"its tile file in the picture's system", map, [&] { tiles(utm, "SCAN.bmppryx"); }, "LES_scan.bmp"},
        {"its tile file in the map's system", map, [&] { tiles(k9, "scan.BMPPRYX"); }, "LES_scan.bmp"},
        {"that and the map's name with it", map, [&] { tiles(utm, "scan.BMPPRYX"), tiles(k9, "LES_scan.BMPPRYX"); },
         "LES_scan_2.bmp"},
        {"a raster open holds the file", map,
         [&] {
             // This case writes no file of its own and the folders have just been emptied, so what
             // takes the name is the open raster's path.
             holder = std::make_unique<tbit>(tsinglerect{0, 0, 1, 1}, utm + "scan.BMPPRYX", nullptr, false);
         },
         "LES_scan.bmp"},
        {"another map's settings name it", map,
         [&] {
             fs::create_directories(dir.path / "other");
             std::ofstream(dir.path / "other" / "B.A") << "map";
             // The settings name scan.jpg while the new picture is scan.bmp: the stem counts, not
             // the extension.
             std::ofstream(dir.path / "other" / "B.ini") << "[bitmaps]\nbitmap0=scan.jpg,1\n";
         },
         "LES_scan.bmp"},
        {"a map without a file", "", [&] { tiles(utm, "scan.BMPPRYX"); }, "scan_2.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third folder is not made again below, since the case that needs it creates it.
        for (const std::string& folder : {utm, k9, dir.Folder() + "other"})
            fs::remove_all(folder);
        fs::create_directories(utm);
        fs::create_directories(k9);
        // Must come before the next taking: a raster still open from an earlier case would go on
        // holding the name.
        holder.reset();
        c.taking();
        const tbit raster(tsinglerect{0, 0, 1, 1}, dir.Folder() + "pictures/scan.bmp", nullptr, false);
        // The names in other maps' settings are gathered here, after the case has written them.
        // Without a map name there is nothing to put in front, so the number follows directly:
        // scan_2.bmp.
        EXPECT_EQ(NewRasterName(raster, c.map, {utm, k9}, RasterNamesOfMaps(dir.Folder(), c.map)), c.expected);
    }
}

} // namespace
} // namespace qm::test
