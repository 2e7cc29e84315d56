// The program's main window. This is the frame the later menus, tool bars and map
// windows are added to.
#pragma once

#include <QMainWindow>
#include <QString>

class QMdiArea;

namespace qm {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }

    // The map file named on the command line; opened when the window is first shown.
    void setStartFile(const QString& path) { startFile_ = path; }
    const QString& startFile() const { return startFile_; }

private:
    QMdiArea* mdiArea_ = nullptr;
    QString startFile_;
};

} // namespace qm
