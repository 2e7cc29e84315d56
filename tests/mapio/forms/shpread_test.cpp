#include "mapio/forms/shpread.h"

#include "core/pointregistry.h"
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

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class ShpReadDialog : public ZemTest {
protected:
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
    EXPECT_EQ(form.LabelMin->text().toStdString(), "Xmin       22,40, Ymin       41,30");
    EXPECT_TRUE(form.cbGeographic->isChecked());
    EXPECT_FALSE(form.cbShpCoordSys->isEnabled());
    EXPECT_EQ(doc.CoordSystem, 3);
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
    const int32_t before = doc.Points->Count();
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    ASSERT_TRUE(form.cbGeographic->isChecked());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("Няма преобразуване от UTM 27(6) зона 35 в "),
              std::string::npos)
        << Win1251ToUtf8(dialogs.asked[0].text);
    EXPECT_EQ(doc.Points->Count(), before);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // UTM zone 35 takes them.
    form.cbDocCoordSys->setCurrentIndex(10);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(doc.Points->Count(), before + 1);
    float x = 0, y = 0;
    doc.Points->GetPoint(before, x, y);
    EXPECT_NEAR(x + doc.Origin.X, 325000, 10000) << "metres of zone 35, west of its meridian";
    EXPECT_NEAR(y + doc.Origin.Y, 4609000, 10000);
}

// The columns of the program's own sub-compartment Shapefiles carry the forms' names.
TEST_F(ShpReadDialog, TheGridTitlesKnownColumnsByTheirNames) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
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
    EXPECT_EQ(doc.Origin.X, 8400000);
    EXPECT_EQ(doc.Origin.Y, 4500000);
    EXPECT_EQ(form.edRefEast->text().toStdString(), "8400000.00");
    EXPECT_FALSE(form.cbGeographic->isChecked());
    form.edContourType->setText("300");
    EXPECT_FALSE(form.LineTypeFieldExit(form.edContourType, form.cbContourType));
    EXPECT_EQ(DialogTexts(dialogs), (std::vector<std::string>{"Моля въведете по-малка стойност за тип линия."}));
    form.edContourType->setText("7");
    EXPECT_TRUE(form.LineTypeFieldExit(form.edContourType, form.cbContourType));
    EXPECT_EQ(form.cbContourType->currentData().toInt(), 7);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.LineCount(), 2);
    int closed = 0;
    for (tline* line = doc.LineChains[7].Head; line; line = line->Next) {
        float x1, y1, x2, y2;
        doc.Points->GetPoint(line->First, x1, y1);
        doc.Points->GetPoint(line->Last, x2, y2);
        closed += x1 == x2 && y1 == y2;
    }
    EXPECT_EQ(closed, 2);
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
    form.edRefEast->setText("1e300");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.Origin.X, 8400000);
    EXPECT_EQ(doc.LineCount(), 0);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(DialogTexts(dialogs)[0].rfind("Отправната точка трябва да е число до 1e30", 0), 0u);
    form.edRefEast->setText("8400000");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.LineCount(), 1);
}

TEST_F(ShpReadDialog, MissingIndexIsNamedAndNothingIsRead) {
    if (!HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    const std::string shp = Make("noidx", "1,a,\"POINT (1 2)\"\n", "POINT");
    fs::remove(dir.path / "noidx.shx");
    tafile doc(nullptr);
    doc.CoordSystem = 3;
    const int32_t before = doc.Points->Count();
    TfShpRead form(nullptr, shp, &doc);
    form.show();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("noidx.shx"), std::string::npos);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(doc.Points->Count(), before);
    EXPECT_NE(form.result(), QDialog::Accepted);
}

} // namespace
} // namespace qm::test
