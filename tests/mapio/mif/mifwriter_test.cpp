/*
 * Checks the MapInfo export as header text, as a .mif and .mid pair read back by GDAL, and where
 * nothing may be written. Each test fills a fresh tafile through BuildExportSample, gives it to
 * tmifwriter::Init with a base path and two flags, then asks for Header() or Run(). The .mif
 * carries header and geometry and the .mid the attribute rows, so a quoting slip shows up as
 * shifted columns.
 */
#include "mapio/mif/mifwriter.h"

#include "tests/mapio/shp/exporttools.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class MifWriterTest : public ExportTest {};

TEST_F(MifWriterTest, HeaderAsWritten) {
    tafile doc(nullptr);
    BuildExportSample(doc);
    doc.RecalcBounds();
    tmifwriter writer;
    writer.Init((dir.path / "a").string(), true, false, &doc);
    // Compared byte for byte, CRLF and the blank after Bounds included. The upper easting 9500900
    // is the 900 edge of the last contour in BuildExportSample, counted from 9500000.
    std::string expected = "Version 300\r\nCharset \"WindowsCyrillic\"\r\nDelimiter \";\"\r\nIndex 1\r\n"
                           "COORDSYS Nonearth\r\nUnits \"m\"\r\n"
                           "Bounds (9500000.00,4599960.00) (9500900.00,4600210.00) \r\nCOLUMNS 19\r\n";
    for (const char* column :
         {" NOMER CHAR(13)", " OTDEL CHAR(5)", " POD CHAR(8)", " AREA CHAR(8)", " LAREA CHAR(8)", " XA CHAR(10)",
          " VS CHAR(30)", " VP CHAR(30)", " VG CHAR(30)", " VT CHAR(30)", " ZEML CHAR(50)", " OBLAST CHAR(50)",
          " IZL CHAR(30)", " RELEF CHAR(30)", " STOPKLAS CHAR(30)", " NAKLON CHAR(2)", " PODPOAS CHAR(30)",
          " STROEJ CHAR(30)", " STATUS CHAR(30)"})
        expected += std::string(column) + "\r\n";
    expected += "DATA\r\n";
    EXPECT_EQ(writer.Header(), expected);
    // With the last Init flag set, the same document gives a header without COORDSYS and Bounds.
    tmifwriter geo;
    geo.Init((dir.path / "b").string(), true, true, &doc);
    EXPECT_EQ(geo.Header().find("COORDSYS"), std::string::npos);
    EXPECT_EQ(geo.Header().find("Bounds"), std::string::npos);
}

TEST_F(MifWriterTest, GdalReadsNineteenColumnsAndQuotedValues) {
    if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    tafile doc(nullptr);
    BuildExportSample(doc);
    const std::string base = (dir.path / "lespod").string();
    tmifwriter writer;
    writer.Init(base, true, false, &doc);
    ASSERT_TRUE(writer.Run().ok());
    EXPECT_EQ(writer.RegionCount(), 7); // every polygon, "*" included; the linear object has none

    const std::string mif = ReadBytes(base + ".mif");
    EXPECT_EQ(Occurrences(mif, "Brush (2,16777139)\r\n"), 7);
    EXPECT_EQ(Occurrences(mif, "REGION 3\r\n"), 1); // the sub-compartment with two cut-outs
    EXPECT_NE(mif.find(" 9500000.0000000000 4600000.0000000000\r\n"), std::string::npos);

    const ToolRun summary = RunTool("ogrinfo -ro -al -so " + Quote(base + ".mif"));
    ASSERT_EQ(summary.status, 0) << summary.output;
    // RunTool merges standard error into output, so GDAL's complaints are caught here even when it
    // exits with 0.
    EXPECT_EQ(summary.output.find("Warning"), std::string::npos) << summary.output;
    EXPECT_NE(summary.output.find("Feature Count: 7"), std::string::npos) << summary.output;
    // The summary prints one such line per field, so 19 hits match COLUMNS 19 in the header.
    EXPECT_EQ(Occurrences(summary.output, ": String ("), 19);

    const ToolRun all = RunTool("ogrinfo -ro -al -q " + Quote(base + ".mif"));
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(all.output.find("Warning"), std::string::npos) << all.output;
    // The name with ";" and a quote stays in its column; the next columns keep their places.
    EXPECT_NE(all.output.find("POD (String) =     x;\"y\n"), std::string::npos) << all.output;
    // NOMER joins compartment and sub-compartment with a slash: "2" and x;"y give 2/x;"y.
    EXPECT_NE(all.output.find("NOMER (String) = 2/x;\"y"), std::string::npos);
    // Decimal commas survive because the delimiter is ";", so "0,000" stays one value.
    EXPECT_EQ(Occurrences(all.output, "XA (String) =   0,000"), 7) << all.output;
    EXPECT_EQ(Occurrences(all.output, "NAKLON (String) = 25"), 2);
    EXPECT_NE(all.output.find("NOMER (String) = 2/а"), std::string::npos);
    EXPECT_NE(all.output.find("LAREA (String) = 1,9"), std::string::npos);
    EXPECT_NE(all.output.find("MULTIPOLYGON") == std::string::npos ? all.output.find("POLYGON ((")
                                                                   : all.output.find("MULTIPOLYGON"),
              std::string::npos);
}

TEST_F(MifWriterTest, QuotingAndRefusals) {
    // The whole value is wrapped in quotes and an inner quote is doubled; the ";" needs no escape
    // of its own.
    EXPECT_EQ(MidQuote("a;b\"c"), "\"a;b\"\"c\"");
    EXPECT_EQ(MidQuote(""), "\"\"");
    tafile doc(nullptr);
    BuildExportSample(doc);
    // No coordinate system: Run must refuse when the last flag is set, and leave neither file
    // behind.
    doc.CoordSystem = -1;
    const std::string base = (dir.path / "g").string();
    tmifwriter writer;
    writer.Init(base, true, true, &doc);
    EXPECT_FALSE(writer.Run().ok());
    EXPECT_FALSE(fs::exists(base + ".mif"));
    EXPECT_FALSE(fs::exists(base + ".mid"));
    // Only selected, none selected: the header alone.
    tmifwriter none;
    // The document still has CoordSystem -1, yet this run succeeds because the last flag is now
    // false.
    none.Init(base, false, false, &doc);
    ASSERT_TRUE(none.Run().ok());
    EXPECT_EQ(ReadBytes(base + ".mif"), none.Header());
    EXPECT_EQ(ReadBytes(base + ".mid"), "");
}

} // namespace
} // namespace qm::test
