// The map window: the Qt widget of one `TMDIChild`. It keeps the window's picture (a QImage
// with a painter on it for the life of the picture), runs the full drawing as a job on the
// main thread started by a queued call (never in paintEvent), shows the partial picture
// every 500 ms while it runs, and serves the controller's point capture with a nested
// event loop.
//
// While a drawing runs, input that would change a document, start a command or open a
// dialog is kept and handled once the drawing has ended; a click, Esc, Stop, closing or a
// newer drawing only stop it. While a point is awaited, clicks and keys go to the capture,
// and a command (tool bar, menu, F5) ends the capture and starts once its loop has returned.
// Main thread only.
#pragma once

#include "app/forms/menutable.h"
#include "app/mdichild.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <memory>

class QEventLoop;
class QMenu;
class QPainter;

namespace qm {

class tmaptrans;
class tpainterdevice;
class TMainForm;

class TMapWindow : public QWidget, public tmapwindowhost {
    Q_OBJECT
public:
    explicit TMapWindow(TMainForm* mainForm, QWidget* parent = nullptr);
    ~TMapWindow() override;

    TMDIChild& Child() { return *child_; }
    // Every map window of the main window; this one alone when it has none.
    QList<TMapWindow*> AllMapWindows();
    // The size "Cascade" gives the window: two thirds of the area the map windows share.
    QSize sizeHint() const override;
    // The window's control points, kept between openings of the transformation dialog.
    tmaptrans& Trans() { return *trans_; }
    // Runs a command now, or, while a drawing runs or a point is awaited, stops the drawing
    // (or ends the capture) and runs it afterwards: a command never runs inside another's
    // capture, so that one capture at a time waits and its loop always returns.
    void RunWhenIdle(std::function<void()> operation);
    // Input and view changes (clicks, keys, the wheel, a zoom): run now even while a point is
    // awaited, since a click gives the point and a zoom keeps the capture; while a drawing
    // runs, afterwards.
    void RunInput(std::function<void()> operation);
    // Hands a command code to the controller once it is idle.
    void SetCommand(uint8_t code);
    // The close question of the window (TMDIChild::CloseQuery); a refusal while a point is
    // awaited ends that capture, and nothing closes while an entry of the window runs.
    bool AskClose(bool dropNow);
    // Whether a full drawing is queued or running.
    bool RedrawPending() const { return redrawQueued_ || child_->Painting(); }
    const QImage& Picture() const { return picture_; }
    bool PartialTimerActive() const { return partialTimer_.isActive(); }
    // The pop-up menu of a right click (PopupMenu1), built from its table when first asked.
    QMenu* PopupMenu();
    // Counts the completed and stopped full drawings; of the completed, those of a map read
    // from its file (not of the empty document the window was made with).
    int CompletedDrawings() const { return completed_; }
    int CompletedMapDrawings() const { return completedMaps_; }
    int StoppedDrawings() const { return stopped_; }
    // How many entries into the controller are on the stack: 1 while a capture waits and
    // nothing else of the window runs, 0 when idle.
    int EntryDepth() const { return depth_; }
    // Whether input or commands are kept to run later.
    bool Keeps() const { return !deferred_.empty(); }

    // --- tmapwindowhost ---
    tcanvasdevice* PictureDevice() override;
    void ScheduleRedraw() override;
    void Refresh() override;
    void ShowShifted(int32_t dx, int32_t dy) override;
    void WaitForPoint() override;
    void PumpDuringDrawing() override;
    void ShowStatus(int32_t panel, std::string_view text) override;
    void CommandChanged(uint8_t code) override;
    void MenusChanged() override;
    void CloseWindow() override;
    void CloseIfEmpty() override;
    bool InfoPanelVisible() const override;
    void ShowContourTool(std::string_view caption) override;
    void SetCursorShape(int32_t shape) override;
    void MovePointer(int32_t px, int32_t py) override;
    bool AskViewNumber(int32_t& number) override;
    bool TypedPoint(double& x, double& y) override; // app/forms/editwiring.cpp
    void RefPointAt(uint8_t command, float x, float y) override;
    std::string AskSaveName(const std::string& proposed) override;
    void SavedAs(const std::string& path) override;
    bool HeldByAnotherWindow(const std::string& path) const override;
    std::unique_ptr<tfeedback> ShowProgress(std::string_view caption) override;
    std::unique_ptr<tfeedback> ShowProgressLines(std::string_view caption) override;
    void ShowPopupMenu() override;
    void ShowHint(std::string_view text) override;
    // The hint last shown over a contour (empty when none is shown).
    const QString& HintText() const { return hint_; }
    void ShowSettings() override;
    bool OpenPodRecord(tafile& document, std::string_view otdelNo, std::string_view podName) override;
    bool OpenOtdelRecord(tafile& document, std::string_view otdelNo) override;

signals:
    void StatusText(int panel, const QString& text);
    void CommandChangedSignal(int code);
    void MenusChangedSignal();
    void ContourToolSignal(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    tmenurows PopupRows();
    void PlaceStrips();
    void RunRender();
    void NewPicture();
    void ReleasePicture();
    // Runs an entry into the controller; operations kept meanwhile run when the outermost
    // entry returns, and then every map window follows the tables (TMDIChild::FollowTables).
    void Enter(const std::function<void()>& operation);
    void FollowTablesEverywhere();
    void WakeCapture();

    TMainForm* mainForm_ = nullptr; // not owned
    std::unique_ptr<TMDIChild> child_;
    std::unique_ptr<tmaptrans> trans_;
    QImage picture_;
    QImage oldPicture_; // shown until the new drawing shows its first part
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<tpainterdevice> device_;
    QTimer partialTimer_;
    bool redrawQueued_ = false;
    bool redrawAgain_ = false;
    bool showOld_ = false;
    int32_t shiftX_ = 0, shiftY_ = 0;
    qint64 lastPump_ = 0;
    int depth_ = 0;
    // Kept while a drawing or a capture runs; a command (or a command selection) waits until
    // the capture it ended has returned, input may run inside the capture.
    enum class tkind { Input, Command, Select };
    struct tkept {
        std::function<void()> run;
        tkind kind = tkind::Input;
    };
    std::deque<tkept> deferred_;
    // Runs what was kept as a command: the command whose capture it ended is given up first.
    void RunKept(tkept& kept);
    void KeepCommand(std::function<void()> operation, tkind kind);
    QEventLoop* captureLoop_ = nullptr; // the running nested loop of a capture, not owned
    bool closing_ = false;
    QMenu* popup_ = nullptr; // a child of the window
    QString hint_;
    QPoint pointer_;                   // where the pointer last moved, for the hint
    std::array<QWidget*, 8> strips_{}; // the panning strips and corners, children of the window
    int completed_ = 0;
    int completedMaps_ = 0;
    int stopped_ = 0;
};

} // namespace qm
