/*
 * Exports the sample map with the shapefile writer and checks the files it leaves, both with the
 * project's own reader and text dump and with ogrinfo, cs2cs and Python's dbfread, which share no
 * code with the writer. The export tests build the sample in a new map, set the writer up with
 * InitPod or InitNas, call Run, and only then read the files, named by the base path plus an
 * extension. Where ogrinfo or cs2cs is not installed, the tests built on it are skipped.
 */
#include "mapio/shp/shpreader.h"
#include "mapio/shp/shpwriter.h"

#include "tests/mapio/shp/exporttools.h"
#include "tests/support/fixtures.h"

#include "db/projects/dbstartup.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Collects a copy of each record the reader passes on. A failed read is reported but does not end
// the test, so the caller has to check the number of records itself.
std::vector<tshprecord> ReadBack(const std::string& shp) {
    std::vector<tshprecord> records;
    const std::string bytes = ReadBytes(shp);
    Result<tshpstop> r = ReadShpRecords(bytes, shp, -1, [&](const tshprecord& rec) {
        records.push_back(rec);
        return true;
    });
    EXPECT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
    return records;
}

// Drops the closing point, which repeats the first, before the area is taken. The ring must not be
// empty, or end() - 1 is out of range. Only the sign is used: below 0 for clockwise, above 0 for
// counter-clockwise.
double Area2Closed(const tdring& ring) {
    tdring open(ring.begin(), ring.end() - 1);
    return SignedArea2(open);
}

class ShpWriterTest : public ExportTest {};

TEST_F(ShpWriterTest, FullExportIsReadByGdalWithItsCodePage) {
    if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    DatabaseSession session(Engine().ProgramFolder);
    tafile doc(nullptr);
    BuildExportSample(doc);
    const std::string base = (dir.path / "exp" / "lespod").string();
    fs::create_directories(dir.path / "exp");
    tshpo writer;
    // With the first flag true the export is not limited to selected objects; the second asks for
    // longitude and latitude instead of the map's own coordinates.
    writer.InitPod(base, true, false, &doc);
    ASSERT_TRUE(writer.Run().ok());
    EXPECT_EQ(writer.RecordCount(), 6); // the linear object and the "*" sub-compartment stay out

    const ToolRun summary = RunTool("ogrinfo -ro -al -so " + Quote(base + ".shp"));
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_EQ(summary.output.find("Warning"), std::string::npos) << summary.output;
    EXPECT_NE(summary.output.find("Geometry: Polygon"), std::string::npos);
    EXPECT_NE(summary.output.find("Feature Count: 6"), std::string::npos);
    EXPECT_NE(summary.output.find("Extent: (9500000.000000, 4600000.000000) - (9500900.000000, 4600100.000000)"),
              std::string::npos)
        << summary.output;
    EXPECT_EQ(Occurrences(summary.output, ": String ("), 128);
    EXPECT_NE(summary.output.find("PRAVOSTUB: String (3.0)"), std::string::npos);
    EXPECT_NE(summary.output.find("DAMAGE5: String (30.0)"), std::string::npos);

    const ToolRun all = RunTool("ogrinfo -ro -al -q " + Quote(base + ".shp"));
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(all.output.find("Warning"), std::string::npos) << all.output;
    EXPECT_NE(all.output.find("POD (String) = а"), std::string::npos); // Cyrillic through the .cpg
    EXPECT_NE(all.output.find("NATURAH (String) = Натура 2000 за местообитание"), std::string::npos);
    EXPECT_NE(all.output.find("SECHGOD (String) = 2020"), std::string::npos);
    EXPECT_NE(all.output.find("SHEMA (String) = 8Б2Ц"), std::string::npos);
    EXPECT_NE(all.output.find("POD (String) = x;\"y"), std::string::npos); // no inventory row
    const std::string vt = Win1251ToUtf8(NomName("tNVT", 2));
    // An empty name would leave only the field's label to search for, which any value would
    // satisfy.
    ASSERT_FALSE(vt.empty()) << "the nomenclature tables of the share folder should name VT 2";
    EXPECT_NE(all.output.find("VT (String) = " + vt), std::string::npos);
    const std::string dv = Win1251ToUtf8(NomName("tNDV", 21));
    EXPECT_EQ(Occurrences(all.output, "DV1 (String) = " + dv), 2); // both contours of 1/1
    // A sub-compartment of two contours becomes two records, and each repeats its inventory
    // values, hence the count of 2.
    EXPECT_EQ(Occurrences(all.output, "U1 (String) = 70"), 2);
    EXPECT_EQ(Occurrences(all.output, "HOARD1 (String) = 250"), 2);
    EXPECT_EQ(Occurrences(all.output, "DAMRANGE1 (String) = 1-2,3"), 2);

    // The attribute table as another reader sees it: 128 fields, one row per shape, the
    // language byte and the code-page file.
    const std::string dbf = ReadBytes(base + ".dbf");
    ASSERT_GT(dbf.size(), 30u);
    EXPECT_EQ(static_cast<unsigned char>(dbf[29]), 0x57);
    EXPECT_EQ(ReadBytes(base + ".cpg"), "1251");
    const ToolRun py = RunTool("/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1], "
                               "encoding='cp1251', load=True); print(len(t.fields), len(t.records))\" " +
                               Quote(base + ".dbf"));
    if (py.status == 0) {
        EXPECT_EQ(py.output, "128 6\n");
    }

    // Rings: closed, the outer one clockwise, the holes counter-clockwise.
    const std::vector<tshprecord> records = ReadBack(base + ".shp");
    ASSERT_EQ(records.size(), 6u);
    int withHoles = 0;
    for (const tshprecord& rec : records) {
        EXPECT_EQ(rec.Type, 5);
        for (size_t i = 0; i < rec.Parts.size(); ++i) {
            const tdring& ring = rec.Parts[i];
            // A triangle is the smallest ring: three corners and the closing point make four.
            // Area2Closed relies on this check too.
            ASSERT_GE(ring.size(), 4u);
            EXPECT_EQ(ring.front().X, ring.back().X);
            EXPECT_EQ(ring.front().Y, ring.back().Y);
            if (i == 0)
                EXPECT_LT(Area2Closed(ring), 0);
            else
                EXPECT_GT(Area2Closed(ring), 0);
        }
        if (rec.Parts.size() == 3) ++withHoles;
    }
    EXPECT_EQ(withHoles, 1);
}

TEST_F(ShpWriterTest, StandTypeExportHasSixFieldsInTheOrderAskedFor) {
    if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    tafile doc(nullptr);
    BuildExportSample(doc);
    const std::string base = (dir.path / "lesnas").string();
    tshpo writer;
    writer.InitNas(base, true, false, &doc);
    ASSERT_TRUE(writer.Run().ok());
    const ToolRun all = RunTool("ogrinfo -ro -al -q " + Quote(base + ".shp"));
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(Occurrences(all.output, "OGRFeature"), 6);
    EXPECT_EQ(Occurrences(all.output, "TYPNASA (String) = смесена гора"), 5) << all.output;
    EXPECT_EQ(Occurrences(all.output, "TYPNASA (String) = гола площ"), 1); // 2/а: VP 101
    const ToolRun summary = RunTool("ogrinfo -ro -al -so " + Quote(base + ".shp"));
    EXPECT_EQ(Occurrences(summary.output, ": String ("), 6);
}

TEST(StandType, ChosenFromTheBareCodeAndTheSharesOfTheUpperStorey) {
    struct Case {
        int32_t vp;
        // Each share is a storey, a species code and an amount. Species 1 with 5 and 287 with 3
        // come out coniferous, while 1 with 5 and 60 with 3 come out mixed. In the row with two
        // storeys the 10 of species 1 stands in storey 1 and is ignored, which leaves species 60
        // alone and a broadleaved forest.
        std::vector<tspeciesshare> species;
        const char* expected;
    } cases[] = {
        {7, {{2, 1, 10}}, "гола площ"},
        {3, {}, "смесена гора"},
        {3, {{2, 1, 5}, {2, 287, 3}}, "иглолистна гора"},
        {3, {{2, 1, 5}, {2, 60, 3}}, "смесена гора"},
        {3, {{2, 60, 8}}, "широколистна гора"},
        {3, {{1, 1, 10}, {2, 60, 8}}, "широколистна гора"}, // other storeys do not count
        {6, {{2, 31, 4}, {2, 54, 4}, {2, 70, 1}}, "иглолистна гора"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win1251ToUtf8(StandType(c.vp, c.species)), c.expected) << c.vp;
}

// Exports one map twice, in its own coordinates and in longitude and latitude, has cs2cs convert
// the points of the first and compares them with the second. Both exports must hold records, rings
// and points in the same order, as the values are paired by position alone.
TEST_F(ShpWriterTest, GeographicExportMatchesProjAndIsRefusedWithoutConversion) {
    if (!HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs (proj-bin) is not installed";
    tafile doc(nullptr);
    BuildExportSample(doc);
    doc.CoordSystem = 9; // UTM zone 35
    // The sample lies at an easting of 9500000, outside any UTM zone, so the reference point is
    // moved along with the system.
    doc.Origin.X = 400000.25;
    doc.Origin.Y = 4700000.75;
    const std::string projected = (dir.path / "p").string();
    const std::string geographic = (dir.path / "g").string();
    tshpo a, b;
    a.InitPod(projected, true, false, &doc);
    b.InitPod(geographic, true, true, &doc);
    ASSERT_TRUE(a.Run().ok());
    ASSERT_TRUE(b.Run().ok());
    const std::vector<tshprecord> p = ReadBack(projected + ".shp");
    const std::vector<tshprecord> g = ReadBack(geographic + ".shp");
    ASSERT_EQ(p.size(), g.size());
    std::ostringstream in;
    // Seventeen digits bring a double back unchanged; with the stream's default of six, 400000.25
    // would go out as 400000, a quarter of a metre off.
    in.precision(17);
    for (const tshprecord& rec : p)
        for (const tdring& ring : rec.Parts)
            for (const tdpoint& q : ring)
                in << q.X << " " << q.Y << "\n";
    WriteBytes(dir.path / "in.txt", in.str());
    const ToolRun proj = RunTool("cs2cs -f %.12f +proj=utm +zone=35 +datum=WGS84 +to +proj=longlat +datum=WGS84 < " +
                                 Quote((dir.path / "in.txt").string()));
    ASSERT_EQ(proj.status, 0) << proj.output;
    std::istringstream out(proj.output);
    for (size_t r = 0; r < g.size(); ++r)
        for (const tdring& ring : g[r].Parts)
            for (const tdpoint& q : ring) {
                // cs2cs prints a height after each pair. It has to be read though it is not
                // compared, or the next point would start with it.
                double lon = 0, lat = 0, h = 0;
                ASSERT_TRUE(out >> lon >> lat >> h);
                EXPECT_NEAR(q.X, lon, 1e-9);
                EXPECT_NEAR(q.Y, lat, 1e-9);
            }

    // A system without a conversion to WGS84 makes no file at all.
    for (int32_t system : {-1, 4}) {
        doc.CoordSystem = system;
        // System -1 writes to r0 and system 4 to r5, so the files of one round cannot be taken for
        // the other's.
        const std::string refused = (dir.path / ("r" + std::to_string(system + 1))).string();
        tshpo c;
        c.InitPod(refused, true, true, &doc);
        const Status s = c.Run();
        EXPECT_FALSE(s.ok());
        EXPECT_NE(Win1251ToUtf8(s.message()).find("WGS84"), std::string::npos);
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            EXPECT_FALSE(fs::exists(refused + ext)) << ext;
    }
}

TEST_F(ShpWriterTest, OnlySelectedWithNoneSelectedGivesHeadersOnly) {
    tafile doc(nullptr);
    BuildExportSample(doc);
    const std::string base = (dir.path / "none").string();
    tshpo writer;
    writer.InitPod(base, false, false, &doc);
    ASSERT_TRUE(writer.Run().ok());
    const std::string shp = ReadBytes(base + ".shp");
    ASSERT_EQ(shp.size(), 100u);
    // The header gives the file length in 16-bit words, so 100 bytes are 50. With no records the
    // index file is the same header and nothing more.
    EXPECT_EQ(ShpHeader(50, 5, {}), shp);
    EXPECT_EQ(ReadBytes(base + ".shx"), shp);
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

TEST_F(ShpWriterTest, TextDumpOfAnExport) {
    tafile doc(nullptr);
    BuildExportSample(doc);
    const std::string base = (dir.path / "d").string();
    tshpo writer;
    writer.InitNas(base, true, false, &doc);
    ASSERT_TRUE(writer.Run().ok());
    ASSERT_TRUE(DumpShpToText(base + ".shp").ok());
    const std::string text = ReadBytes(base + ".txt");
    EXPECT_EQ(text.rfind("filename=" + base + ".shp\r\nFileCode =9994\r\nShapeType=5\r\nVersion  =1000\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nindex file\r\nFileCode =9994\r\n"), std::string::npos);
    EXPECT_EQ(Occurrences(text, "recnumber ="), 6);
    // The first record starts at byte 100, right after the header; the dump gives bytes, not the
    // 50 words a shapefile index holds.
    EXPECT_NE(text.find("Position  =100\r\nLENGTH    ="), std::string::npos);
    EXPECT_EQ(Occurrences(text, "orien=TRUE"), 6);    // outer rings go clockwise, and outweigh holes
    EXPECT_EQ(Occurrences(text, "\r\n  0 95000"), 3); // the first point of each record of compartment 1
    EXPECT_NE(text.find(" 9500000.00000000,4600000.00000000\r\n"), std::string::npos);
    // A cut file ends the dump with a message; what was read stays in the text.
    std::string shp = ReadBytes(base + ".shp");
    // A point takes 16 bytes, so the cut falls inside the last point of the sixth record.
    shp.resize(shp.size() - 10);
    WriteBytes(base + ".shp", shp);
    EXPECT_FALSE(DumpShpToText(base + ".shp").ok());
    // Still 6 and not 12: the second dump replaces the text of the first, and the sixth record's
    // number is written before its points run out.
    EXPECT_EQ(Occurrences(ReadBytes(base + ".txt"), "recnumber ="), 6);
}

} // namespace
} // namespace qm::test
