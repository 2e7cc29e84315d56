// "към WORD" of the output dialog.
#include "reports/forms/bgsetup.h"

#include "reports/reportcontext.h"
#include "reports/wordexport.h"

#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/uitext.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

namespace qm {

// The default question, replaceable as a whole. Cancelling and an empty selection both give an
// empty string, which Button2Click takes as cancelled.
std::function<QString(QWidget*, const QString&)> TBGSetup::AskWordFile = [](QWidget* owner, const QString& suggested) {
    QFileDialog dialog(owner, QString(), suggested, QStringLiteral("MS Word (Rich Text Format) (*.rtf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.selectFile(suggested);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
};

// Cancelling the question or a failed export leaves the dialog open; after a finished export
// reject() keeps the caller from going on to print.
void TBGSetup::Button2Click() {
    if (!Context || !Context->WordExport) return;
    // The number has to be in Context before WordExport is called, since the export is given
    // nothing but the file name.
    if (Context->CurrentReportNumber == 13) Context->ManagementSheetNumber = ValIntTrim4(ToAnsi(Edit1->text()));
    // The save dialog starts in the map's folder with the report's name.
    std::string folder;
    // Without a document the folder stays empty and the suggestion is the bare name, for example
    // "report.rtf".
    if (Context->CurrentReportDocument) folder = SplitFileName(Context->CurrentReportDocument->FileName).folder;
    const QString suggested = QString::fromStdString(folder + Context->WordDefaultName + ".rtf");
    const QString chosen = AskWordFile ? AskWordFile(this, suggested) : QString();
    if (chosen.trimmed().isEmpty()) return; // the dialog stays for another choice
    const std::string file = chosen.toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status st = Context->WordExport(file);
    // The cursor is restored before the status is looked at, so the error message does not appear
    // under the hourglass.
    QApplication::restoreOverrideCursor();
    if (!st.ok()) {
        ShowMsgOk(W1251("Грешка.") + "\r\n" + st.message());
        return;
    }
    OpenWordDocument(file, Context->WordMissingMessage);
    // The report was exported instead of printed.
    reject();
}

} // namespace qm
