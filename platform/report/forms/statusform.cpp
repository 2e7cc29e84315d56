/*
 * Shows the number of the page being generated, with a button to cancel. Page() updates the text,
 * lets Qt handle waiting events and returns false once the button was clicked.
 */
#include "platform/report/forms/statusform.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

treportstatusform::treportstatusform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Статус"));
    statusFormat = QStringLiteral("Генериране на  %p  страница ");
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setMinimumWidth(260);
    cancel_ = new QPushButton(QStringLiteral("Отказ"), this);
    layout->addWidget(label_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

bool treportstatusform::Page(int page) {
    // Works on a copy, since replace() changes the string and the next page needs "%p" again.
    QString text = statusFormat;
    label_->setText(text.replace(QStringLiteral("%p"), QString::number(page)));
    QApplication::processEvents();
    return !cancelled_;
}

} // namespace qm
