// The point files of the transformation dialog: each reader on hand-made files (line ends,
// header lines, junk), the writers byte for byte, and the conversion of the grid's rows
// against PROJ's cs2cs.
#include "georef/transform/pointfiles.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "geo/dms.h"
#include "georef/transform/pointgrid.h"
#include "tests/support/enginereset.h"
#include "tests/support/peers.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <unistd.h>

namespace qm {
namespace {

// The degree sign as one Windows-1251 byte, the form in which the grid cells hold it. Keeping it
// in a string of its own also stops the hex escape from swallowing digits that follow: "\xB030"
// would be read as one longer escape.
const std::string kDeg = "\xB0";

// Members are built in order, so the engine is reset before the list exists, and the list is
// destroyed first. Reads within one test share the list, which lets a test check that a refused
// read leaves the earlier points in place.
class PointFiles : public ::testing::Test {
protected:
    test::EngineReset engine;
    tpointlist list;

    // The file name is fixed, so the labels and error texts expected below carry "pts.txt"
    // whatever the bytes are.
    Result<std::string> Read(tpointreader reader, std::string_view bytes) {
        return ReadPointText(list, reader, bytes, "pts.txt");
    }
    // Starts at row 1 because row 0 holds the column headings; RowCount() counts that heading row
    // too.
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> out;
        for (int32_t r = 1; r < list.Grid.RowCount(); ++r)
            out.push_back(list.Grid.Cell(col, r));
        return out;
    }
    // Rows of (number, new X, new Y, comment).
    void SetNew(const std::vector<std::array<std::string, 4>>& rows) {
        // One row more than the points, for the headings. The writers take their input from the
        // New columns, while the readers fill the Old ones, so this stands in for a finished
        // conversion.
        list.Grid.SetRowCount(1 + static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t r = static_cast<int32_t>(i) + 1;
            list.Grid.SetCell(pcNumber, r, rows[i][0]);
            list.Grid.SetCell(pcNewX, r, rows[i][1]);
            list.Grid.SetCell(pcNewY, r, rows[i][2]);
            list.Grid.SetCell(pcComment, r, rows[i][3]);
        }
    }
};

// Three lines without a point come first, then rows whose first coordinate is the easting. The
// reader has to notice the order from the values: 8712345.10 ends up in Y and 4712345.20 in X,
// although the file gives them the other way round.
TEST_F(PointFiles, TableSkipsHeaderLinesAndSwapsEastingFirstFiles) {
    ASSERT_TRUE(Read(prTable, "points\r\nN X Y\r\n---\r\n1 8712345.10 4712345.20\r\n 2  8712000 4712000 x\r\n").ok());
    // Two points and the heading row.
    EXPECT_EQ(list.Grid.RowCount(), 3);
    // The row number is right-aligned to six characters, so comparisons with this column need the
    // blanks.
    EXPECT_EQ(Column(pcRow), (std::vector<std::string>{"     1", "     2"}));
    EXPECT_EQ(Column(pcOldX), (std::vector<std::string>{"4712345.20", "4712000"}));
    EXPECT_EQ(Column(pcOldY), (std::vector<std::string>{"8712345.10", "8712000"}));
    EXPECT_EQ(list.Grid.Cell(pcOldY, 0), W1251("Стар Y"));
    EXPECT_EQ(list.PointFile, "pts.txt");
    EXPECT_EQ(list.FileLabel, W1251("Файл=pts.txt"));

    // Northing first; a short row is named, not read.
    const Result<std::string> shortRow = Read(prTable, "h\n7 4712345.2 8712345.1\n\n8 4\n");
    ASSERT_TRUE(shortRow.ok());
    EXPECT_EQ(Column(pcOldX), (std::vector<std::string>{"4712345.2"}));
    EXPECT_EQ(Column(pcOldY), (std::vector<std::string>{"8712345.1"}));
    // The number counts physical lines, including the heading and the blank one: "h" is 1, the
    // point is 2, the empty line is 3 and "8 4" is 4. The skipped heading is not reported.
    EXPECT_EQ(shortRow.value(), W1251("Ред 4 на файла не е точка и не е прочетен."));
    // Junk: no point, and the grid stays as it was.
    const Result<std::string> junk = Read(prTable, std::string("\x01\xff\n\x00\x01", 5));
    EXPECT_FALSE(junk.ok());
    // The point from the previous read is still there, so a failed read must not clear the grid
    // before it has found something to put in.
    EXPECT_EQ(Column(pcOldX), (std::vector<std::string>{"4712345.2"}));
}

// The Grid line of the export decides how the position column is parsed, so the same reader is run
// on UTM, on degrees with minutes and seconds, on decimal degrees, and on a grid name it must
// refuse.
TEST_F(PointFiles, GarminExportByGrid) {
    const std::string utm = "Header\tx\r\n\r\nGrid\tUTM\r\nDatum\tWGS 84\r\n\r\n"
                            "Waypoint\tP1\t\tx\t34 T 712345 4712345\tmore\r\n\r\n"
                            "Waypoint\tP2\ty\tz\t35 T 300000 4700000\r\n";
    ASSERT_TRUE(Read(prGarmin, utm).ok());
    EXPECT_EQ(Column(pcNumber), (std::vector<std::string>{"P1", "P2"}));
    // A UTM position reads zone, band, easting, northing. X is the northing here, so the last
    // number goes to X and the one before it to Y.
    EXPECT_EQ(Column(pcOldX), (std::vector<std::string>{"4712345", "4700000"}));
    EXPECT_EQ(Column(pcOldY), (std::vector<std::string>{"712345", "300000"}));
    // The two waypoints lie in different zones, 34 and then 35, yet the list gets a single system
    // for both. It is 8, the one the cs2cs comparison below pairs with zone 34.
    EXPECT_EQ(list.Source, 8);
    EXPECT_EQ(list.Target, 8);
    EXPECT_EQ(list.FileLabel, W1251("Файл=pts.txt UTM WGS 84"));

    const std::string dms = "Header\nGrid\tLat/Lon ddd" + kDeg + "mm'ss.s\"\nDatum\tWGS 84\n\n\n" +
                            "Waypoint\tA\tx\ty\tN42 30 05.5 E023 15 10.2\n";
    ASSERT_TRUE(Read(prGarmin, dms).ok());
    // The hemisphere letter is dropped and the blanks become degree, minute and second signs.
    // Digits stay as they were typed, so the longitude keeps its leading zero.
    EXPECT_EQ(Column(pcOldX), std::vector<std::string>{"42" + kDeg + "30'05.5\""});
    EXPECT_EQ(Column(pcOldY), std::vector<std::string>{"023" + kDeg + "15'10.2\""});
    EXPECT_NEAR(DmsToDeg(list.Grid.Cell(pcOldY, 1)), 23 + 15 / 60.0 + 10.2 / 3600, 1e-9);
    // The previous read left 8 here, so this shows that a geographic file sets the system itself
    // and does not keep the old one.
    EXPECT_EQ(list.Source, 9);

    const std::string d =
        "Header\nGrid\tLat/Lon hddd.ddddd" + kDeg + "\n\n\n\nWaypoint\tB\tx\ty\tN42.5015277 E023.2528472\n";
    ASSERT_TRUE(Read(prGarmin, d).ok());
    // The latitude 42.5015277 is exactly ten characters and survives whole; the longitude
    // 023.2528472 has eleven and loses its last digit.
    EXPECT_EQ(Column(pcOldX), std::vector<std::string>{"42.5015277" + kDeg});
    EXPECT_EQ(Column(pcOldY), std::vector<std::string>{"023.252847" + kDeg}); // ten characters

    // A copy is taken because the refused read works on the same list; comparing the row
    // afterwards shows that it was not touched.
    const tpointgrid before = list.Grid;
    EXPECT_FALSE(Read(prGarmin, "Grid\tMaidenhead\n").ok());
    EXPECT_EQ(list.Grid.Row(1), before.Row(1));
}

// One file mixes the four position forms, UTM, DMS, DM and D. The angles are all brought to
// degrees, minutes and seconds with four decimals, and the UTM metres to three decimals.
TEST_F(PointFiles, WaypointPlusFormsAndRefusals) {
    const std::string file = "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
                             "WP,UTM,  P1,35T ,300000.5,4700000.25,12/31/1989\r\n"
                             "WP,DMS,P2,42.300550000,23.151025000,x\r\n"
                             "WP,DM,P3,42.3009166,23.1517083\r\n"
                             "WP,D,P4,42.5,-23.25\r\n";
    ASSERT_TRUE(Read(prWaypointPlus, file).ok());
    EXPECT_EQ(list.Source, 9);
    EXPECT_EQ(list.Target, 9);
    EXPECT_EQ(list.FileLabel, W1251("Файл=pts.txt  WGS84"));
    EXPECT_EQ(Column(pcNumber), (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
    // The file has the easting first, 300000.5, and the northing second, so the pair is swapped on
    // its way into X and Y.
    EXPECT_EQ(list.Grid.Cell(pcOldX, 1), "4700000.250");
    EXPECT_EQ(list.Grid.Cell(pcOldY, 1), "300000.500");
    // DMS packs the angle into one number: in 42.300550000 the digits after the point are 30
    // minutes and then 05.50000 seconds.
    EXPECT_EQ(list.Grid.Cell(pcOldX, 2), "42" + kDeg + "30'05.5000\"");
    EXPECT_EQ(list.Grid.Cell(pcOldY, 2), "23" + kDeg + "15'10.2500\"");
    // In the DM form 42.3009166 means 42 degrees and 30.09166 minutes. The fraction 0.09166 times
    // 60 gives 5.4996 seconds, not a rounded 5.5.
    EXPECT_EQ(list.Grid.Cell(pcOldX, 3), "42" + kDeg + "30'05.4996\"");
    EXPECT_EQ(list.Grid.Cell(pcOldX, 4), "42" + kDeg + "30'00.0000\"");
    // A plain negative degree value keeps its sign in front of the degrees, while minutes and
    // seconds stay positive: -23.25 is -23 degrees 15 minutes.
    EXPECT_EQ(list.Grid.Cell(pcOldY, 4), "-23" + kDeg + "15'00.0000\"");

    const tpointgrid before = list.Grid;
    // The position line would be readable, but the file does not open with its Datum line, so the
    // whole file is refused. A datum other than WGS84 is refused with a message that names it.
    const Result<std::string> wrong = Read(prWaypointPlus, "Version,2\nWP,UTM,1,35T,1,2\n");
    EXPECT_EQ(wrong.status().message(), W1251("Грешен формат на файла"));
    const Result<std::string> datum = Read(prWaypointPlus, "Datum,NAD27\n");
    EXPECT_EQ(datum.status().message(), W1251("Грешен елипсоид NAD27\nТрябва да е WGS84"));
    EXPECT_EQ(list.Grid.Row(2), before.Row(2));
    // The label is checked as well as the grid: a refusal must leave the name of the last file
    // that was really read.
    EXPECT_EQ(list.FileLabel, W1251("Файл=pts.txt  WGS84"));
}

TEST_F(PointFiles, LeicaAndBoifReaders) {
    // A row without its longitude is named, not read with an empty one.
    const Result<std::string> leica =
        Read(prLeica, "Leica\nPt,Lat,Lon\n12,42 30 5.5 N,23 15 10.25 E, 0.0\n13,41 0 0\n");
    ASSERT_TRUE(leica.ok());
    EXPECT_EQ(Column(pcNumber), (std::vector<std::string>{"12"}));
    // The seconds keep the form they have in the file, 5.5 and not 05.5; this reader does not
    // reformat them as the Waypoint+ one does.
    EXPECT_EQ(Column(pcOldX), (std::vector<std::string>{"42" + kDeg + "30'5.5\""}));
    EXPECT_EQ(Column(pcOldY), (std::vector<std::string>{"23" + kDeg + "15'10.25\""}));
    EXPECT_EQ(leica.value(), W1251("Ред 4 на файла не е точка и не е прочетен."));

    ASSERT_TRUE(
        Read(prBoif, "NO.,\tName,\tCode,\tNorth,\tEast,\tH,\r\n0,\t  A1,\t z,\t4700000.5,\t8500000.25,\t 0,\r\n").ok());
    // The point number comes from the Name column, without the blanks around it, and not from the
    // running number 0 at the start of the row.
    EXPECT_EQ(Column(pcNumber), std::vector<std::string>{"A1"});
    EXPECT_EQ(Column(pcOldX), std::vector<std::string>{"4700000.5"});
    EXPECT_EQ(Column(pcOldY), std::vector<std::string>{"8500000.25"});
}

// These layouts are compared byte for byte, blanks and line ends included, so a change of one
// column width shows up here. The extension chooses between three layouts of the same table
// writer.
TEST_F(PointFiles, TableWritersByteForByte) {
    list.Target = 3;
    list.FileLabel = W1251("Файл=in.txt");
    // The cells carry the leading blanks a conversion leaves in them. The second row has no
    // number, so the writer has to supply one.
    SetNew({{"1", "  4712345.100", "  8712345.200", "3"}, {"", "  4700000.000", "  8700000.000", "x  1"}});
    const std::string name = CoordSystem(3).longName;
    Result<tpointwrite> txt = WritePointText(list, pwTable, ".txt");
    ASSERT_TRUE(txt.ok());
    // The number is padded so that the X column lines up: "1" is followed by eleven blanks and "
    // 2" by nine, twelve characters before the digits in both rows. Two of those blanks belong to
    // the cell itself.
    EXPECT_EQ(txt.value().bytes, W1251("Изходен Файл=in.txt\r\nKоординати в ") + name + "\r\n\r\n" +
                                     W1251("  Номер          X          Y  Забележка ") + "\r\n" +
                                     "1           4712345.100    8712345.200  3\r\n"
                                     "  2         4700000.000    8700000.000  x  1\r\n");
    // Writing changes the list: the number made up for the second row is stored back in the grid.
    EXPECT_EQ(list.Grid.Cell(pcNumber, 2), "  2");
    Result<tpointwrite> geo = WritePointText(list, pwTable, ".GEO");
    // In the .GEO layout the number is not padded, the comment column is left out, and a fixed
    // block of closing lines follows the last point.
    EXPECT_EQ(geo.value().bytes, W1251("Kоординати в ") + name +
                                     "\r\n1    4712345.100    8712345.200\r\n  2    4700000.000    8700000.000\r\n"
                                     "99999 0 0\r\n40\r\n1:2,0\r\n-1\r\n-1\r\n");
    Result<tpointwrite> kpt = WritePointText(list, pwTable, ".kpt");
    // The title line is cut off before the comparison, so this pins just the rows, which here end
    // in an extra " 0".
    EXPECT_EQ(kpt.value().bytes.substr(kpt.value().bytes.find("\r\n") + 2),
              "1    4712345.100    8712345.200 0\r\n  2    4700000.000    8700000.000 0\r\n");
    list.Target = 9;
    list.GeoChecked = true;
    // With the geographic box checked the title changes. Its fixed part is 23 bytes in
    // Windows-1251, one per letter, so 24 bytes take in the first byte of the system's name.
    EXPECT_EQ(WritePointText(list, pwTable, ".GEO").value().bytes.substr(0, 24),
              W1251("георафски координати в ") + CoordSystem(9).longName.substr(0, 1));
}

// The label under the grid names the file as the file dialog does; the table written
// from it is Windows-1251 text, with "?" for what that lacks.
TEST_F(PointFiles, TheLabelShowsTheNameWholeAndTheWrittenTableKeepsItsCodePage) {
    // Called directly and not through Read(), because the file name is the thing under test.
    ASSERT_TRUE(ReadPointText(list, prTable, "1 4712345.10 8712345.20\r\n", "/d/日本/точки.txt").ok());
    EXPECT_EQ(Win1251ToUtf8(list.FileLabel), "Файл=/d/日本/точки.txt");
    list.Target = 3;
    Result<tpointwrite> txt = WritePointText(list, pwTable, ".txt");
    ASSERT_TRUE(txt.ok());
    // Each of the two characters that Windows-1251 lacks becomes one question mark. They are
    // escaped in the literal because two question marks followed by a slash form the trigraph for
    // a backslash.
    EXPECT_EQ(txt.value().bytes.substr(0, txt.value().bytes.find("\r\n")), W1251("Изходен Файл=/d/\?\?/точки.txt"));
}

// The same good row goes through the four WGS84 writers, together with a row whose latitude is not
// an angle. The bad row must be missing from the output without stopping the good one.
TEST_F(PointFiles, GeographicWritersByteForByte) {
    list.Target = 9;
    const std::string lat = "42" + kDeg + "30'05.5000\"", lon = "23" + kDeg + "15'10.2500\"";
    SetNew({{"1", lat, lon, "35"}, {"bad", "x", lon, ""}});
    Result<tpointwrite> wp = WritePointText(list, pwWaypointPlus);
    ASSERT_TRUE(wp.ok());
    // The angle is packed the way the reader unpacks it: 42 degrees 30 minutes 05.5 seconds
    // becomes 42.300550000. The name is right-aligned to six characters.
    EXPECT_EQ(wp.value().bytes, "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
                                "WP,DMS,     1,42.300550000,23.151025000,12/31/1989,00:00:00,13-MAY-06 11:35\r\n");
    ASSERT_EQ(wp.value().messages.size(), 1u);
    // The message quotes the offending cell and gives the row, 2, not the point's own name "bad".
    EXPECT_EQ(wp.value().messages[0], W1251("Невалидна стойност \"x\"    2"));

    EXPECT_EQ(WritePointText(list, pwLeica).value().bytes, "1,42 30 5.5000 N,23 15 10.2500 E, 0.0\r\n");
    // The seconds are written as " 5.50000", with a blank where a leading zero could stand, so
    // whatever reads this back has to accept a blank after the minute sign.
    EXPECT_EQ(WritePointText(list, pwBoif).value().bytes, "NO.,\tName,\tCode,\tLAT.,\tLONG.,\tHeight(WGS84)\r\n"
                                                          "0,\t    1,\t z,\t42" +
                                                              kDeg + "30' 5.50000\",\t23" + kDeg +
                                                              "15'10.25000\",\t    0.0,\r\n");
    const std::string wpt = WritePointText(list, pwWpt).value().bytes;
    EXPECT_EQ(wpt.substr(0, 48), "H  SOFTWARE NAME & VERSION\r\nI  pryxwin 1.00 \r\n\r\n");
    EXPECT_NE(wpt.find("\r\nU  LAT LON DM\r\n\r\nH  IDNT   LATITUDE"), std::string::npos);
    // This format holds degrees and decimal minutes: 5.5 seconds are 0.0917 minutes, giving
    // N4230.0917, and 10.25 seconds give E02315.1708. The longitude has three digits for its
    // degrees, the latitude two.
    EXPECT_NE(wpt.find("\r\nW       1 N4230.0917 E02315.1708   07-NOV-00 00:00:00 -9999 28-OCT-00 16-01"
                       "                          0.00000e+00\r\n"),
              std::string::npos);

    // The BOIF file reads back into the same angles.
    ASSERT_TRUE(Read(prBoif, WritePointText(list, pwBoif).value().bytes).ok());
    EXPECT_NEAR(DmsToDeg(list.Grid.Cell(pcOldX, 1)), DmsToDeg(lat), 1e-9);
    EXPECT_NEAR(DmsToDeg(list.Grid.Cell(pcOldY, 1)), DmsToDeg(lon), 1e-9);
}

// A latitude past the poles or a longitude past the date line (a damaged or mistyped cell)
// is named like any bad cell and left out; the other rows are written. Its degrees would not
// fit the integer parts the writers split an angle into.
TEST_F(PointFiles, GeographicWritersNameAnglesPastTheirRange) {
    list.Target = 9;
    const std::string lat = "42" + kDeg + "30'05.5000\"", lon = "23" + kDeg + "15'10.2500\"";
    // One value is far too large for a 32-bit integer, the other only one degree past the limit,
    // so both the overflow and the plain range check are covered.
    const std::string farLat = "99999999999" + kDeg + "00'00\"", farLon = "181" + kDeg + "00'00\"";
    SetNew({{"1", lat, lon, ""}, {"2", farLat, lon, ""}, {"3", lat, farLon, ""}});
    for (tpointwriter writer : {pwWaypointPlus, pwLeica, pwBoif, pwWpt}) {
        SCOPED_TRACE(int(writer));
        const Result<tpointwrite> written = WritePointText(list, writer);
        ASSERT_TRUE(written.ok());
        // Only the literal part goes through W1251(); the cells are already in that code page, and
        // their degree byte alone is not valid UTF-8.
        EXPECT_EQ(written.value().messages,
                  (std::vector<std::string>{W1251("Невалидна стойност \"") + farLat + "\"    2",
                                            W1251("Невалидна стойност \"") + farLon + "\"    3"}));
        EXPECT_EQ(written.value().bytes.find("99999"), std::string::npos);
    }
}

TEST_F(PointFiles, UtmRowsAndRefusalsOfTheWgsWriters) {
    list.Target = 8;
    // The number has seven characters and the files take six, so 1234567 is written as 123456.
    SetNew({{"1234567", "4712345.250", "712345.500", "34"}});
    EXPECT_EQ(WritePointText(list, pwWaypointPlus).value().bytes,
              "Datum,WGS84,WGS84,0,0,0,0,0\r\nWP,UTM,123456,34T ,712345.500,4712345.250,12/31/1989,00:00:00,"
              "13-MAY-06 11:35\r\n");
    // Rows in metres do not stop the Leica writer: it turns them into degrees first, hence the
    // latitude beginning with 42. The .wpt writer, tested further down, refuses such rows.
    EXPECT_EQ(WritePointText(list, pwLeica).value().bytes.substr(0, 10), "123456,42 ");

    list.Target = 3;
    EXPECT_EQ(WritePointText(list, pwLeica).status().message(), W1251("Грешна координатна система"));
    list.Target = 8;
    // The grid still has a row, but an empty one is no point, so the writers report that points
    // are missing instead of producing an empty file.
    SetNew({{"", "", "", ""}});
    EXPECT_EQ(WritePointText(list, pwWaypointPlus).status().message(), W1251("Липсват точки"));
    EXPECT_EQ(WritePointText(list, pwLeica).status().message(), W1251("Липсват точки"));
}

TEST_F(PointFiles, WhatTheWritersWriteReadsBackPointForPoint) {
    // Names that begin with a letter as well as a digit; the first point is a point too.
    const std::vector<std::array<std::string, 4>> rows = {
        {"P1", "42" + kDeg + "30'05.5000\"", "23" + kDeg + "15'10.2500\"", "35"},
        {"2", "42" + kDeg + "31'00.0000\"", "23" + kDeg + "16'30.1250\"", "35"},
        {"A-3", "43" + kDeg + "01'59.9000\"", "25" + kDeg + "00'01.0000\"", "35"},
    };
    struct tcase {
        const char* name;
        tpointwriter writer;
        const char* extension;
        tpointreader reader;
    };
    // The table writer appears twice, since its two layouts differ in headings and in what follows
    // the coordinates, and the one table reader has to cope with both.
    const tcase cases[] = {{"Leica", pwLeica, ".TXT", prLeica},
                           {"Waypoint+", pwWaypointPlus, ".TXT", prWaypointPlus},
                           {"BOIF", pwBoif, ".TXT", prBoif},
                           {"N X Y", pwTable, ".TXT", prTable},
                           {"KPT", pwTable, ".KPT", prTable}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        list = tpointlist();
        // Needed before writing: the Leica writer refuses a target such as 3, and replacing the
        // list has just dropped the earlier setting.
        list.Target = 9;
        SetNew(rows);
        const Result<tpointwrite> written = WritePointText(list, c.writer, c.extension);
        ASSERT_TRUE(written.ok());
        ASSERT_TRUE(written.value().messages.empty());
        tpointlist back;
        const Result<std::string> read = ReadPointText(back, c.reader, written.value().bytes, "back.txt");
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.status().message());
        // An empty report means that no line was named as unread, so the heading lines the writers
        // produce must be recognised as headings.
        EXPECT_EQ(read.value(), "");
        ASSERT_EQ(back.Grid.RowCount(), 1 + static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t r = static_cast<int32_t>(i) + 1;
            // Some writers pad the number to a fixed width, so blanks around it are allowed to
            // differ.
            EXPECT_EQ(TrimSpaces(back.Grid.Cell(pcNumber, r)), rows[i][0]);
            // What was written from the New columns comes back in the Old ones. The angles have
            // four decimals of a second, and one unit in the last is about 2.8e-8 degrees, so the
            // tolerance leaves room for that digit to move.
            EXPECT_NEAR(DmsToDeg(back.Grid.Cell(pcOldX, r)), DmsToDeg(rows[i][1]), 1e-7);
            EXPECT_NEAR(DmsToDeg(back.Grid.Cell(pcOldY, r)), DmsToDeg(rows[i][2]), 1e-7);
        }
    }
}

// A waypoint without description: its empty column keeps its place, so the position is
// the position and not the altitude that follows it.
TEST_F(PointFiles, GarminExportKeepsEmptyColumnsInPlace) {
    struct tcase {
        std::string grid, position;
        std::string x, y;
    };
    // The position is given as the export writes it, and x and y as the cells must read. For UTM
    // this means the northing, the last number of the position, is x.
    const tcase cases[] = {
        {"UTM", "35 T 325012 4610020", "4610020", "325012"},
        {"Lat/Lon hddd.ddddd" + kDeg, "N42.50153 E023.25285", "42.50153" + kDeg, "023.25285" + kDeg},
        {"Lat/Lon hddd" + kDeg + "mm.mmm'", "N42 30.092 E23 15.171", "42" + kDeg + "30.092'", "23" + kDeg + "15.171'"},
        {"Lat/Lon ddd" + kDeg + "mm'ss.s\"", "N42 30 05.5 E23 15 10.2", "42" + kDeg + "30'05.5\"",
         "23" + kDeg + "15'10.2\""},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.grid);
        // The three waypoints lack a description, have one, and lack a position. Counting from the
        // Grid line and including the blank lines, the last of them is the eighth line, the one
        // named in the report.
        const std::string file = "Grid\t" + c.grid + "\r\nDatum\tWGS 84\r\n\r\n" +
                                 "Header\tName\tDescription\tType\tPosition\tAltitude\tDepth\r\n\r\n" +
                                 "Waypoint\t001\t\tUser Waypoint\t" + c.position + "\t512 m\t\r\n" +
                                 "Waypoint\t002\tизвор\tUser Waypoint\t" + c.position + "\t498 m\t\r\n" +
                                 "Waypoint\t003\t\tUser Waypoint\t\t500 m\t\r\n";
        const Result<std::string> read = Read(prGarmin, file);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(Column(pcNumber), (std::vector<std::string>{"001", "002"}));
        EXPECT_EQ(Column(pcOldX), (std::vector<std::string>{c.x, c.x}));
        EXPECT_EQ(Column(pcOldY), (std::vector<std::string>{c.y, c.y}));
        // The waypoint without a position is named.
        EXPECT_EQ(read.value(), W1251("Ред 8 на файла не е точка и не е прочетен."));
    }
}

TEST_F(PointFiles, LinesWithoutAPointAreNamedAndTheOthersRead) {
    struct tcase {
        const char* name;
        tpointreader reader;
        std::string file;
        std::vector<std::string> numbers, x;
        const char* unread; // the report
    };
    // In the Waypoint+ case the first position has no name and is still a point, with an empty
    // number. An unknown form and a coordinate with a letter in it are the two lines named, which
    // also exercises the plural wording of the report.
    const tcase cases[] = {
        {"Waypoint+ without a name",
         prWaypointPlus,
         "Datum,WGS84,WGS84,0,0,0,0,0\r\nWP,UTM,,35T ,300000.5,4700000.25,12/31/1989\r\nWP,XYZ,P9,1,2\r\n"
         "WP,UTM,P8,35T,3000x0,4700000\r\n",
         {""},
         {"4700000.250"},
         "Редове 3, 4 на файла не са точки и не са прочетени."},
        {"table with a text in place of a coordinate",
         prTable,
         "points\n1 4612345.1 325000\n2 4612345.1 x\n3 4612000 325100 k\n",
         {"1", "3"},
         {"4612345.1", "4612000"},
         "Ред 3 на файла не е точка и не е прочетен."},
        {"BOIF row without its longitude",
         prBoif,
         "NO.,\tName,\tCode,\tNorth,\tEast,\tH,\r\n0,\t  A1,\t z,\t4700000.5,\t8500000.25,\t 0,\r\n"
         "1,\t  A2,\t z,\t4700001.5\r\n",
         {"A1"},
         {"4700000.5"},
         "Ред 3 на файла не е точка и не е прочетен."},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<std::string> read = Read(c.reader, c.file);
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.status().message());
        EXPECT_EQ(Column(pcNumber), c.numbers);
        EXPECT_EQ(Column(pcOldX), c.x);
        // The report is in Windows-1251, and the expected text is kept in UTF-8 as the source has
        // it.
        EXPECT_EQ(Win1251ToUtf8(read.value()), c.unread);
    }
    // A file in which no line is a point leaves the grid as it was.
    const tpointgrid before = list.Grid;
    // The fields are separated by semicolons, which this reader does not split on. When nothing at
    // all can be read, the result is an error naming the file, not a success with a list of unread
    // lines.
    const Result<std::string> none = Read(prLeica, "12;42 30 5;23 15 10\n");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(Win1251ToUtf8(none.status().message()), "Във файла pts.txt няма точки, които да бъдат прочетени.");
    EXPECT_EQ(list.Grid.Row(1), before.Row(1));
}

// A point file a GPS program saved with a UTF-8 byte-order mark, or a DOS instrument program
// ended with its end-of-file byte (Ctrl-Z), reads as the file without them: the same points,
// the same lines named, where the mark made the first word no header (or the first point's
// number "п»ї1") and the byte a last line that is no point.
TEST_F(PointFiles, AByteOrderMarkOrAnEndOfFileByteReadsAsTheFileWithoutThem) {
    struct tcase {
        const char* name;
        tpointreader reader;
        std::string file;
    };
    const tcase cases[] = {
        {"N X Y", prTable, "1 4612345.1 325000\r\n2 4612000 325100\r\n"},
        {"Garmin", prGarmin,
         "Grid\tUTM\r\nDatum\tWGS 84\r\n\r\nHeader\tName\tDescription\tType\tPosition\r\n\r\n"
         "Waypoint\t001\t\tUser Waypoint\t35 T 325012 4610020\t512 m\t\r\n"},
        {"Waypoint+", prWaypointPlus,
         "Datum,WGS84,WGS84,0,0,0,0,0\r\nWP,UTM,P1,35T ,300000.5,4700000.25,12/31/1989\r\n"},
        {"Leica", prLeica, "12,42 30 5.5 N,23 15 10.25 E, 0.0\r\n"},
        {"BOIF", prBoif, "NO.,\tName,\tCode,\tNorth,\tEast,\tH,\r\n0,\t  A1,\t z,\t4700000.5,\t8500000.25,\t 0,\r\n"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        list = tpointlist();
        const Result<std::string> plain = Read(c.reader, c.file);
        ASSERT_TRUE(plain.ok()) << Win1251ToUtf8(plain.status().message());
        const std::vector<std::string> numbers = Column(pcNumber), x = Column(pcOldX), y = Column(pcOldY);
        // Without this, a reader that found nothing in either form would pass, since two empty
        // columns compare equal.
        ASSERT_FALSE(numbers.empty());
        // The mark alone, the end byte alone, and both together with the end byte doubled and a
        // line end after it, so trailing bytes must be dropped even when they do not close the
        // file exactly.
        for (const std::string& marked :
             {"\xEF\xBB\xBF" + c.file, c.file + "\x1A", "\xEF\xBB\xBF" + c.file + "\x1A\x1A\r\n"}) {
            // A fresh list, so that points left over from the plain read cannot make a failed one
            // look right.
            list = tpointlist();
            const Result<std::string> read = Read(c.reader, marked);
            ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.status().message());
            EXPECT_EQ(read.value(), plain.value());
            EXPECT_EQ(Column(pcNumber), numbers);
            EXPECT_EQ(Column(pcOldX), x);
            EXPECT_EQ(Column(pcOldY), y);
        }
    }
}

// The PCX5 file holds latitudes and longitudes: rows in metres are refused, not written as
// degrees.
TEST_F(PointFiles, WptWriterRefusesRowsInMetres) {
    test::TempDir dir;
    list.Target = 9;
    // The target is a system the writer could accept; it is the form of the cells, metres instead
    // of angles, that makes it refuse.
    SetNew({{"1", "4612345.10", "325432.00", "35"}, {"2", "4612000.00", "325000.00", "35"}});
    const Result<tpointwrite> metres = WritePointText(list, pwWpt);
    ASSERT_FALSE(metres.ok());
    EXPECT_EQ(Win1251ToUtf8(metres.status().message()),
              "Файлът .wpt приема само географски координати. Изберете \"Географски координати\" и трансформирайте "
              "точките.");
    EXPECT_FALSE(SavePointFile(list, dir.Folder() + "out", 2).ok());
    // The refusal has to come before the file is created, or the user would be left with an empty
    // or partial one.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out.wpt"));

    // One geographic row is enough for the file to be written. The row in metres is then named in
    // the messages, with both its values, and left out.
    SetNew({{"1", "42" + kDeg + "30'05.5000\"", "23" + kDeg + "15'10.2500\"", "35"},
            {"2", "4612000.00", "325000.00", "35"}});
    const Result<tpointwrite> mixed = WritePointText(list, pwWpt);
    ASSERT_TRUE(mixed.ok());
    EXPECT_NE(mixed.value().bytes.find("\r\nW       1 N4230.0917 E02315.1708 "), std::string::npos);
    EXPECT_EQ(mixed.value().bytes.find("W       2"), std::string::npos);
    EXPECT_EQ(mixed.value().messages,
              std::vector<std::string>{W1251("Не са географски координати \"4612000.00 325000.00\"    2")});
}

TEST_F(PointFiles, SaveChoosesWriterAndExtensionByFilter) {
    test::TempDir dir;
    list.Target = 9;
    SetNew({{"1", "4700000.000", "300000.000", "35"}});
    // Filter 3 decides the extension as well as the writer: the ".dat" the caller gave is replaced
    // by ".geo", and the list remembers the name really used.
    Result<std::vector<std::string>> saved = SavePointFile(list, dir.Folder() + "out.dat", 3);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(list.PointFile, dir.Folder() + "out.geo");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "out.geo"));
    ASSERT_TRUE(SavePointFile(list, dir.Folder() + "w", 5).ok());
    EXPECT_TRUE(std::filesystem::exists(dir.path / "w.txt"));
    // The filter numbers of the open dialog are their own series: 4, 7 and 8 here say nothing
    // about the numbers SavePointFile() takes.
    EXPECT_EQ(ReaderOfFilter(4), prGarmin);
    EXPECT_EQ(ReaderOfFilter(7), prTable);
    EXPECT_EQ(ReaderOfFilter(8), prBoif);
}

TEST_F(PointFiles, EveryReaderSurvivesJunkAndLongLines) {
    std::string junk;
    uint32_t state = 7;
    for (int i = 0; i < 20000; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same junk on
        // each run, so a failure can be repeated. The top byte is used because the low bits of
        // such a generator vary poorly.
        state = state * 1664525u + 1013904223u;
        junk += static_cast<char>(state >> 24);
    }
    // Two inputs put the junk behind a valid heading, since without it the Waypoint+ and Garmin
    // readers would stop at the first lines and never reach their row parsing. The rest try a
    // number of 100000 digits, blank lines and no bytes at all.
    const std::string inputs[] = {junk,
                                  "Datum,WGS84\n" + junk,
                                  "Grid\tUTM\n\n\n\n\n" + junk,
                                  "h\n1 " + std::string(100000, '9') + " x\n",
                                  "\n\n\n",
                                  ""};
    for (tpointreader reader : {prTable, prGarmin, prWaypointPlus, prLeica, prBoif})
        for (const std::string& input : inputs) {
            tpointlist fresh;
            (void)ReadPointText(fresh, reader, input, "junk.txt");
            // Whatever the read returned, the grid keeps its heading and at least one row. The
            // other results are ignored: the point is that converting and writing such a list does
            // not crash.
            EXPECT_GE(fresh.Grid.RowCount(), 2);
            fresh.Target = 9;
            fresh.ConvertPoints();
            for (tpointwriter writer : {pwTable, pwWaypointPlus, pwLeica, pwBoif, pwWpt})
                (void)WritePointText(fresh, writer);
        }
}

// --- Converting the rows --------------------------------------------------------------

bool Cs2csInstalled() {
    // The path comes from the build and may be empty when the tool was not found, so it is tested
    // before asking whether the file can be run.
    const std::string program = QM_CS2CS;
    return !program.empty() && access(program.c_str(), X_OK) == 0;
}

// cs2cs from WGS84 longitude/latitude to the UTM zone: easting, northing.
std::array<double, 2> Cs2csUtm(double lon, double lat, int zone) {
    const std::string command =
        "echo '" + std::to_string(lon) + " " + std::to_string(lat) + "' | " + std::string(QM_CS2CS) +
        " +proj=longlat +ellps=WGS84 +to +proj=utm +zone=" + std::to_string(zone) + " +ellps=WGS84 -f %.4f";
    // Zeros are returned when the tool cannot be started or prints something else. They lie far
    // from any expected coordinate, so the comparison fails instead of passing by chance.
    std::array<double, 2> out{};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    if (fscanf(pipe, "%lf %lf", &out[0], &out[1]) != 2) out = {};
    pclose(pipe);
    return out;
}

TEST_F(PointFiles, GeographicRowsAgreeWithCs2cs) {
    QM_NEED_TOOL(Cs2csInstalled(), "cs2cs (proj-bin)");
    struct tcase {
        double lon, lat;
        int target;
        int zone; // the zone cs2cs projects into
    };
    // The longitude 23.25 belongs to zone 34 but is also projected into 35. That shows the target
    // decides the zone, even for a point outside its usual six degrees.
    const tcase cases[] = {{23.25, 42.5, 8, 34}, {23.25, 42.5, 9, 35}, {26.5, 43.1, 9, 35}, {22.4, 41.7, 8, 34}};
    list.Grid.SetRowCount(1 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int32_t row = static_cast<int32_t>(i) + 1;
        // FormatDms() takes radians, while the cases are in degrees. The latitude goes to X and
        // the longitude to Y.
        list.Grid.SetCell(pcOldX, row, FormatDms(6, cases[i].lat * std::numbers::pi / 180));
        list.Grid.SetCell(pcOldY, row, FormatDms(6, cases[i].lon * std::numbers::pi / 180));
    }
    for (int target : {8, 9}) {
        // Source and target are the same system, yet there is work to do: the cells hold angles,
        // which are taken as geographic whatever the source says.
        list.Source = target;
        list.Target = target;
        list.ConvertPoints();
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Each pass converts the whole grid, but a case is checked only in the pass for its
            // own target.
            if (cases[i].target != target) continue;
            SCOPED_TRACE(i);
            const int32_t row = static_cast<int32_t>(i) + 1;
            const auto reference = Cs2csUtm(cases[i].lon, cases[i].lat, cases[i].zone);
            // cs2cs prints the easting first, and the easting is Y here, so the indices cross
            // over. The tolerance is five centimetres.
            EXPECT_NEAR(std::stod(list.Grid.Cell(pcNewY, row)), reference[0], 0.05);
            EXPECT_NEAR(std::stod(list.Grid.Cell(pcNewX, row)), reference[1], 0.05);
        }
    }
}

TEST_F(PointFiles, ProjectedRowsCommentsAndErrors) {
    // 1950 zone 8 -> Sofia: a shift with a stored window.
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/coordtrans.txt").ok());
    list.Source = 4;
    list.Target = 10;
    ASSERT_TRUE(list.CanConvertPoints());
    list.Grid.SetRowCount(5);
    // One row inside the area, one with X outside it, one with both outside, and one that is no
    // number, in the order of the four comments expected below.
    const std::vector<std::array<std::string, 2>> old = {
        {"4700000", "8500000"}, {"4900000", "8500000"}, {"4900000", "9000000"}, {"47x", "1"}};
    for (size_t i = 0; i < old.size(); ++i) {
        list.Grid.SetCell(pcOldX, static_cast<int32_t>(i) + 1, old[i][0]);
        list.Grid.SetCell(pcOldY, static_cast<int32_t>(i) + 1, old[i][1]);
    }
    list.ConvertPoints();
    // The result is right-aligned to 13 characters with three decimals. For this pair X moves by
    // -4680000 and Y by -8400000, so 4900000 in the second row gives 220000.
    EXPECT_EQ(list.Grid.Cell(pcNewX, 1), "    20000.000");
    EXPECT_EQ(list.Grid.Cell(pcNewY, 1), "   100000.000");
    // A good row gets its zone as comment. Being outside the area is a warning that names the axes
    // concerned, whereas the unreadable cell is an error.
    EXPECT_EQ(Column(pcComment), (std::vector<std::string>{"8", W1251("x  извън областта"), W1251("x y извън областта"),
                                                           W1251(" грешка")}));
    EXPECT_EQ(list.Grid.Cell(pcNewX, 2), "   220000.000"); // converted all the same
    (void)InitCoordSystems({});
}

TEST_F(PointFiles, GeographicRowWithoutConversionToTheTargetStaysEmpty) {
    list.Source = 10;
    // This test does not load the coefficient table, unlike the one above, and that is what leaves
    // the Sofia system out of reach.
    list.Target = 10; // no record from UTM to the Sofia system without coefficients
    // No row count is set first: a new list already has one row under the headings.
    list.Grid.SetCell(pcOldX, 1, "42" + kDeg + "30'00\"");
    list.Grid.SetCell(pcOldY, 1, "23" + kDeg + "15'00\"");
    list.ConvertPoints();
    EXPECT_EQ(list.Grid.Cell(pcNewX, 1), "");
    EXPECT_EQ(list.Grid.Cell(pcNewY, 1), "");
    // Longitude 23.25 falls into zone 34, which spans 18 to 24 degrees. The comment names that
    // zone so that the empty cells are explained.
    EXPECT_EQ(list.Grid.Cell(pcComment, 1), W1251("зона 34: няма преобразуване"));
}

TEST(PointListPairs, ProjectionsPageRules) {
    // This is a plain test without the fixture, so it needs its own engine reset, made before the
    // coefficients are loaded.
    test::EngineReset engine;
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/coordtrans.txt").ok());
    tpointlist list;
    // The first three fields are what the user has chosen; the last three are the expected answers
    // on converting the document, offering the geographic box, and converting points.
    struct tcase {
        int source, target;
        bool geoChecked;
        bool document, geoEnabled, points;
    };
    // The geographic box is expected only for the pairs made of systems 8 and 9. A system paired
    // with itself is refused for 3 but accepted for 9, so equality alone does not settle the
    // answer.
    const tcase cases[] = {
        {0, 10, false, false, false, false}, // 1970 K3 -> Sofia: no record
        {4, 10, false, true, false, true},   // 1950 zone 8 -> Sofia
        {8, 9, false, true, true, true},     // UTM 34 -> 35 through geographic coordinates
        {9, 9, true, true, true, true},      {3, 3, true, false, false, false}, {4, 5, false, true, false, true},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        list.Source = c.source;
        list.Target = c.target;
        list.GeoChecked = c.geoChecked;
        EXPECT_EQ(list.CanConvertDocument(), c.document);
        EXPECT_EQ(list.GeoEnabled(), c.geoEnabled);
        EXPECT_EQ(list.CanConvertPoints(), c.points);
    }
    (void)InitCoordSystems({});
}

} // namespace
} // namespace qm
