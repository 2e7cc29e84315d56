/*
 * Shows a please-wait window and animates a bar on its panel from a main-thread timer. Each
 * timeout runs Frame, which composes the next picture off screen and asks the panel to repaint;
 * the event filter draws that picture when the paint event arrives. Both steps need events to be
 * processed, so the bar stands still while the operation lets none through. The window ignores
 * close requests and Escape, leaving its owner to hide or free it.
 */
#include "core/qt/busyform.h"

#include "core/engine.h"
#include "core/qt/listhelpers.h"
#include "core/qt/uitext.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <chrono>

namespace qm {

namespace {

// A horizontal gradient through the two caption colours over width x height pixels.
QImage GradientImage(int width, int height, uint32_t from, uint32_t to) {
    // At least 1 x 1, as a QImage of zero size is null; a zero width then leaves just the fill
    // colour.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(ColorFromRef(from));
    const std::vector<uint32_t> lines = GradientLineColors(width, {from, to});
    for (int x = 0; x < width; ++x) {
        const QRgb color = ColorFromRef(lines[static_cast<std::size_t>(x)]).rgb();
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, color);
    }
    return image;
}

} // namespace

Tfrelax::Tfrelax(QWidget* parent) : QDialog(parent) {
    setWindowTitle(FromAnsi(W1251("Подготовка на данните за кадастрален регистър")));
    // CustomizeWindowHint switches off the default title bar buttons, so the close button goes
    // while the title stays.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(FromAnsi(W1251("Моля почакайте !!!")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont large = Label1->font();
    // pointSize() is -1 for a font sized in pixels; the floor of 9 then gives 18 points, while a
    // 10 point font gives 20.
    large.setPointSize(std::max(large.pointSize(), 9) * 2);
    large.setBold(true);
    Label1->setFont(large);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(166, 202, 240)); // sky blue
    Panel1->setPalette(palette);
    // With the 1 pixel frame on each side, AnimationRect is 282 x 22.
    Panel1->setFixedSize(284, 24);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Panel1, 0, Qt::AlignHCenter);
}

QRect Tfrelax::AnimationRect() const {
    return Panel1->contentsRect();
}

void Tfrelax::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Sized before it is moved, because the centring uses the final rect().
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void Tfrelax::closeEvent(QCloseEvent* event) {
    event->ignore(); // the operation's owner closes the window
}

void Tfrelax::keyPressEvent(QKeyEvent* event) {
    // QDialog answers Escape with reject(), which would hide the window in the middle of the
    // operation.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

TAnimationThread* TAnimationThread::Create(QWidget* panel, const QRect& rect, const QColor& /*color1*/,
                                           const QColor& /*color2*/, int delay, QLabel* label) {
    return new TAnimationThread(panel, rect, delay, label);
}

TAnimationThread::TAnimationThread(QWidget* panel, const QRect& rect, int delay, QLabel* label)
    : QObject(panel), panel_(panel), rect_(rect), label_(label), sweep_(rect.width()) {
    gradient_ = GradientImage(rect_.width(), rect_.height(), ActiveCaptionColor, GradientActiveCaptionColor);
    // A paint that comes before the first Frame already has a picture to draw.
    picture_ = gradient_;
    clock_.start();
    panel_->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &TAnimationThread::Frame);
    // An interval of 0 would fire whenever the event loop is idle, so the shortest is 1 ms.
    timer_.start(std::max(delay, 1));
}

void TAnimationThread::Frame() {
    // The QPointer turns null if the label is destroyed before the animation ends.
    if (label_) {
        // Integer division drops the part second: 2999 ms shows as 2 seconds.
        const auto elapsed = std::chrono::seconds(clock_.elapsed() / 1000);
        label_->setText(FromAnsi(ElapsedTimeText(elapsed, Engine().TimeSeparator)));
    }
    // Starting from the plain gradient wipes the previous bar; painting detaches picture_, so
    // gradient_ stays unchanged.
    picture_ = gradient_;
    const int bar = sweep_.Next();
    if (bar > 0) {
        const QImage reverse = GradientImage(bar, rect_.height(), GradientActiveCaptionColor, ActiveCaptionColor);
        QPainter painter(&picture_);
        painter.drawImage(QPoint(0, 0), reverse, QRect(0, 0, bar, rect_.height()));
    }
    panel_->update(rect_);
}

void TAnimationThread::Terminate() {
    timer_.stop();
    // deleteLater leaves the object alive for a while, so the timer and the filter are cut off
    // here.
    panel_->removeEventFilter(this);
    panel_->update();
    deleteLater();
}

bool TAnimationThread::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Paint && timer_.isActive()) {
        // Paint the frame under the panel's own border, which its paint event draws next.
        QPainter painter(panel_);
        painter.drawImage(rect_.topLeft(), picture_);
    }
    // False passes the event on; true would keep the panel from drawing its border.
    return false;
}

} // namespace qm
