// "към WORD" of the output dialog: offered for an armed export, asks for the file, writes
// it, hands it to the word processor (here none), and closes the dialog as cancelled.
#include "reports/forms/bgsetup.h"
#include "reports/wordreports.h"
#include "tests/reports/reportfixture.h"

#include "platform/shell/launcher.h"

#include "core/messagedialogs.h"
#include "tests/support/messages.h"
#include "tests/support/nolauncher.h"

#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace qm {
namespace {

using test::tnolauncher;

// Drives the output dialog's Button2 with an export armed in the context, replacing everything
// that would leave the test: message boxes go to scripted dialogs, commands to a stub runner, and
// the file chooser to a lambda. A click asks for a file name, runs the armed preparation, then
// writes the document and reports the result. The runner and the chooser are global, so SetUp
// keeps the old ones and TearDown puts them back.
class WordButton : public test::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        oldRunner = SetCommandRunner(&runner);
        oldAsk = TBGSetup::AskWordFile;
    }
    void TearDown() override {
        SetCommandRunner(oldRunner);
        // The tests install lambdas that capture their own locals by reference, so one left here
        // would dangle once the test body returns.
        TBGSetup::AskWordFile = oldAsk;
    }
    ScriptedDialogs dialogs;
    // Declared after dialogs, so it is built later and destroyed first, while the object it refers
    // to still exists.
    DialogsScope scope{dialogs};
    tnolauncher runner;
    tcommandrunner* oldRunner = nullptr;
    std::function<QString(QWidget*, const QString&)> oldAsk;
};

TEST_F(WordButton, AnArmedExportWritesTheFileAndClosesTheDialog) {
    context.CurrentReportNumber = 3;
    context.CurrentReportDocument = doc.get();
    int prepared = 0, released = 0;
    // The counters show that one click runs the first callback once and the second once; the last
    // one builds the document to write.
    ArmWordExport(
        context,
        [&] {
            ++prepared;
            return Status();
        },
        [&] { ++released; },
        [] {
            trtfdocument d;
            d.body.push_back(trtfparagraph{"x"});
            return d;
        });
    QString suggested;
    const std::string file = (dir.path / "Spis.rtf").string();
    TBGSetup::AskWordFile = [&](QWidget*, const QString& s) {
        suggested = s;
        return QString::fromStdString(file);
    };
    treportsetup setup;
    TBGSetup dialog;
    dialog.ReportEngine = &setup;
    dialog.Context = &context;
    dialog.show();
    ASSERT_FALSE(dialog.Button2->isHidden());
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) dialog.grab().save(QString(keep) + "/bgsetup-word.png");
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    EXPECT_EQ(suggested.toStdString(), projectPath.string() + "/Spis.rtf");
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{"MSWord не е намерен\r\nФайлът е записан: " + file});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WordButton, ACancelledChoiceOrAFailedExportKeepsTheDialog) {
    context.CurrentReportNumber = 9;
    // Preparation fails here, so the message can only appear once a click gets as far as running
    // it.
    ArmWordExport(
        context, [] { return Status(1, W1251("Няма данни")); }, nullptr, [] { return trtfdocument{}; });
    // A name of blanks counts as no choice: the dialog stays open, and the empty message list
    // shows that the failing preparation was not reported.
    TBGSetup::AskWordFile = [](QWidget*, const QString&) { return QString("  "); };
    treportsetup setup;
    TBGSetup dialog;
    dialog.ReportEngine = &setup;
    dialog.Context = &context;
    dialog.show();
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialogs.asked.empty());
    const std::string file = (dir.path / "BalOGf1.rtf").string();
    TBGSetup::AskWordFile = [&](QWidget*, const QString&) { return QString::fromStdString(file); };
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // With a real name the status text is shown after the error prefix, and no file is left
    // behind.
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{"Грешка.\r\nНяма данни"});
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace qm
