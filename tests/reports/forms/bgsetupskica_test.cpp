// The sketch's output dialog offscreen: its captions, the sketch's file formats beside the
// snapshot, and the renderer's extension given to a file name without one.
#include "reports/forms/bgsetupskica.h"

#include "core/messagedialogs.h"
#include "tests/support/tempdir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SketchOutputDialog, FormatsAndExtensions) {
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    test::TempDir dir;
    treportsetup setup;
    TfBGSetupskica dialog;
    // The dialog writes the chosen output into setup through this pointer, and the checks at the
    // end read it there.
    dialog.ReportEngine = &setup;
    bool shown = false;
    TfBGSetupskica::ShowSchemeOptions() = [&shown](QWidget*) { shown = true; };
    // Qt reports a child of an unshown window as not visible, so the Button2 check means something
    // only after this.
    dialog.show();
    EXPECT_EQ(dialog.CancelBB->text(), QStringLiteral("Отказ"));
    EXPECT_EQ(dialog.SetupBB->text(), QStringLiteral("Принтер"));
    EXPECT_FALSE(dialog.Button2->isVisible());
    // Stops the test on a wrong count, since index 5 below is the last of six entries.
    ASSERT_EQ(dialog.cboxFormat->count(), 6);
    EXPECT_EQ(dialog.cboxFormat->itemText(2), QStringLiteral("Adobe Acrobat (PDF)"));
    EXPECT_EQ(dialog.cboxFormat->itemText(5), QStringLiteral("Rich Text Format (RTF)"));
    dialog.Button1->click();
    EXPECT_TRUE(shown);
    // The hook outlives this dialog and its lambda refers to the local shown, so it is cleared
    // before that goes away.
    TfBGSetupskica::ShowSchemeOptions() = nullptr;

    // The skip returns here, after the caption and format checks have run.
    if (!dialog.FileRB->isEnabled()) GTEST_SKIP() << "no printer: no file output";
    QTest::mouseClick(dialog.FileRB, Qt::LeftButton);
    dialog.cboxFormat->setCurrentIndex(2);
    // No extension is typed: with format 2, PDF, "/skica" must come back as "/skica.pdf".
    dialog.editFileName->setText(QString::fromStdString(dir.path.string() + "/skica"));
    dialog.bbtnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(setup.ReportDest, rdFile);
    EXPECT_EQ(setup.OutputFileName, dir.path.string() + "/skica.pdf");
    EXPECT_FALSE(setup.NativeOutput);
}

} // namespace
} // namespace qm
