/*
 * Asks for a target path through a replaceable callback, then runs the KML writer under a progress
 * window and turns a failed status into a message box. A cancelled question and a failed write
 * both give false, but only the failure is told to the user. The writer's status is the one thing
 * that decides between true and false once a path is chosen.
 */
#include "mapio/forms/kmlsave.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/textutil.h"
#include "mapio/kml/kmlwriter.h"

#include <QFileDialog>

#include <filesystem>

namespace qm {

namespace {

QString AskWithDialog(QWidget* owner, const QString& folder, const QString& proposed) {
    QFileDialog dialog(owner, QString(), folder, QStringLiteral("KML (*.KML *.kml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("kml"));
    dialog.selectFile(proposed);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

} // namespace

std::function<QString(QWidget* owner, const QString& folder, const QString& proposed)> AskKmlFile = AskWithDialog;

bool SaveKmlOfImoti(QWidget* owner, const std::string& initialFolder, const std::string& defaultFileName,
                    std::string_view label, bool geographic, double labelY, double labelX, int32_t coordSys,
                    const tstringgrid& grid, int32_t rowCount) {
    // An empty AskKmlFile counts as a cancelled question, so nothing is written.
    const QString chosen = AskKmlFile ? AskKmlFile(owner, QString::fromStdString(TrimSpaces(initialFolder)),
                                                   QString::fromStdString(defaultFileName))
                                      : QString();
    if (chosen.trimmed().isEmpty()) return false;
    // The document name follows the proposed name, whatever the user picks in the dialog:
    // "out/12.kml" gives "12.kml".
    const std::string bareName = std::filesystem::path(defaultFileName).filename().string();
    Status written;
    {
        // The inner block destroys the topmost window before a failure message appears, which it
        // could otherwise cover.
        Tformprogressbar progress(owner);
        progress.setWindowFlag(Qt::WindowStaysOnTopHint);
        progress.SetCaption(W1251("Запис на ") + MessageName(bareName));
        progress.show();
        written = WriteKmlOfImoti(chosen.toStdString(), Utf8ToWin1251(bareName), label, grid, rowCount, geographic,
                                  labelY, labelX, coordSys);
        progress.close();
    }
    if (!written.ok()) {
        ShowMessageBg(written.message());
        return false;
    }
    return true;
}

} // namespace qm
