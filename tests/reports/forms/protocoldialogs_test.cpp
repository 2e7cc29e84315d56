// The protocol's parameters dialog and its output dialog offscreen: the firm proposed from
// the document's "ZEM фирма", the fields stored into "ProtFirm", "Параметри" shown and
// "към WORD" hidden.
#include "reports/forms/nastrprot.h"
#include "reports/protocol.h"
#include "tests/reports/reportfixture.h"

#include "core/messagedialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

namespace qm {
namespace {

// Runs two dialogs in turn against one document from the fixture. The parameters dialog is filled
// from the document and from the shared ProtFirmSettings(), edited through its widgets and
// accepted with Button1; the test then reads the same settings back. The output dialog needs its
// report number and document in the context before it is shown, since its buttons are checked
// right after show().
class ProtocolDialogs : public test::ReportFixture {};

TEST_F(ProtocolDialogs, TheParametersDialogProposesTheZemFirmAndStoresItsFields) {
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    // The field holds OEM bytes, so the Windows-1251 text is converted first; Edit3 must show the
    // same name again after decoding.
    doc->ZemFirm = AnsiToOemStr(W1251("Гора ЕООД"));
    // Set before the dialog is built, because Edit2 is expected to propose the name already
    // stored.
    ProtFirmSettings().PrielIme = W1251("Мария");
    TfNastrProt dialog(doc.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Допълнителни настройки по протокола за прием  на данни от фирма");
    EXPECT_EQ(dialog.Edit3->text(), "Гора ЕООД");
    EXPECT_EQ(dialog.Edit1->text(), "ЦЛС - ");
    EXPECT_EQ(dialog.Edit2->text(), "Мария");
    EXPECT_EQ(dialog.Edit5->text(), "05.03.2024г.");
    EXPECT_EQ(dialog.Edit3->maxLength(), 35);
    EXPECT_EQ(dialog.ComboBox1->count(), 3);
    // QM_KEEP_REPORTS=<folder> keeps a picture of the dialogs to look at.
    const char* keep = std::getenv("QM_KEEP_REPORTS");
    if (keep) dialog.grab().save(QString::fromStdString(std::string(keep) + "/nastrprot.png"));
    dialog.Edit4->setText("Иван");
    // Picks the second of the three entries; its text, not its index, is what TestSTR must hold
    // after accepting.
    dialog.ComboBox1->setCurrentIndex(1);
    dialog.Button1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const tprotfirmstate& s = ProtFirmSettings();
    EXPECT_EQ(Win1251ToUtf8(s.Predal), "Гора ЕООД");
    EXPECT_EQ(Win1251ToUtf8(s.PredalIme), "Иван");
    EXPECT_EQ(Win1251ToUtf8(s.TestSTR), "приемане на проекта от ТИС");
    EXPECT_TRUE(dialogs.asked.empty());

    treportsetup setup;
    context.CurrentReportNumber = 1;
    context.CurrentReportDocument = doc.get();
    TfBGSetupProtFirm output;
    output.ReportEngine = &setup;
    output.Context = &context;
    output.show();
    EXPECT_TRUE(output.Button1->isVisible());
    EXPECT_EQ(output.Button1->text(), "Параметри");
    EXPECT_FALSE(output.Button2->isVisible());
    if (keep) output.grab().save(QString::fromStdString(std::string(keep) + "/bgsetupprotfirm.png"));
}

} // namespace
} // namespace qm
