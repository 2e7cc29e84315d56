// The dialog "Растери" offscreen, scripted through the shell interface and the message
// dialogs.
#include "georef/forms/rasterdlg.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "georef/raster/bits.h"
#include "georef/raster/imagecodecs.h"
#include "map/forest/afile.h"
#include "tests/georef/raster/rastertestsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

class ScriptShell : public trastershell {
public:
    std::vector<tsinglerect> zooms;
    int adds = 0;
    std::function<void()> onAdd;
    void ZoomToRect(const tsinglerect& rect) override { zooms.push_back(rect); }
    void AddRasters() override {
        ++adds;
        if (onAdd) onAdd();
    }
    bool EditRefPoint(trefpoint&, double, double) override { return false; }
    void MoveRefPoint(trefpoint&) override {}
    void SetRefPointReal(trefpoint&) override {}
    std::string AskSavePath(const std::string&) override { return {}; }
};

struct RasterDialog : RasterTest {
    tafile map{nullptr};
    ScriptShell shell;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    RasterDialog() {
        map.Origin.X = 400000;
        map.Origin.Y = 4600000;
        map.CoordSystem = 9;
    }
    tbit* AddRaster(const char* name, int w, int h) {
        WriteBytes(dir.path / name, EncodeBmp(PatternImage(w, h)));
        auto added = RastersOf(map).AddImage((dir.path / name).string());
        EXPECT_TRUE(added.ok()) << added.status().message();
        return added.ok() ? added.value() : nullptr;
    }
    static QString Text(const TrastersDlg& d, int row, int column) { return d.Grid->item(row, column)->text(); }
};

TEST_F(RasterDialog, RowsShowThePointsWithAbsoluteMapPositions) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    ASSERT_TRUE(raster);
    TrastersDlg dialog(nullptr, map, shell);
    ASSERT_EQ(dialog.List->count(), 1);
    EXPECT_EQ(dialog.List->item(0)->text(), "a.bmp");
    ASSERT_EQ(dialog.Grid->rowCount(), 4);
    EXPECT_EQ(dialog.Grid->columnCount(), 8);
    EXPECT_EQ(Text(dialog, 0, 0), " 1");
    EXPECT_EQ(Text(dialog, 0, 1), QString::fromUtf8("Да"));
    EXPECT_EQ(Text(dialog, 0, 3), "    19");
    EXPECT_EQ(Text(dialog, 0, 4).trimmed(), "400000.00");
    EXPECT_EQ(Text(dialog, 0, 5).trimmed(), "4600000.00");
    EXPECT_TRUE(dialog.SizeLabel->text().isEmpty()) << "after tiling the image is not in memory";
    EXPECT_EQ(dialog.Coefficients[4]->text(), "c1=0.0000");
}

TEST_F(RasterDialog, NewPointLiesAtTheReferencePointPlusAThousand) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    TrastersDlg dialog(nullptr, map, shell);
    map.Saved = 1;
    dialog.NewPoint();
    ASSERT_EQ(dialog.Grid->rowCount(), 5);
    EXPECT_EQ(Text(dialog, 4, 4).trimmed(), "401000.00");
    EXPECT_EQ(Text(dialog, 4, 5).trimmed(), "4601000.00");
    EXPECT_EQ(raster->RefPoints.size(), 5u);
    EXPECT_EQ(map.Saved, 0);
}

TEST_F(RasterDialog, OpeningKeepsEachRastersOwnFitMode) {
    tbit* a = AddRaster("a.bmp", 40, 20);
    tbit* b = AddRaster("b.bmp", 40, 20);
    a->Helmert = 0;
    b->Helmert = 1; // the last raster of the list
    TrastersDlg dialog(nullptr, map, shell);
    EXPECT_EQ(dialog.List->currentRow(), 0);
    EXPECT_FALSE(dialog.HelmertBox->isChecked());
    EXPECT_EQ(a->Helmert, 0) << "the selected raster keeps its mode";
    dialog.List->setCurrentRow(1);
    EXPECT_TRUE(dialog.HelmertBox->isChecked());
}

TEST_F(RasterDialog, TransformationNeedsThreePoints) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    raster->RefPoints[0]->InUse = 0;
    raster->RefPoints[1]->InUse = 0;
    TrastersDlg dialog(nullptr, map, shell);
    dialog.Transform();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, W1251("Точките са по-малко от 3"));
    EXPECT_TRUE(shell.zooms.empty());
}

TEST_F(RasterDialog, DeletingTheOnlyRasterLeavesAnEmptyListAndTitleRow) {
    AddRaster("a.bmp", 40, 20);
    TrastersDlg dialog(nullptr, map, shell);
    dialogs.answers.push_back(mrYes);
    dialog.DeleteRaster();
    EXPECT_EQ(dialog.List->count(), 0);
    EXPECT_EQ(dialog.Grid->rowCount(), 0);
    EXPECT_EQ(RastersOf(map).Count(), 0);
    EXPECT_NE(dialogs.asked[0].text.find("a.bmp"), std::string::npos);
}

TEST_F(RasterDialog, PositionPlacesTheRasterAndCancelKeepsIt) {
    tbit* raster = AddRaster("a.bmp", 40, 20);
    TrastersDlg dialog(nullptr, map, shell);
    dialog.Position[0]->setText("400100");
    dialog.Position[1]->setText("4600200");
    dialog.Position[2]->setText("400500");
    dialog.Position[3]->setText("not a number"); // counts as the reference point's y
    dialogs.answers.push_back(mrYes);
    dialog.PlaceAtPosition();
    dialog.reject();
    EXPECT_FLOAT_EQ(raster->Bounds.Left, 100);
    EXPECT_FLOAT_EQ(raster->Bounds.Top, 200);
    EXPECT_FLOAT_EQ(raster->Bounds.Right, 500);
    EXPECT_FLOAT_EQ(raster->Bounds.Bottom, 0);
    ASSERT_EQ(shell.zooms.size(), 1u);
}

TEST_F(RasterDialog, SheetButtonFillsTheSheetRectangle) {
    AddRaster("F9-225.bmp", 40, 40);
    TrastersDlg dialog(nullptr, map, shell);
    dialog.SheetPosition();
    EXPECT_EQ(dialog.Position[0]->text().trimmed(), "636000.00");
    EXPECT_EQ(dialog.Position[1]->text().trimmed(), "4860000.00");
    EXPECT_EQ(dialog.Position[3]->text().trimmed(), "4864000.00");
}

} // namespace
} // namespace qm::test
