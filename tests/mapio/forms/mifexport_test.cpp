/*
 * Drives the dialog that exports a map to MIF and to Shapefiles by clicking its buttons, then
 * looks at the files on disk and the messages shown. Button2 runs the MIF export and Button5 the
 * Shapefile export. The path returned by the replaced save question decides where the output goes:
 * its extension is cut and an ending such as pod or nas is added. The last test calls
 * VectorExportBase directly, without a dialog.
 */
#include "mapio/forms/mifexport.h"
#include "mapio/podexport.h"

#include "tests/mapio/shp/exporttools.h"
#include "tests/support/messages.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a sample map in system 9 with a round reference point. The dialog is handed the
// address of doc, so a form from Open must not outlive the fixture.
class MifExportDialog : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        BuildExportSample(doc);
        doc.CoordSystem = 9;
        doc.Origin.X = 400000;
        doc.Origin.Y = 4700000;
    }
    // The dialog with its save question answered by name, recording what it was offered.
    std::unique_ptr<TfMifExport> Open(const std::string& answer) {
        auto form = std::make_unique<TfMifExport>(nullptr, &doc);
        // answer is captured by value because the function is called on a later click, when the
        // argument of Open may be gone.
        form->AskSave = [this, answer](const QString& folder, const QString& proposed, const QString& filter,
                                       const QString& suffix) {
            offered.push_back(
                {folder.toStdString(), proposed.toStdString(), filter.toStdString(), suffix.toStdString()});
            return QString::fromStdString(answer);
        };
        form->show();
        return form;
    }
    tafile doc{nullptr};
    std::vector<std::vector<std::string>> offered;
};

TEST_F(MifExportDialog, InitialStateAndTheMessageWithoutAllData) {
    auto form = Open((dir.path / "x.mif").string());
    EXPECT_EQ(form->windowTitle().toStdString(), "Експорт на графика в MIF и SHP");
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    EXPECT_FALSE(form->CheckBox9->isChecked());
    EXPECT_TRUE(form->CheckBox7->isChecked());
    form->CheckBox2->setChecked(true);
    // Neither CheckBox2 nor the already ticked CheckBox7 counts as a chosen element, so the click
    // ends in the message and the save question is never asked.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(DialogTexts(dialogs), (std::vector<std::string>{"Моля изберете елементи за експорт."}));
    EXPECT_TRUE(offered.empty()); // the save dialog did not open
    EXPECT_FALSE(fs::exists(dir.path / "xpod.mif"));
}

TEST_F(MifExportDialog, FileNamesOfBothExports) {
    // A folder whose own name ends in .mif shows that only the extension of the last part is cut:
    // exp.mif/a.mif must give exp.mif/apod.mif.
    fs::create_directories(dir.path / "exp.mif");
    {
        auto form = Open((dir.path / "exp.mif" / "a.mif").string());
        form->CheckBox1->setChecked(true);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0][0], (dir.path / "proj").string());
        EXPECT_EQ(offered[0][1], (dir.path / "proj" / "les").string());
        EXPECT_EQ(offered[0][3], "mif");
        EXPECT_TRUE(fs::exists(dir.path / "exp.mif" / "apod.mif"));
        EXPECT_TRUE(fs::exists(dir.path / "exp.mif" / "apod.mid"));
    }
    {
        auto form = Open((dir.path / "2024.mif").string());
        form->CheckBox1->setChecked(true);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        EXPECT_TRUE(fs::exists(dir.path / "2024pod.mif")); // no "_" for MIF
    }
    {
        // A name made of digits gets a leading underscore for Shapefiles: 2024.shp becomes _2024,
        // and then _2024nas and _2024pod.
        auto form = Open((dir.path / "2024.shp").string());
        form->CheckBox1->setChecked(true);
        form->CheckBox2->setChecked(true);
        form->CheckBox9->setChecked(false);
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
            EXPECT_TRUE(fs::exists(dir.path / (std::string("_2024nas") + ext))) << ext;
            EXPECT_TRUE(fs::exists(dir.path / (std::string("_2024pod") + ext))) << ext;
        }
        // The stand-type files are written first.
        EXPECT_LE(fs::last_write_time(dir.path / "_2024nas.shp"), fs::last_write_time(dir.path / "_2024pod.shp"));
    }
    // The index [0] is evaluated only when the expectation fails, and then asked holds at least
    // one entry.
    EXPECT_TRUE(dialogs.asked.empty()) << DialogTexts(dialogs)[0];
}

TEST_F(MifExportDialog, GeographicRefusedForAMapWithoutConversionAndNothingWritten) {
    doc.CoordSystem = -1;
    auto form = Open((dir.path / "g.shp").string());
    form->CheckBox1->setChecked(true);
    form->CheckBox2->setChecked(true);
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    ASSERT_EQ(dialogs.asked.size(), 1u); // one refusal: the full export does not follow
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("WGS84"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path / "gnas.shp"));
    EXPECT_FALSE(fs::exists(dir.path / "gpod.shp"));
}

// The flag is true for a Shapefile name and false for a MIF name, so 12 becomes _12 only in the
// first case. A name that is nothing but an extension leaves no base, and the result is empty.
TEST(VectorExportBase, ExtensionOfTheFileNameOnly) {
    EXPECT_EQ(VectorExportBase("/maps/12.shp", true), "/maps/_12");
    EXPECT_EQ(VectorExportBase("/maps/12.mif", false), "/maps/12");
    EXPECT_EQ(VectorExportBase("/exp.mif/a.mif", false), "/exp.mif/a");
    EXPECT_EQ(VectorExportBase("/exp.mif/a", false), "/exp.mif/a");
    EXPECT_EQ(VectorExportBase("/maps/.shp", true), "");
}

} // namespace
} // namespace qm::test
