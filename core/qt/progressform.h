// The progress windows of long operations: a small dialog with a gauge, which is the
// operation's feedback object (core/feedback.h). Its creator makes it, sets the caption,
// shows it without blocking, passes it to the operation as its tfeedback and frees it.
// Closing the window (its close button or Esc) asks the operation to stop; the window
// stays until its creator frees it. Main thread only.
#pragma once

#include "core/feedback.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace qm {

class Tformprogressbar : public QDialog, public tfeedback {
    Q_OBJECT
public:
    // Caption "Четене"; centred on the parent window (on the screen without one).
    explicit Tformprogressbar(QWidget* parent = nullptr);

    void SetCaption(std::string_view text) override;
    void SetShown(bool shown) override;

    QProgressBar* Gauge = nullptr;

protected:
    void ShowRange(int32_t maximum) override;
    void ShowPosition(int32_t value) override;
    void ProcessEvents() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr qint64 PaintEvery = 40;
    QElapsedTimer painted_; // since the gauge last painted a value
    QTimer paintLater_;     // paints a value held back
};

// The same window with two lines of text above the gauge, both empty at first.
class Tformprogressbar1 : public Tformprogressbar {
    Q_OBJECT
public:
    explicit Tformprogressbar1(QWidget* parent = nullptr);

    void SetLines(std::string_view line1, std::string_view line2) override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};

} // namespace qm
