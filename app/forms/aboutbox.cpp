/*
 * Builds the about window and the date line it shows. The constructor stacks the labels and the OK
 * button in one vertical layout and asks AboutDateLine for the text of the last label, which
 * depends on the file being found.
 */
#include "app/forms/aboutbox.h"

#include "core/engine.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qm {

std::optional<std::string> AboutDateLine(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return std::nullopt;
    const QDateTime written = info.lastModified().toLocalTime();
    const QString d = QString(QChar::fromLatin1(Engine().DateSeparator));
    const QString t = QString(QChar::fromLatin1(Engine().TimeSeparator));
    // The separators go in between apostrophes, so that Qt copies them as they are: "." gives the
    // pattern dd'.'MM'.'yyyy.
    const QString date = written.toString(QStringLiteral("dd'%1'MM'%1'yyyy").arg(d)) + QStringLiteral(" г.");
    // This blank and the one added when the parts are joined put two blanks between date and time.
    const QString time = QStringLiteral(" ") + written.toString(QStringLiteral("HH'%1'mm'%1'ss").arg(t));
    return (QStringLiteral("Дата ") + date + QStringLiteral(" ") + time).toStdString();
}

TAboutBox::TAboutBox(QWidget* parent, const std::string& path) : QDialog(parent) {
    setWindowTitle(QStringLiteral("За програмата"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48)
                                          : windowIcon().pixmap(48));
    layout->addWidget(icon);
    layout->addWidget(new QLabel(QStringLiteral("Quillmarsh"), this));
    layout->addWidget(new QLabel(QStringLiteral("Версия 1.00"), this));
    layout->addWidget(new QLabel(QStringLiteral("Програма за лесоустройствени проекти"), this));
    date_ = new QLabel(QStringLiteral("Дата"), this);
    const std::string file = path.empty() ? QCoreApplication::applicationFilePath().toStdString() : path;
    // When the file is not found, the label keeps the bare "Дата".
    if (const std::optional<std::string> line = AboutDateLine(file)) date_->setText(QString::fromStdString(*line));
    layout->addWidget(date_);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

} // namespace qm
