#include "core/qt/hiddenwhile.h"

#include <QDialog>
#include <QPointer>

namespace qm {

void RunHidden(QDialog* dialog, const std::function<void()>& command) {
    if (!dialog->isVisible()) {
        command();
        return;
    }
    // The widget's own visibility: QDialog's would leave its event loop and end the modal run.
    struct tshowagain {
        QPointer<QDialog> dialog;
        ~tshowagain() {
            if (!dialog) return;
            dialog->QWidget::setVisible(true);
            dialog->raise();
            dialog->activateWindow();
        }
    } again{dialog};
    dialog->QWidget::setVisible(false);
    command();
}

} // namespace qm
