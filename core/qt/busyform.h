// The busy window of an operation whose amount of work is not known in advance: "Моля
// почакайте !!!", the elapsed time, and a bar sweeping to and fro over a gradient.
//
// Its user creates it, sets the caption, shows it, starts the animation on its panel with
// TAnimationThread::Create, runs the operation, stops the animation with Terminate, and
// hides and frees the window. The animation runs from a timer of the main thread (Qt draws
// windows only there): it advances whenever the operation lets window events be processed
// (tfeedback::SetPos, PumpMessages). It belongs to the panel, so it can never draw on a
// window that is gone. Main thread only.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "core/busyanimation.h"

class QFrame;
class QLabel;

namespace qm {

class Tfrelax : public QDialog {
    Q_OBJECT
public:
    // Caption "Подготовка на данните за кадастрален регистър", centred on the screen, on top,
    // without close button.
    explicit Tfrelax(QWidget* parent = nullptr);

    // The panel's client area inside its border: where the bar is drawn.
    QRect AnimationRect() const;

    QLabel* Label1 = nullptr; // "Моля почакайте !!!"
    QLabel* Label2 = nullptr; // the elapsed time
    QFrame* Panel1 = nullptr; // sky blue; the bar's panel

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TAnimationThread : public QObject {
    Q_OBJECT
public:
    // Starts the animation at once in rect (panel coordinates), a frame every delay
    // milliseconds, writing the elapsed time into label. The colours are accepted for the
    // callers' sake and not used. The animation is owned by the panel; Terminate ends it.
    static TAnimationThread* Create(QWidget* panel, const QRect& rect, const QColor& color1, const QColor& color2,
                                    int delay, QLabel* label);

    // Stops the animation after the current frame, lets the panel repaint normally and
    // frees the object. Safe to call once; the object is gone afterwards.
    void Terminate();

    // One frame: the elapsed time, the gradient, the bar. Called by the timer.
    void Frame();

    const QImage& Picture() const { return picture_; }
    int32_t BarPosition() const { return sweep_.Position(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TAnimationThread(QWidget* panel, const QRect& rect, int delay, QLabel* label);

    QWidget* panel_;
    QRect rect_;
    QPointer<QLabel> label_;
    QTimer timer_;
    QElapsedTimer clock_;
    QImage picture_;
    QImage gradient_;
    tbarsweep sweep_;
};

} // namespace qm
