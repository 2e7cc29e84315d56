/*
 * Checks the KML writer for whole maps, compartments and single parcels, and the functions that
 * show the result in a viewer. Output is read back in three ways: as bytes for the exact header
 * and names, through xmllint and ogrinfo for form and feature counts, and against cs2cs for the
 * coordinates. Maps are built by BuildExportSample and then moved to UTM 35 by the fixture.
 * Systems without a conversion to WGS84 have to be refused.
 */
#include "mapio/kml/kmlwriter.h"

#include "tests/mapio/shp/exporttools.h"
#include "tests/support/memgrid.h"
#include "tests/support/messages.h"

#include "map/stringgrid.h"
#include "platform/shell/launcher.h"
#include "platform/shell/runtemp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class KmlTest : public ExportTest {
protected:
    // Puts the map in system 9 with a reference point that is not whole metres. If the fraction
    // were lost, points would move by 0.25 m, some 3e-6 degrees of longitude, far more than the
    // 1e-9 allowed below.
    void Utm35(tafile& doc) {
        doc.CoordSystem = 9;
        doc.Origin.X = 400000.25;
        doc.Origin.Y = 4700000.75;
    }
};

TEST(XmlEscape, EscapesMarkupAndDropsControls) {
    EXPECT_EQ(XmlEscape("1/a<b>&\"c'"), "1/a&lt;b&gt;&amp;&quot;c&apos;");
    // XML 1.0 does not admit the character 1 in any form, so it cannot be escaped; it becomes a
    // space.
    EXPECT_EQ(XmlEscape("Бор\x01"), "Бор ");
}

TEST_F(KmlTest, WholeMapIsWellFormedAndMatchesProj) {
    if (!HaveTool("xmllint") || !HaveTool("ogrinfo") || !HaveTool("cs2cs"))
        GTEST_SKIP() << "xmllint, GDAL or PROJ missing";
    tafile doc(nullptr);
    BuildExportSample(doc);
    Utm35(doc);
    const std::string file = (dir.path / "les.kml").string();
    ASSERT_TRUE(WriteKml(file, doc, true).ok());
    const std::string text = ReadBytes(file);
    // rfind with start 0 succeeds only if the text begins with this header, line ends of CR LF
    // included.
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://earth.google.com/kml/2.1\">\r\n"
                   "<Document>\r\n  <name>les.A</name>\r\n",
                   0),
        0u);
    EXPECT_NE(text.find("       <scale>0.1</scale>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<name> Podotdel 2/а</name>"), std::string::npos); // MIK name as UTF-8
    EXPECT_NE(text.find("<name>2/x;&quot;y</name>"), std::string::npos);

    const ToolRun lint = RunTool("xmllint --noout " + Quote(file));
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(lint.output, "");
    const ToolRun info = RunTool("ogrinfo -ro -al -q " + Quote(file));
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
    EXPECT_EQ(Occurrences(info.output, "OGRFeature("), 14) << info.output; // 7 polygons and their labels
    EXPECT_EQ(Occurrences(info.output, "POLYGON"), 7);

    // Every coordinate line against PROJ, to 1e-9 degrees.
    std::istringstream lines(text);
    std::string line;
    std::vector<std::pair<double, double>> written;
    while (std::getline(lines, line)) {
        // The leading blank in the format skips the indentation. Only lines with three numbers
        // separated by commas give 3, so lines of markup are passed over.
        double lon = 0, lat = 0, one = 0;
        if (std::sscanf(line.c_str(), " %lf,%lf,%lf", &lon, &lat, &one) == 3) written.emplace_back(lon, lat);
    }
    ASSERT_FALSE(written.empty());
    // The label of 2/а and the first corner of the "*" sub-compartment's ring.
    WriteBytes(dir.path / "in.txt", "400450.25 4700050.75\n400600.25 4700000.75\n");
    const ToolRun proj = RunTool("cs2cs -f %.12f +proj=utm +zone=35 +datum=WGS84 +to +proj=longlat +datum=WGS84 < " +
                                 Quote((dir.path / "in.txt").string()));
    std::istringstream out(proj.output);
    for (int i = 0; i < 2; ++i) {
        double lon = 0, lat = 0, h = 0;
        ASSERT_TRUE(out >> lon >> lat >> h);
        bool found = false;
        // The position in the file does not matter: it is enough that some written pair lies
        // within 1e-9 degrees of what PROJ gives.
        for (auto [x, y] : written)
            found = found || (std::fabs(x - lon) < 1e-9 && std::fabs(y - lat) < 1e-9);
        EXPECT_TRUE(found) << lon << " " << lat;
    }
}

TEST_F(KmlTest, NothingSelectedGivesHeaderAndClosingLinesOnly) {
    tafile doc(nullptr);
    BuildExportSample(doc);
    Utm35(doc);
    const std::string file = (dir.path / "none.kml").string();
    ASSERT_TRUE(WriteKml(file, doc, false).ok());
    const std::string text = ReadBytes(file);
    EXPECT_EQ(text.find("<Placemark>"), std::string::npos);
    // The two closing lines have 13 and 8 characters with their CR LF, 21 together.
    EXPECT_EQ(text.substr(text.size() - 21), "</Document>\r\n</kml>\r\n");
}

// Answers xdg-mime with a type and no program.
class tnoviewer : public tcommandrunner {
public:
    // For xdg-mime query filetype the third word is filetype and the KML type is the answer. Other
    // commands succeed with empty output, which is how a missing default program looks.
    tcommandresult Run(const std::vector<std::string>& argv) override {
        return argv.size() > 2 && argv[2] == "filetype" ? tcommandresult{0, "application/vnd.google-earth.kml+xml\n"}
                                                        : tcommandresult{0, ""};
    }
    bool Start(const std::vector<std::string>&) override { return true; }
};

TEST_F(KmlTest, ViewingWritesIntoTheRunFolderAndOnlyThoseFilesAreDeleted) {
    tafile doc(nullptr);
    BuildExportSample(doc);
    Utm35(doc);
    tnoviewer runner;
    // The runner is a local object, so the old one has to be put back before the test ends, or
    // later commands would go to a destroyed object.
    tcommandrunner* old = SetCommandRunner(&runner);
    dialogs.asked.clear();
    totdel* two = nullptr;
    ASSERT_TRUE(doc.FindOtdel("2", two));
    // The result is true although no viewer was found: the file has been written, and only the
    // message tells of the missing program.
    EXPECT_TRUE(ShowKmlOfOtdel(*two, doc.Origin.X, doc.Origin.Y, doc.CoordSystem));
    EXPECT_TRUE(ShowKmlOfPodotdel(*two->Pods, doc.Origin.X, doc.Origin.Y, doc.CoordSystem));
    SetCommandRunner(old);
    EXPECT_EQ(DialogTexts(dialogs),
              (std::vector<std::string>{"Нямате програма за KML файлове.", "Нямате програма за KML файлове."}));
    const std::string folder = RunTempFolder();
    std::vector<fs::path> ours;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".kml") ours.push_back(entry.path());
    // Two files for two calls, so the second did not overwrite the first.
    ASSERT_EQ(ours.size(), 2u);
    // Same folder and same extension, but not written by the program: deletion has to go by the
    // files it made and not by a pattern.
    const fs::path foreign = fs::path(folder) / "someone-else.kml";
    WriteBytes(foreign, "x");
    DeleteTempKmlFiles();
    for (const fs::path& p : ours)
        EXPECT_FALSE(fs::exists(p));
    EXPECT_TRUE(fs::exists(foreign));
    fs::remove(foreign);

    // No conversion to WGS84: refused with a message, no file.
    dialogs.asked.clear();
    doc.CoordSystem = -1;
    EXPECT_FALSE(ShowKmlOfMap(doc, (dir.path / "x.kml").string(), true));
    EXPECT_FALSE(fs::exists(dir.path / "x.kml"));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("WGS84"), std::string::npos);
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// The parcel form's coordinate grid: column 2 northing or latitude, column 3 easting or
// longitude, rows from 1.
using tgridstub = test::tmemgrid;

TEST_F(KmlTest, ParcelIsNamedByItsIdentifierAndClosed) {
    tgridstub grid;
    // Northing first, as in columns 2 and 3. The ring is left open here, so the writer has to
    // repeat the first corner itself.
    const char* rows[][2] = {{"4700000", "400000"}, {"4700000", "400100"}, {"4700100", "400100"}};
    for (int32_t r = 0; r < 3; ++r) {
        grid.SetCell(2, r + 1, rows[r][0]);
        grid.SetCell(3, r + 1, rows[r][1]);
    }
    const std::string file = (dir.path / "12345.67.89.kml").string();
    ASSERT_TRUE(WriteKmlOfImoti(file, "12345.67.89.kml", "12345.67.89", grid, 3, false, 4700050, 400050, 9).ok());
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("<name> Imot 12345.67.89</name>"), std::string::npos);
    EXPECT_NE(text.find("    <name>12345.67.89</name>\r\n        <Point>"), std::string::npos);
    EXPECT_EQ(text.find("<IconStyle>"), std::string::npos);
    std::vector<std::string> coords;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(",1\r") != std::string::npos) coords.push_back(line);
    ASSERT_EQ(coords.size(), 5u); // three corners, the first again, and the label
    EXPECT_EQ(coords[0], coords[3]);
    if (HaveTool("xmllint")) {
        EXPECT_EQ(RunTool("xmllint --noout " + Quote(file)).status, 0);
    }
    // A grid in degrees, minutes and seconds.
    tgridstub dms;
    // With the flag for degrees set, 42 30 00 is 42 + 30/60 = 42.5 and 23 15 00 is 23.25. KML
    // wants the longitude first, so the order turns round in the file.
    dms.SetCell(2, 1, "42 30 00");
    dms.SetCell(3, 1, "23 15 00");
    ASSERT_TRUE(WriteKmlOfImoti(file, "p.kml", "p", dms, 1, true, 4700050, 400050, 9).ok());
    EXPECT_NE(ReadBytes(file).find(" 23.2500000000,42.5000000000,1"), std::string::npos);
    // No conversion to WGS84: refused.
    EXPECT_FALSE(WriteKmlOfImoti(file, "p.kml", "p", grid, 3, false, 0, 0, -1).ok());
}

} // namespace
} // namespace qm::test
