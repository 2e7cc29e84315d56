/*
 * Lets the user correct the map coordinates of one raster reference point. The point keeps them as
 * small float offsets from the map's reference point, so the constructor adds refEast and refNorth
 * for display and `accept` takes them off again. The dialog writes straight into the caller's
 * point, which has to outlive it; cancelling leaves the point alone.
 */
#include "app/forms/editref.h"

#include "app/fieldtext.h"
#include "georef/raster/bit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace qm {

namespace {

QString Fixed12(double v) {
    return QStringLiteral("%1").arg(v, 12, 'f', 2);
}

} // namespace

Tfeditref::Tfeditref(QWidget* parent, trefpoint& point, double refEast, double refNorth)
    : QDialog(parent), point_(point), refEast_(refEast), refNorth_(refNorth) {
    setWindowTitle(QStringLiteral("Точка за трансформация"));
    auto* form = new QFormLayout(this);
    title_ = new QLabel(QStringLiteral("точка %1").arg(point.Number), this);
    form->addRow(title_);
    auto field = [&](const QString& caption, const QString& text, bool readOnly) {
        auto* edit = new QLineEdit(text, this);
        edit->setAlignment(Qt::AlignRight);
        edit->setReadOnly(readOnly);
        edit->setEnabled(!readOnly);
        form->addRow(caption, edit);
        return edit;
    };
    // The image position is there for orientation: both fields are read-only and disabled, and
    // `accept` does not read them back.
    field(QStringLiteral("X растер"), QStringLiteral("%1").arg(point.Column, 12), true);
    field(QStringLiteral("Y растер"), QStringLiteral("%1").arg(point.Row, 12), true);
    east_ = field(QStringLiteral("Изток"), Fixed12(double(point.X) + refEast), false);
    north_ = field(QStringLiteral("Север"), Fixed12(double(point.Y) + refNorth), false);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Escape"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &Tfeditref::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfeditref::accept() {
    const std::optional<double> east = ParseDecimalField(east_->text().toStdString());
    const std::optional<double> north = ParseDecimalField(north_->text().toStdString());
    // The coordinates are judged separately: a bad east still lets a good north through, and the
    // dialog closes either way. Subtracting in double before narrowing matters, as a float near
    // 4700000 moves in steps of 0.5; with refEast_ 500000 a typed 500123.45 is stored as 123.45.
    if (east) point_.X = float(*east - refEast_);
    if (north) point_.Y = float(*north - refNorth_);
    QDialog::accept();
}

} // namespace qm
