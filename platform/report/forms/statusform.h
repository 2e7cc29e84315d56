// The status window of a report run: "Генериране на  N  страница " while the pages are
// made, and "Отказ" to stop the run. It lets pending window messages run on each page so
// the button answers.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace qm {

class treportstatusform : public QDialog {
    Q_OBJECT
public:
    explicit treportstatusform(QWidget* parent = nullptr);
    // The text of the status line; "%p" is replaced by the page number.
    QString statusFormat;
    // Shows the page's line; false once the user pressed "Отказ".
    bool Page(int page);
    bool Cancelled() const { return cancelled_; }
    QLabel* StatusLabel() const { return label_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLabel* label_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

} // namespace qm
