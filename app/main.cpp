// The program entry: one optional argument, the path of a map file to open.
#include "app/mainform.h"
#include "app/startup.h"
#include "core/codepage.h"
#include "geo/coordtrans.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));

    // Taken before the working folder changes, so that a relative path still names the file.
    const QString startFile = qm::StartFileFromArguments(QCoreApplication::arguments());
    const qm::StartupFolders folders = qm::PrepareFolders(QCoreApplication::applicationDirPath());
    if (folders.programFolder.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Quillmarsh"), folders.problems.join('\n'));
        return 1;
    }
    QDir::setCurrent(folders.programFolder);

    // The coordinate systems and their conversion records, before any map is opened.
    QStringList problems = folders.problems;
    const qm::CoordInitReport coords =
        qm::InitCoordSystems(std::filesystem::path(folders.programFolder.toStdString()) / qm::CoordTransFileName);
    for (const std::string& line : coords.problems)
        problems << QString::fromStdString(qm::Win1251ToUtf8(line));

    qm::TMainForm mainForm;
    mainForm.setStartFile(startFile);
    mainForm.show();
    if (!problems.isEmpty()) QMessageBox::warning(&mainForm, QStringLiteral("Quillmarsh"), problems.join('\n'));
    return QApplication::exec();
}
