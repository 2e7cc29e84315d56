// The message dialogs of the program as Qt windows (see core/messagedialogs.h for what they
// show). Main thread only; a QApplication must exist.
#pragma once

#include "core/messagedialogs.h"

class QMessageBox;
class QWidget;

namespace qm {

class QtMessageDialogs : public MessageDialogs {
public:
    int32_t Show(const DialogRequest& request) override;
    void Beep() override;
};

// Builds the dialog of a request without showing it: caption, icon, buttons with their
// captions and modal results (property "modalResult"), default and escape button, on-top
// flag, and its position. The caller owns it.
QMessageBox* BuildMessageDialog(const DialogRequest& request, QWidget* parent = nullptr);

// The modal result of a built dialog after it closed: the result of the button clicked, or
// the close answer of its buttons when it was closed otherwise.
int32_t MessageDialogResult(const QMessageBox& box, const DialogRequest& request);

} // namespace qm
