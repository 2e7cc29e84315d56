/*
 * A progress dialog that slows its own painting so that a fast operation isn't held up by it. The
 * operation's reports arrive through ShowRange and ShowPosition; a value that comes too soon after
 * the last paint is stored with the gauge's updates off, and a single-shot timer paints it later.
 * Closing the window only calls Stop.
 */
#include "core/qt/progressform.h"

#include "core/qt/uitext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

Tformprogressbar::Tformprogressbar(QWidget* parent) : QDialog(parent) {
    setWindowTitle(FromAnsi(W1251("Четене")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setMinimumWidth(320);
    layout->addWidget(Gauge);
    paintLater_.setSingleShot(true);
    connect(&paintLater_, &QTimer::timeout, this, [this] {
        Gauge->setUpdatesEnabled(true); // paints the value held back
        painted_.start();
    });
}

void Tformprogressbar::SetCaption(std::string_view text) {
    setWindowTitle(FromAnsi(text));
}

void Tformprogressbar::SetShown(bool shown) {
    setVisible(shown);
}

void Tformprogressbar::ShowRange(int32_t maximum) {
    // A maximum of zero or less gives the range 0..0, which QProgressBar shows as a busy
    // indicator.
    Gauge->setRange(0, std::max(maximum, 0));
}

void Tformprogressbar::ShowPosition(int32_t value) {
    const int32_t shown = std::clamp(value, Gauge->minimum(), Gauge->maximum());
    // The gauge takes every value at once but paints it at most every PaintEvery ms: a
    // quick reading reports a hundred steps in half a second, and each paint waits on the
    // display. A value held back is painted when the time is up.
    if (!painted_.isValid() || painted_.elapsed() >= PaintEvery) {
        // This value is painted now, so a paint still waiting for an older one is dropped.
        paintLater_.stop();
        Gauge->setUpdatesEnabled(true);
        Gauge->setValue(shown);
        painted_.start();
        return;
    }
    Gauge->setUpdatesEnabled(false);
    Gauge->setValue(shown);
    // A running timer isn't restarted, or a steady stream of values would keep putting the paint
    // off. With 15 ms gone since the last paint it waits 25 ms.
    if (!paintLater_.isActive()) paintLater_.start(int(std::max<qint64>(1, PaintEvery - painted_.elapsed())));
}

void Tformprogressbar::ProcessEvents() {
    QCoreApplication::processEvents();
}

void Tformprogressbar::closeEvent(QCloseEvent* event) {
    Stop();
    event->ignore();
}

void Tformprogressbar::reject() {
    // QDialog::reject isn't called, because it would hide the window on Esc.
    Stop();
}

void Tformprogressbar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The size has to be settled before centring, which subtracts half of it.
    adjustSize();
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) move(area.center() - rect().center());
}

Tformprogressbar1::Tformprogressbar1(QWidget* parent) : Tformprogressbar(parent) {
    // The cast relies on the base constructor having installed a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->insertWidget(0, Label1);
    layout->insertWidget(1, Label2);
}

void Tformprogressbar1::SetLines(std::string_view line1, std::string_view line2) {
    Label1->setText(FromAnsi(line1));
    Label2->setText(FromAnsi(line2));
}

} // namespace qm
