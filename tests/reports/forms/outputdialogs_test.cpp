// The output dialog, the preview and the criterion picker offscreen: the enable rules,
// the extension rule, the hidden Word button, the sheet-number field, the page fields
// from the preview, zoom and paging, copies, and the picker's empty-OK message.
#include "reports/forms/bgsetup.h"
#include "reports/forms/mypreview.h"
#include "reports/forms/reportwindows.h"
#include "reports/forms/selkriterii.h"
#include "tests/reports/reportfixture.h"

#include "platform/report/forms/pageview.h"
#include "platform/report/ndrfile.h"

#include "core/messagedialogs.h"
#include "tests/support/messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace qm {
namespace {

namespace fs = std::filesystem;

class OutputDialogs : public test::ReportFixture {
protected:
    ScriptedDialogs dialogs;
    // Declared after dialogs because it is built from it: members are constructed in this order
    // and destroyed in reverse, so the scope ends while dialogs still exists.
    DialogsScope scope{dialogs};
};

TEST_F(OutputDialogs, DestinationsEnableTheirControls) {
    treportsetup setup;
    TBGSetup dialog;
    dialog.ReportEngine = &setup;
    dialog.Context = &context;
    dialog.show();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet1);
    EXPECT_TRUE(dialog.PreviewRB->isChecked());
    EXPECT_FALSE(dialog.editFileName->isEnabled());
    EXPECT_FALSE(dialog.CopiesED->isEnabled()) << "copies mean nothing on the screen";
    EXPECT_EQ(dialog.cboxFormat->count(), 2);
    QTest::mouseClick(dialog.PrinterRB, Qt::LeftButton);
    EXPECT_TRUE(dialog.CopiesED->isEnabled());
    EXPECT_TRUE(dialog.CollateCK->isEnabled());
    EXPECT_FALSE(dialog.editFileName->isEnabled());
    QTest::mouseClick(dialog.FileRB, Qt::LeftButton);
    EXPECT_TRUE(dialog.editFileName->isEnabled());
    EXPECT_TRUE(dialog.cboxFormat->isEnabled());
    EXPECT_FALSE(dialog.SetupBB->isEnabled());
    // Choosing the file destination is enough to disable "OK", since the name is still empty. The
    // two setText calls below show that the state follows the text and that spaces do not count as
    // a name.
    EXPECT_FALSE(dialog.bbtnOK->isEnabled()) << "an empty name";
    dialog.editFileName->setText("   ");
    EXPECT_FALSE(dialog.bbtnOK->isEnabled()) << "a blank name";
    dialog.editFileName->setText("list");
    EXPECT_TRUE(dialog.bbtnOK->isEnabled());
    // Writes a picture of the dialog when QM_KEEP_REPORTS names a folder. The result of save() is
    // not checked, so a bad folder does not fail the test.
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) dialog.grab().save(QString(keep) + "/bgsetup.png");
    // No Word export armed: "към WORD" is not offered.
    EXPECT_TRUE(dialog.Button2->isHidden());
    EXPECT_TRUE(dialog.Edit1->isHidden());
    // Only digits go into the copies.
    dialog.CopiesED->clear();
    // Sent key by key because the field refuses single characters: "1" and "2" stay, "x" and "-"
    // are dropped, which leaves "12".
    QTest::keyClicks(dialog.CopiesED, "1x2-");
    EXPECT_EQ(dialog.CopiesED->text(), "12");
}

TEST_F(OutputDialogs, TheExtensionIsAddedWhenTheFileNameHasNone) {
    struct tcase {
        const char* path;
        int format;
        const char* expected;
    };
    // The dot counts only in the last part of the path: ".local" is in a folder, so "list" still
    // gets ".ndr" for format 0 or ".prn" for format 1. An extension already there is kept even
    // when it does not match the format, as "list.ndr" with format 1 shows.
    const tcase cases[] = {
        {"/home/u/.local/share/quillmarsh/data/list", 0, "/home/u/.local/share/quillmarsh/data/list.ndr"},
        {"/home/u/.local/share/quillmarsh/data/list", 1, "/home/u/.local/share/quillmarsh/data/list.prn"},
        {"/a.b/list.txt", 0, "/a.b/list.txt"},
        {"list", 0, "list.ndr"},
        {"list.ndr", 1, "list.ndr"}};
    for (const tcase& c : cases)
        EXPECT_EQ(TBGSetup::WithExtension(c.path, c.format), c.expected) << c.path;

    // Through the dialog: a folder with a "." and a name without one.
    const fs::path folder = projectPath / ".local";
    // The folder has to exist, because "OK" refuses a file name whose folder is missing.
    fs::create_directories(folder);
    treportsetup setup;
    TBGSetup dialog;
    dialog.ReportEngine = &setup;
    dialog.show();
    QTest::mouseClick(dialog.FileRB, Qt::LeftButton);
    // Index 1 is the same format number as in the table above, so the typed "list" becomes
    // "list.prn", and NativeOutput is set along with it.
    dialog.cboxFormat->setCurrentIndex(1);
    dialog.editFileName->setText(QString::fromStdString((folder / "list").string()));
    QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(setup.ReportDest, rdFile);
    EXPECT_EQ(setup.OutputFileName, (folder / "list.prn").string());
    EXPECT_TRUE(setup.NativeOutput);
}

TEST_F(OutputDialogs, BadCopiesAndAMissingFolderAreRefusedWithAMessage) {
    treportsetup setup;
    TBGSetup dialog;
    dialog.ReportEngine = &setup;
    dialog.show();
    QTest::mouseClick(dialog.FileRB, Qt::LeftButton);
    dialog.editFileName->setText(QString::fromStdString((projectPath / "missing" / "list").string()));
    QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refusal is exactly one message and the dialog is not accepted. The check of ReportDest
    // below shows that nothing was written to the set-up before the name was checked.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(test::DialogTexts(dialogs).front().find("не съществува"), std::string::npos);
    EXPECT_EQ(setup.ReportDest, rdPreview) << "the set-up is left as it was";
    // The bad file name is still in its field, but it no longer matters once the printer is the
    // destination: the last "OK" of this test is accepted.
    QTest::mouseClick(dialog.PrinterRB, Qt::LeftButton);
    // Both values consist of digits, so the digit filter cannot stop them. The range is checked
    // when "OK" is pressed.
    for (const char* copies : {"0", "99999"}) {
        dialog.CopiesED->setText(copies);
        QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
        EXPECT_NE(dialog.result(), QDialog::Accepted) << copies;
    }
    // One message for the missing folder and one for each of the two bad copy counts.
    EXPECT_EQ(dialogs.asked.size(), 3u);
    dialog.CopiesED->setText("3");
    QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(setup.ReportDest, rdPrinter);
    EXPECT_EQ(setup.copies, 3);
}

TEST_F(OutputDialogs, TheManagementSheetCarriesItsNumber) {
    // Report 13 shows the sheet-number field and its label; report 3 stands for a report without
    // them.
    for (int number : {13, 3}) {
        context.CurrentReportNumber = uint8_t(number);
        // A value that "OK" does not write here, so the check at the end can tell a written 0 from
        // a number left alone. The field shows "0" for it.
        context.ManagementSheetNumber = -1;
        treportsetup setup;
        TBGSetup dialog;
        dialog.ReportEngine = &setup;
        dialog.Context = &context;
        dialog.show();
        EXPECT_EQ(dialog.Edit1->isHidden(), number != 13);
        EXPECT_EQ(dialog.Label2->isHidden(), number != 13);
        EXPECT_EQ(dialog.Edit1->text(), "0");
        if (number == 13) dialog.Edit1->setText("12");
        QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
        // The number is written for report 3 too: its hidden field still holds "0", so -1 becomes
        // 0.
        EXPECT_EQ(context.ManagementSheetNumber, number == 13 ? 12 : 0);
    }
}

TEST_F(OutputDialogs, FromThePreviewTheDialogAsksForThePages) {
    tpageprinter printer;
    // The page count supplies the "to" field and the proposed selection "1-7", and it is the upper
    // limit for the selections tried below.
    printer.PageCount = 7;
    TBGSetup dialog;
    dialog.FromPreview = true;
    dialog.PagePrinter = &printer;
    dialog.show();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet2);
    EXPECT_EQ(dialog.FromED->text(), "1");
    EXPECT_EQ(dialog.ToED->text(), "7");
    EXPECT_EQ(dialog.SelectionED->text(), "1-7");
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) dialog.grab().save(QString(keep) + "/bgsetup-preview.png");
    QTest::mouseClick(dialog.SelectionRB, Qt::LeftButton);
    EXPECT_TRUE(dialog.SelectionED->isEnabled());
    EXPECT_TRUE(dialog.FromED->isHidden());
    // A range that runs backwards, a page below the first, an empty item between commas, and a
    // page past the seventh. Each one costs a message and leaves the dialog open.
    for (const char* bad : {"5-2", "0", "1,,3", "8"}) {
        dialog.SelectionED->setText(bad);
        QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
        EXPECT_NE(dialog.result(), QDialog::Accepted) << bad;
    }
    EXPECT_EQ(dialogs.asked.size(), 4u);
    dialog.SelectionED->setText("2-3,5");
    QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The selection is handed on as the typed text; the dialog does not expand it to a list of
    // pages.
    EXPECT_EQ(printer.Selection, "2-3,5");
    // "Всички" prints pages 1 to 9999.
    TBGSetup all;
    // The same printer is used again and still holds "2-3,5" from the first dialog. Accepting the
    // default choice has to clear that text, as the last check asks, besides setting the page
    // range.
    all.FromPreview = true;
    all.PagePrinter = &printer;
    all.show();
    QTest::mouseClick(all.bbtnOK, Qt::LeftButton);
    EXPECT_EQ(printer.FirstPage, 1);
    // The upper end is a fixed 9999 and not the page count of 7, so whatever uses the range must
    // cope with a last page beyond the report.
    EXPECT_EQ(printer.LastPage, 9999);
    EXPECT_TRUE(printer.Selection.empty());
}

// Three pages, each with its number.
tpagestream ThreePages() {
    tpagestream s;
    for (int p = 1; p <= 3; ++p) {
        treportpage page;
        treportitem it;
        it.kind = titemkind::Text;
        it.x = 2;
        it.y = 2;
        // The loop variable does not enter the text, so the three pages hold equal items and the
        // page number is left to the kMacroPage marker.
        it.text = W1251("Стр: ") + std::string(kMacroPage);
        page.items.push_back(it);
        s.pages.push_back(page);
    }
    return s;
}

// Counts print jobs and prints nothing. It says that it cannot make copies, so the caller has to
// send the whole job once per copy, and PrintJob checks that it is then asked for a single copy
// each time.
class tcountingdevice : public tprintdevice {
public:
    explicit tcountingdevice(int* jobs) : jobs_(jobs) {}
    bool MakesCopies() const override { return false; }
    Status PrintJob(const tpagestream&, const std::vector<int>&, int copies, bool) override {
        EXPECT_EQ(copies, 1);
        ++*jobs_;
        return Status();
    }

private:
    // Not owned. It points to a counter in the test, because the device itself is given away in a
    // unique_ptr and the count is read after printing.
    int* jobs_;
};

// The statistical forms' preview, run modally as a report runs it, opens at the zoom the
// last one was closed with; a table report's opens at 100 % and changes nothing.
TEST_F(OutputDialogs, TheOgfPreviewOpensAtTheZoomTheLastOneClosedWith) {
    // The remembered zoom is shared state reached through a reference, so the test sets a known
    // start here and puts 100 back at the end for the tests that follow.
    OgfPreviewZoom() = 100;
    treportwindows windows;
    treportsetup setup;
    std::vector<double> opened;
    // Runs one preview from opening to closing. Preview() does not return while the modal window
    // is open, so a timer started beforehand does the closing from inside the window's own event
    // loop.
    auto preview = [&](uint8_t number, double zoomTo) {
        context.CurrentReportNumber = number;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            auto* p = qobject_cast<TfMyPreview*>(QApplication::activeModalWidget());
            // The window may not be up at the first tick. The timer then simply fires again 20 ms
            // later.
            if (!p) return;
            // Stopped before anything else, so each preview adds one entry to opened and is closed
            // once.
            timer.stop();
            opened.push_back(p->PageView->Zoom());
            // The zoom must be set before the exit action, because the value at closing is the one
            // remembered.
            p->PageView->SetZoom(zoomTo);
            p->actnFile_Exit->trigger();
        });
        timer.start(20);
        windows.Preview(context, ThreePages(), setup);
    };
    preview(15, 150); // ОГФ 2, closed at 150 %
    preview(17, 80);  // ОГФ 6 opens at 150 %, closed at 80 %
    preview(3, 200);  // a table report opens at 100 % and leaves 80 %
    preview(16, 100); // ОГФ 3 opens at 80 %
    EXPECT_EQ(opened, (std::vector<double>{100, 150, 100, 80}));
    OgfPreviewZoom() = 100;
}

TEST_F(OutputDialogs, ThePreviewPagesZoomsAndPrints) {
    TfMyPreview preview;
    preview.InitPreview(ThreePages());
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Настройки на изхода");
    EXPECT_EQ(preview.PageView->CurrentPage(), 1);
    EXPECT_FALSE(preview.actnPage_First->isEnabled());
    EXPECT_FALSE(preview.actnPage_Previous->isEnabled());
    EXPECT_TRUE(preview.actnPage_Next->isEnabled());
    EXPECT_EQ(preview.PageLabel->text(), "of 3");
    preview.actnPage_Last->trigger();
    EXPECT_EQ(preview.PageView->CurrentPage(), 3);
    EXPECT_FALSE(preview.actnPage_Next->isEnabled());
    EXPECT_FALSE(preview.actnPage_Last->isEnabled());
    EXPECT_TRUE(preview.actnPage_First->isEnabled());
    preview.actnPage_First->trigger();
    EXPECT_EQ(preview.PageView->CurrentPage(), 1);

    // One decimal at most in the zoom field.
    preview.ZoomEdit->clear();
    preview.ZoomEdit->setFocus();
    // Typed key by key, so the field can refuse the second decimal: "120.55" stops at "120.5". The
    // Return key below then applies it to the view.
    QTest::keyClicks(preview.ZoomEdit, "120.55");
    EXPECT_EQ(preview.ZoomEdit->text(), "120.5");
    QTest::keyClick(preview.ZoomEdit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(preview.PageView->Zoom(), 120.5);
    EXPECT_EQ(preview.ZoomEdit->text(), "120.5");

    // A page outside the report goes to the nearest page of it.
    for (auto [typed, shown] : {std::pair{"9", 3}, std::pair{"0", 1}, std::pair{"2", 2}}) {
        preview.PageEdit->setText(typed);
        // Called directly because setText does not send the signal of a pressed Enter key. The
        // field is then rewritten with the page really shown, so "9" turns into "3" and "0" into
        // "1".
        preview.PageEditEnter();
        EXPECT_EQ(preview.PageView->CurrentPage(), shown) << typed;
        EXPECT_EQ(preview.PageEdit->text(), QString::number(shown));
    }
    EXPECT_EQ(preview.StatusBar1->currentMessage(), "Page 2 of 3");

    // PgDn on the last page ends at its bottom and stays there.
    preview.actnPage_Last->trigger();
    QScrollBar* bar = preview.ScrollBox1->verticalScrollBar();
    // Far more key presses than the last page needs for scrolling to its end, so the later ones
    // prove that the position does not move on or wrap round.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.PageView->CurrentPage(), 3);
    EXPECT_EQ(bar->value(), bar->maximum());
    // PgUp at the top of a later page goes to the bottom of the one before.
    bar->setValue(0);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.PageView->CurrentPage(), 2);
    // "B" goes to the first page, here from page 2, and "E" to the last.
    QTest::keyClick(&preview, Qt::Key_B);
    EXPECT_EQ(preview.PageView->CurrentPage(), 1);
    QTest::keyClick(&preview, Qt::Key_E);
    EXPECT_EQ(preview.PageView->CurrentPage(), 3);

    // Three copies on a device that cannot make copies: the pages go three times.
    int jobs = 0;
    // Called for the device to print on. Each call makes a new device, and all of them add to the
    // same jobs counter.
    preview.DeviceFor = [&jobs](const tpageprinter&) { return std::make_unique<tcountingdevice>(&jobs); };
    // Takes the place of the modal dialog: it fills in the copies, presses "OK" itself and reports
    // whether the dialog was accepted.
    preview.ShowSetup = [](TBGSetup& dialog) {
        dialog.show();
        dialog.CopiesED->setText("3");
        QTest::mouseClick(dialog.bbtnOK, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    };
    ASSERT_TRUE(preview.PrintPages().ok());
    EXPECT_EQ(jobs, 3);
    // Cancelled: nothing printed.
    preview.ShowSetup = [](TBGSetup&) { return false; };
    // Cancelling is not an error, so the status is still ok. The counter is not reset after the
    // first print, so an unchanged 3 means that nothing more was sent.
    ASSERT_TRUE(preview.PrintPages().ok());
    EXPECT_EQ(jobs, 3);
}

TEST_F(OutputDialogs, ThePreviewSavesAndReopensASnapshot) {
    TfMyPreview preview;
    preview.InitPreview(ThreePages());
    const QString name = QString::fromStdString((projectPath / "list").string());
    // The name is given without an extension and the file appears as list.ndr. OpenFile below gets
    // the full name.
    ASSERT_TRUE(preview.SaveFile(name).ok());
    ASSERT_TRUE(fs::exists(projectPath / "list.ndr"));
    TfMyPreview other;
    ASSERT_TRUE(other.OpenFile(name + ".ndr"));
    EXPECT_EQ(other.Pages(), preview.Pages());
    EXPECT_TRUE(other.windowTitle().endsWith("list.ndr ]"));
    // A damaged snapshot: a message, and the pages shown stay.
    test::WriteBytes(projectPath / "bad.ndr", NdrBytes(ThreePages()).substr(0, 40));
    // The file holds just the first 40 bytes of a valid snapshot. Loading it must fail before the
    // pages shown are replaced.
    EXPECT_FALSE(other.OpenFile(QString::fromStdString((projectPath / "bad.ndr").string())));
    EXPECT_EQ(other.Pages(), preview.Pages());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(test::DialogTexts(dialogs).front().find("bad.ndr"), std::string::npos);
}

TEST_F(OutputDialogs, TheCriterionPickerWantsACode) {
    // The second argument chooses the list: 0 is the kind of ownership, 1, used at the end of the
    // test, the kind of territory.
    Tfselkriterii dialog(nullptr, 0, Engine().ProgramFolder);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Избор на вид собственост");
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) dialog.grab().save(QString(keep) + "/selkriterii.png");
    EXPECT_EQ(dialog.Label1->text(), "Вид собств.");
    ASSERT_EQ(dialog.DBLookupComboBox2->count(), 4);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"Моля въведете стойност или натиснете бутона изход"});
    // Only digits: a letter is refused with the filter's message.
    dialog.Edit1->setFocus();
    QTest::keyClicks(dialog.Edit1, "3a");
    EXPECT_EQ(dialog.Edit1->text(), "3");
    // One message for the empty "OK" and one for the refused letter.
    EXPECT_EQ(dialogs.asked.size(), 2u);
    // Called directly in place of moving the focus away. It looks up the typed code 3 and selects
    // its name in the list.
    dialog.Edit1Exit();
    EXPECT_EQ(dialog.DBLookupComboBox2->currentText(), "Общинска");
    // Picking a name writes its code; a code outside the list is still returned.
    dialog.DBLookupComboBox2->setCurrentIndex(3);
    // setCurrentIndex does not send the signal of a user's choice, so the handler is called by
    // hand. Row 3 gives code 5: the code belongs to the entry and is not worked out from its
    // position.
    dialog.DBLookupComboBox2Click();
    EXPECT_EQ(dialog.Code(), 5);
    dialog.Edit1->setText("42");
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Code(), 42);
    Tfselkriterii territory(nullptr, 1, Engine().ProgramFolder);
    EXPECT_EQ(territory.windowTitle(), "Избор на вид територия");
    EXPECT_EQ(territory.Label1->text(), "Вид терит.");
    EXPECT_EQ(territory.DBLookupComboBox2->count(), 3);
}

} // namespace
} // namespace qm
