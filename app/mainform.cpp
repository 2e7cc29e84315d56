/*
 * Builds the main window around an empty MDI area, which it owns as its central widget.
 */
#include "app/mainform.h"

#include <QMdiArea>
#include <QStatusBar>

namespace qm {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quillmarsh"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    // The first call creates the status bar.
    statusBar();
    resize(1024, 720);
}

} // namespace qm
