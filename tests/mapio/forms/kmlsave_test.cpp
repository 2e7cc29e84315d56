// Saving one parcel as a KML file the user names: the question, the file GDAL reads back,
// replacing an existing file, and failures that leave it as it was.
#include "mapio/forms/kmlsave.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "map/stringgrid.h"
#include "tests/support/memgrid.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <vector>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// A parcel's coordinate grid: column 2 northing, column 3 easting, rows from 1.
using tparcelgrid = test::tmemgrid;

// Runs SaveKmlOfImoti with no user present: AskKmlFile is swapped for a function that records the
// folder and name it is offered and returns answer, while dialogs collects the messages. dialogs
// has to be declared before scope, because members are initialised in order of declaration and
// scope is built from it.
class KmlSave : public ::testing::Test {
protected:
    void SetUp() override {
        // A square of 100 m in UTM zone 35 (system 9).
        const char* rows[][2] = {{"4700000.00", "400000.00"},
                                 {"4700000.00", "400100.00"},
                                 {"4700100.00", "400100.00"},
                                 {"4700100.00", "400000.00"}};
        // The grid counts rows from 1, so corner r goes into row r + 1.
        for (int32_t r = 0; r < 4; ++r) {
            grid.SetCell(2, r + 1, rows[r][0]);
            grid.SetCell(3, r + 1, rows[r][1]);
        }
        AskKmlFile = [this](QWidget*, const QString& folder, const QString& proposed) {
            offered.push_back({folder.toStdString(), proposed.toStdString()});
            return QString::fromStdString(answer);
        };
    }
    // AskKmlFile outlives the test object and holds its this pointer, so it has to be cleared
    // before the fixture goes away.
    void TearDown() override { AskKmlFile = nullptr; }
    // The spaces round the folder show whether it is trimmed before the question is put. 4700050,
    // 400050 is the middle of the square, northing first.
    bool Save(int32_t coordSys = 9) {
        return SaveKmlOfImoti(nullptr, "  " + dir.Folder() + "  ", "12.345.kml", "12.345", false, 4700050, 400050,
                              coordSys, grid, 4);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    tparcelgrid grid;
    std::string answer;
    std::vector<std::pair<std::string, std::string>> offered;
};

TEST_F(KmlSave, CancellingWritesNothing) {
    // answer is still empty here, and the save takes that as the user cancelling.
    EXPECT_FALSE(Save());
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, dir.Folder()); // trimmed
    EXPECT_EQ(offered[0].second, "12.345.kml");
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(KmlSave, TheChosenFileHoldsTheParcelAsGdalReadsIt) {
    QM_NEED_TOOL(!RunCapture("command -v ogrinfo").empty(), "ogrinfo");
    answer = dir.Folder() + "imot.kml";
    WriteBytes(answer, "an older file that the save replaces");
    ASSERT_TRUE(Save());
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"imot.kml"}); // no temporary file left beside it

    const std::string info = RunCapture("ogrinfo -ro -al " + answer);
    // Two features: the parcel's polygon and the point that carries its label.
    EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Name (String) =  Imot 12.345\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Name (String) = 12.345\n"), std::string::npos) << info;
    // The ring: the four corners and the first again, in degrees of WGS84 near 25.8 E 42.4 N.
    std::smatch ring;
    ASSERT_TRUE(std::regex_search(info, ring, std::regex(R"(POLYGON Z \(\(([^)]*)\)\))"))) << info;
    std::vector<std::pair<double, double>> points;
    const std::string coords = ring[1].str();
    // The literal 1 is the height of a vertex. A vertex with another height would not match, and
    // the count of five below would fail.
    const std::regex point(R"((-?[0-9.]+) (-?[0-9.]+) 1)");
    for (auto it = std::sregex_iterator(coords.begin(), coords.end(), point); it != std::sregex_iterator(); ++it)
        points.emplace_back(std::stod((*it)[1].str()), std::stod((*it)[2].str()));
    ASSERT_EQ(points.size(), 5u) << coords;
    EXPECT_EQ(points.front(), points.back());
    for (const auto& [lon, lat] : points) {
        EXPECT_NEAR(lon, 25.8, 0.1);
        EXPECT_NEAR(lat, 42.45, 0.1);
    }
    // Rows 1 and 2 share a northing while the easting goes from 400000 to 400100, so the longitude
    // must grow; a ring written in reverse would fail here.
    EXPECT_GT(points[1].first, points[0].first);   // east along the first side
    EXPECT_GT(points[2].second, points[1].second); // then north
    EXPECT_NE(info.find("POINT Z ("), std::string::npos) << info;
}

TEST_F(KmlSave, AFailureIsShownAndLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        std::string target;
        int32_t coordSys;
    } const cases[] = {
        {"a map system without WGS84", dir.Folder() + "imot.kml", -1},
        {"a folder that does not exist", dir.Folder() + "none/imot.kml", 9},
    };
    for (const Case& c : cases) {
        dialogs.asked.clear();
        // Written afresh for each case, so that what one case does to the file cannot decide the
        // result of the next.
        WriteBytes(dir.path / "imot.kml", "kept");
        answer = c.target;
        EXPECT_FALSE(Save(c.coordSys)) << c.what;
        ASSERT_EQ(dialogs.asked.size(), 1u) << c.what;
        EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("KML"), std::string::npos) << c.what;
        EXPECT_EQ(ReadBytes(dir.path / "imot.kml"), "kept") << c.what;
        // A temporary file left behind, or a folder none created by the save, would show up as a
        // second name.
        EXPECT_EQ(Files(), std::vector<std::string>{"imot.kml"}) << c.what;
    }
}

} // namespace
} // namespace qm::test
