/*
 * Checks the dialog that reads a Shapefile into a map, from what it shows on opening to the points
 * and lines it leaves in the document. The input files are made on the spot with ogr2ogr, so these
 * tests are skipped where GDAL is not installed. Opening the form reads the file's box and
 * proposes the coordinate systems and the reference point; clicking Button1 then converts and
 * stores the shapes. Stored points are relative to doc.Origin, so the tests add it back before
 * comparing.
 */
#include "mapio/forms/shpread.h"

#include "core/pointregistry.h"
#include "geo/coordtrans.h"
#include "map/elements/line.h"
#include "tests/mapio/shp/exporttools.h"
#include "tests/support/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Adds to the common fixture a way of making small Shapefiles out of rows of text.
class ShpReadDialog : public ZemTest {
protected:
    // Writes the rows under the fixed header id,name,wkt and has ogr2ogr turn them into a
    // Shapefile of the given geometry type; returns the path of the .shp. The geometry comes from
    // the wkt column, which is kept out of the attributes, so id is column 0 and name column 1. A
    // failed run is reported but the path is still returned.
    std::string Make(const std::string& name, const std::string& csvRows, const std::string& type) {
        WriteBytes(dir.path / (name + ".csv"), "id,name,wkt\n" + csvRows);
        const std::string shp = (dir.path / (name + ".shp")).string();
        const ToolRun run =
            RunTool("ogr2ogr -f 'ESRI Shapefile' " + Quote(shp) + " " + Quote((dir.path / (name + ".csv")).string()) +
                    " -lco ENCODING=UTF-8 -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO -nlt " + type);
        EXPECT_EQ(run.status, 0) << run.output;
        return shp;
    }
};

TEST_F(ShpReadDialog, DegreesGiveTheZoneAndTheGridShowsTheAttributesInTheirCodePage) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("deg",
                                 "1,Бор,\"LINESTRING (22.4 41.3,23 42)\"\n"
                                 "2,Дъб,\"LINESTRING (24 42,24.9 42.5)\"\n",
                                 "LINESTRING");
    tafile doc(nullptr);
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    EXPECT_TRUE(form.windowTitle().endsWith(QString::fromStdString(" от " + shp)));
    EXPECT_EQ(form.LabelCount->text().toStdString(), "Брой обекти: 2 PolyLine");
    // The least longitude is 22.4 and the least latitude 41.3 over both lines; the label shows
    // them with two decimals and a decimal comma.
    EXPECT_EQ(form.LabelMin->text().toStdString(), "Xmin       22,40, Ymin       41,30");
    EXPECT_TRUE(form.cbGeographic->isChecked());
    EXPECT_FALSE(form.cbShpCoordSys->isEnabled());
    EXPECT_EQ(doc.CoordSystem, 3);
    // Entry i of the list stands for system i - 1, so system 3 is entry 4. The other tests rely on
    // the same shift when they choose entry 10 for system 9.
    EXPECT_EQ(form.cbDocCoordSys->currentIndex(), 4);
    ASSERT_EQ(form.Tabs->count(), 1);
    EXPECT_EQ(form.Tabs->tabText(0).toStdString(), "Тип на линия");
    auto* model = static_cast<QStandardItemModel*>(form.Grid->model());
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 1).data().toString().toStdString(), "Бор"); // UTF-8 by its .cpg
    EXPECT_EQ(model->index(1, 1).data().toString().toStdString(), "Дъб");
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(ShpReadDialog, DegreesWithoutAConversionStayOutAndAnotherSystemCanBeChosen) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("deg", "1,a,\"POINT (24.9 41.62)\"\n", "POINT");
    tafile doc(nullptr);
    doc.CoordSystem = 7; // 1930 zone 9: no conversion from UTM
    // Counted before the import, because the document may already hold points; the tests look only
    // at what is added after them.
    const int32_t before = doc.Points->Count();
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    ASSERT_TRUE(form.cbGeographic->isChecked());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Longitude 24.9 lies in UTM zone 35, which runs from 24 to 30 degrees, so that is the zone
    // named in the refusal.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("Няма преобразуване от UTM 27(6) зона 35 в "),
              std::string::npos)
        << Win1251ToUtf8(dialogs.asked[0].text);
    EXPECT_EQ(doc.Points->Count(), before);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // UTM zone 35 takes them.
    form.cbDocCoordSys->setCurrentIndex(10);
    // The same dialog is used again: the refusal left it open and its file loaded, so a new choice
    // of system is enough.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(doc.Points->Count(), before + 1);
    float x = 0, y = 0;
    doc.Points->GetPoint(before, x, y);
    // The meridian of zone 35 is 27 E. The point is 2.1 degrees west of it, at about 83 km a
    // degree in this latitude, so its easting is near 500000 - 175000 = 325000.
    EXPECT_NEAR(x + doc.Origin.X, 325000, 10000) << "metres of zone 35, west of its meridian";
    EXPECT_NEAR(y + doc.Origin.Y, 4609000, 10000);
}

// The tick is remembered for the next dialog of the run, but each file's own coordinates
// decide it: a file in metres after one in degrees is not read as degrees.
TEST_F(ShpReadDialog, AFileInMetresAfterOneInDegreesIsNotReadAsDegrees) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string inDegrees = Make("deg", "1,a,\"LINESTRING (24.9 41.62,25 41.7)\"\n", "LINESTRING");
    const std::string inUtm35 = Make("utm", "1,a,\"LINESTRING (325000 4609000,326000 4610000)\"\n", "LINESTRING");
    struct tcase {
        const char* name;
        const std::string& shp;
        bool degrees;
    } cases[] = {{"degrees", inDegrees, true}, {"then metres", inUtm35, false}, {"degrees again", inDegrees, true}};
    // One document serves all three rounds and its points pile up, which is why before is taken
    // anew in each round.
    tafile doc(nullptr);
    doc.CoordSystem = 9; // UTM 35
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = doc.Points->Count();
        TfShpRead form(nullptr, c.shp, &doc);
        form.show();
        EXPECT_EQ(form.cbGeographic->isChecked(), c.degrees);
        // Entry 10 is system 9, the same as the map's, so the file in metres needs no conversion.
        // For the files in degrees the tick decides instead.
        form.cbShpCoordSys->setCurrentIndex(10);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        form.FormClose();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_NE(Win1251ToUtf8(dialogs.asked.back().text).find("Прочетени обекти от шейп файла: 1"), std::string::npos)
            << Win1251ToUtf8(dialogs.asked.back().text);
        // Each file holds one line of two vertices, so exactly two points are added.
        ASSERT_EQ(doc.Points->Count(), before + 2);
        float x = 0, y = 0;
        doc.Points->GetPoint(before, x, y);
        // The degrees were picked only roughly to match the metres, hence 10 km of room; metres in
        // the map's own system must come back to the centimetre.
        EXPECT_NEAR(x + doc.Origin.X, 325000, c.degrees ? 10000 : 0.01);
        EXPECT_NEAR(y + doc.Origin.Y, 4609000, c.degrees ? 10000 : 0.01);
    }
}

// The columns of the program's own sub-compartment Shapefiles carry the forms' names.
TEST_F(ShpReadDialog, TheGridTitlesKnownColumnsByTheirNames) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    // Make cannot be used here because its header is fixed, and the column names are what is being
    // tested.
    WriteBytes(dir.path / "pods.csv", "OTDEL,POD,VT,own,wkt\n12,a,2,x,\"POINT (1 2)\"\n");
    const std::string shp = (dir.path / "pods.shp").string();
    const ToolRun run =
        RunTool("ogr2ogr -f 'ESRI Shapefile' " + Quote(shp) + " " + Quote((dir.path / "pods.csv").string()) +
                " -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO -nlt POINT");
    ASSERT_EQ(run.status, 0) << run.output;
    tafile doc(nullptr);
    TfShpRead form(nullptr, shp, &doc);
    QStringList titles;
    for (int c = 0; c < form.Grid->model()->columnCount(); ++c)
        titles << form.Grid->model()->headerData(c, Qt::Horizontal).toString();
    // The first three names are known and get their titles, while own is unknown and keeps the
    // name it has in the file. The wkt column is dropped, so four titles remain.
    EXPECT_EQ(titles, (QStringList{"Отдел", "Подотдел", "Вид територия", "own"}));
}

TEST_F(ShpReadDialog, ImportsAPolygonWithAHoleAsTwoClosedLinesOfTheChosenType) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("poly",
                                 "1,a,\"POLYGON ((8412345.6 4598765.4,8412445.6 4598765.4,8412445.6 4598865.4,"
                                 "8412345.6 4598765.4),(8412400 4598780,8412420 4598780,8412420 4598790,"
                                 "8412400 4598780))\"\n",
                                 "POLYGON");
    tafile doc(nullptr);
    doc.CoordSystem = 3;
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    // The least easting of the file is 8412345.6 and the least northing 4598765.4; both are taken
    // down to whole 100 km, giving 8400000 and 4500000.
    EXPECT_EQ(doc.Origin.X, 8400000);
    EXPECT_EQ(doc.Origin.Y, 4500000);
    EXPECT_EQ(form.edRefEast->text().toStdString(), "8400000.00");
    EXPECT_FALSE(form.cbGeographic->isChecked());
    form.edContourType->setText("300");
    // 300 is above what the field takes: the check returns false with a message. A valid number
    // returns true and also moves the list beside the field to that type.
    EXPECT_FALSE(form.LineTypeFieldExit(form.edContourType, form.cbContourType));
    EXPECT_EQ(DialogTexts(dialogs), (std::vector<std::string>{"Моля въведете по-малка стойност за тип линия."}));
    form.edContourType->setText("7");
    EXPECT_TRUE(form.LineTypeFieldExit(form.edContourType, form.cbContourType));
    EXPECT_EQ(form.cbContourType->currentData().toInt(), 7);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // One line for the outer ring and one for the hole.
    EXPECT_EQ(doc.LineCount(), 2);
    int closed = 0;
    // Lines are chained by type, so walking chain 7 also proves that both were given the type
    // chosen above.
    for (tline* line = doc.LineChains[7].Head; line; line = line->Next) {
        float x1, y1, x2, y2;
        doc.Points->GetPoint(line->First, x1, y1);
        doc.Points->GetPoint(line->Last, x2, y2);
        // Coordinates are compared rather than point numbers, so a ring counts as closed whether
        // its ends share one point or have two in the same place. The comparison adds 0 or 1.
        closed += x1 == x2 && y1 == y2;
    }
    EXPECT_EQ(closed, 2);
}

// Control points of zone 1970 K9 east of 24 E (data/control-points): BGS 2005 "KK" northing
// and easting, and 1970 K9 northing and easting, as the tables give them.
struct tcontrol {
    double kkN, kkE, k9N, k9E;
};
constexpr tcontrol kControl[] = {{4650982.4598, 439755.5258, 4526075.05, 8618614.672},
                                 {4624176.4751, 438644.7771, 4499250.188, 8618161.052},
                                 {4633232.0222, 421590.7294, 4507884.845, 8600890.527},
                                 {4662211.9031, 414485.3861, 4536681.736, 8593076.634}};
// Both this definition and the targets given to proj name the GRS80 ellipsoid and no datum, so
// cs2cs only changes the projection and makes no datum shift.
constexpr const char* kKk = "+proj=lcc +lat_1=42 +lat_2=43.333333333333336 +lat_0=42.667875683333333 +lon_0=25.5 "
                            "+x_0=500000 +y_0=4725824.3591 +ellps=GRS80";

// An empty map takes its reference point from the file's box in its own system: the stored
// singles then hold the points to the millimetre, and the import adds nothing to the error
// of the conversion itself. The points: in degrees and in UTM 35 as PROJ puts the control
// points; into UTM 35 they must lie where PROJ puts them, into 1970 K9 where the program's
// conversion puts them (which itself keeps to some centimetres of the K9 tables).
TEST_F(ShpReadDialog, AnImportIntoAnEmptyMapAddsNoErrorToTheConversion) {
    if (!HaveTool("ogr2ogr") || !HaveTool("cs2cs")) GTEST_SKIP() << "GDAL or PROJ missing";
    // The conversions the program reads from its folder at start.
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    // The loaded conversions are shared by the whole program. A destructor puts them back even
    // when a failed ASSERT leaves the test early.
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    // Sends the control points through cs2cs to the given system and returns them in the order of
    // kControl, X being the easting or longitude. EXPECT is used inside because ASSERT cannot
    // return from a function that has a value to give back.
    auto proj = [&](const std::string& to) {
        std::string in;
        // cs2cs takes the easting first, while the table lists the northing first. to_string keeps
        // six decimals, enough for the four in the table.
        for (const tcontrol& c : kControl)
            in += std::to_string(c.kkE) + " " + std::to_string(c.kkN) + "\n";
        WriteBytes(dir.path / "kk.txt", in);
        // Ten decimals of a degree are about a hundredth of a millimetre on the ground, so the
        // text adds no error that the checks could notice.
        const ToolRun run = RunTool(std::string("cs2cs -f %.10f ") + kKk + " +to " + to + " < " +
                                    Quote((dir.path / "kk.txt").string()));
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<tdpoint> out;
        std::istringstream lines(run.output);
        // cs2cs prints a height after each pair; it has to be read as well, or the next pair would
        // start with it.
        for (double x = 0, y = 0, h = 0; lines >> x >> y >> h;)
            out.push_back({x, y});
        EXPECT_EQ(out.size(), std::size(kControl));
        return out;
    };
    const std::vector<tdpoint> degrees = proj("+proj=longlat +ellps=GRS80");
    const std::vector<tdpoint> utm35 = proj("+proj=utm +zone=35 +ellps=GRS80");
    // Makes a point Shapefile with one row for each control point, keeping their order so that
    // shape i can later be compared with expected point i.
    auto file = [&](const std::string& name, const std::vector<tdpoint>& points) {
        std::string rows;
        char wkt[128];
        for (size_t i = 0; i < points.size(); ++i) {
            std::snprintf(wkt, sizeof wkt, "POINT (%.10f %.10f)", points[i].X, points[i].Y);
            rows += std::to_string(i + 1) + ",p,\"" + wkt + "\"\n";
        }
        return Make(name, rows, "POINT");
    };
    const std::string inDegrees = file("deg", degrees), inUtm35 = file("utm35", utm35);

    // The program's conversion of the control points from UTM 35 into K9, in doubles; it keeps
    // to the K9 tables within its own few centimetres.
    std::vector<tdpoint> k9;
    for (size_t i = 0; i < utm35.size(); ++i) {
        double n = 0, e = 0;
        // Transform takes and returns the northing first, while tdpoint holds the easting in X;
        // hence Y goes in before X and the result is stored as e, n.
        ASSERT_TRUE(CoordTransform(9, 3).Transform(utm35[i].Y, utm35[i].X, n, e));
        k9.push_back({e, n});
        EXPECT_LT(std::hypot(e - kControl[i].k9E, n - kControl[i].k9N), 0.05) << i;
    }

    // The files and the expected points are held by reference, so the strings and vectors above,
    // k9 included, have to exist and be filled before the table is built.
    struct tcase {
        const char* name;
        const std::string& shp;
        int shpSystem; // -1: degrees
        int mapSystem;
        const std::vector<tdpoint>& expected;
        // The strings are padded to ten characters, which is why 200000.00 starts with a space.
        // For K9 the least easting, about 8593077, gives 8500000 and the least northing, about
        // 4499250, gives 4400000.
        const char *east, *north; // the reference point the dialog shows: the least easting and
                                  // northing of the points there, in whole 100 km below
    } cases[] = {
        {"degrees into UTM 35", inDegrees, -1, 9, utm35, " 200000.00", "4600000.00"},
        {"degrees into 1970 K9", inDegrees, -1, 3, k9, "8500000.00", "4400000.00"},
        {"UTM 35 into 1970 K9", inUtm35, 9, 3, k9, "8500000.00", "4400000.00"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tafile doc(nullptr);
        doc.CoordSystem = c.mapSystem;
        TfShpRead form(nullptr, c.shp, &doc);
        form.show();
        EXPECT_EQ(form.cbGeographic->isChecked(), c.shpSystem < 0);
        if (c.shpSystem >= 0) {
            form.cbGeographic->setChecked(false);
            form.cbShpCoordSys->setCurrentIndex(c.shpSystem + 1);
            // Has to come after the file's system is set, because setting that one changes this
            // list too.
            form.cbDocCoordSys->setCurrentIndex(c.mapSystem + 1); // the file's system proposed it for the map
        }
        EXPECT_EQ(form.edRefEast->text().toStdString(), c.east);
        EXPECT_EQ(form.edRefNorth->text().toStdString(), c.north);
        const int32_t first = doc.Points->Count();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(doc.CoordSystem, c.mapSystem);
        ASSERT_EQ(doc.Points->Count() - first, int32_t(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            float x = 0, y = 0;
            doc.Points->GetPoint(first + int32_t(i), x, y);
            // A single holds an easting such as 8618614.672 only to the metre. Less the reference
            // 8500000 it is 118614.672, where neighbouring singles are 1/128 m apart, so the
            // result stays within the centimetre asked for.
            EXPECT_NEAR(x + doc.Origin.X, c.expected[i].X, 0.01) << i;
            EXPECT_NEAR(y + doc.Origin.Y, c.expected[i].Y, 0.01) << i;
        }
    }
}

// A reference point the map file could not carry (typed past 1e30) is refused with a
// message and the dialog stays: the map would otherwise take the lines and never save.
TEST_F(ShpReadDialog, AReferencePointTheMapCannotCarryIsRefused) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("ref", "1,a,\"LINESTRING (8412345 4598765,8412445 4598865)\"\n", "LINESTRING");
    tafile doc(nullptr);
    doc.CoordSystem = 3;
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    // 1e300 is still a valid double, so it is the limit of the map and not the reading of the
    // number that refuses it.
    form.edRefEast->setText("1e300");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.Origin.X, 8400000);
    EXPECT_EQ(doc.LineCount(), 0);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // rfind with start 0 tests whether the message begins with these words.
    EXPECT_EQ(DialogTexts(dialogs)[0].rfind("Отправната точка трябва да е число до 1e30", 0), 0u);
    // The refused value left nothing behind, so correcting the field in the same dialog is enough
    // for the import to go through.
    form.edRefEast->setText("8400000");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.LineCount(), 1);
}

TEST_F(ShpReadDialog, MissingIndexIsNamedAndNothingIsRead) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("noidx", "1,a,\"POINT (1 2)\"\n", "POINT");
    // ogr2ogr has written the index beside the .shp; it is taken away before the dialog opens the
    // file.
    fs::remove(dir.path / "noidx.shx");
    tafile doc(nullptr);
    doc.CoordSystem = 3;
    const int32_t before = doc.Points->Count();
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    // The message has come by the time the form is shown, before any button is pressed.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("noidx.shx"), std::string::npos);
    // With the file unread the button must neither add points nor close the dialog as accepted.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(doc.Points->Count(), before);
    EXPECT_NE(form.result(), QDialog::Accepted);
}

} // namespace
} // namespace qm::test
