#include "app/forms/mapwindow.h"

#include "app/editops.h"
#include "app/forms/mainform.h"
#include "app/forms/maprasters.h"
#include "app/forms/operationprogress.h"
#include "app/forms/printmap.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "forest/forms/forestforms.h"
#include "georef/transform/maptrans.h"
#include "map/forest/afile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace qm {

namespace {

QColor Colour(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// With QUILLMARSH_FIRST_PAINT_EXIT set, the first complete picture of a map that a map window
// shows ends the process at once, its wall-clock time (seconds since the epoch) on standard
// error: the start-up benchmark times a whole start of the program, until the map given on
// the command line has been read and drawn, with it.
void ReportFirstCompletePaint() {
    static const bool wanted = qEnvironmentVariableIsSet("QUILLMARSH_FIRST_PAINT_EXIT");
    static bool reported = false;
    if (!wanted || reported) return;
    reported = true;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first complete paint %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stderr);
    std::_Exit(0); // nothing else of the run is measured
}

// A strip along an edge of the window (or a square in a corner) with its arrow: a click
// moves the view half its size that way (0 left, 1 right, 2 up, 3 down, 4 up-left,
// 5 down-left, 6 up-right, 7 down-right).
class tpanstrip : public QWidget {
public:
    tpanstrip(TMapWindow& window, int32_t direction) : QWidget(&window), window_(window), direction_(direction) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("panstrip%1").arg(direction));
    }
    int32_t Direction() const { return direction_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(224, 224, 224));
        // The arrow points from the middle towards the edge or corner.
        static const int dx[] = {-1, 1, 0, 0, -1, -1, 1, 1};
        static const int dy[] = {0, 0, -1, 1, -1, 1, -1, 1};
        const QPointF c = QRectF(rect()).center();
        const QPointF tip(c.x() + dx[direction_] * 6, c.y() + dy[direction_] * 6);
        const QPointF back(c.x() - dx[direction_] * 4, c.y() - dy[direction_] * 4);
        const QPointF side(-(tip.y() - back.y()) * 0.6, (tip.x() - back.x()) * 0.6);
        const QPointF arrow[] = {tip, back + side, back - side};
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(64, 64, 64));
        p.setPen(Qt::NoPen);
        p.drawPolygon(arrow, 3);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int32_t direction = direction_;
        TMapWindow& window = window_;
        window.RunInput([&window, direction] { window.Child().ScrollView(direction); });
    }

private:
    TMapWindow& window_;
    int32_t direction_;
};

// Stops the partial-picture timer however the drawing ends.
struct ttimerguard {
    QTimer& timer;
    explicit ttimerguard(QTimer& t) : timer(t) { timer.start(); }
    ~ttimerguard() { timer.stop(); }
};

} // namespace

TMapWindow::TMapWindow(TMainForm* mainForm, QWidget* parent) : QWidget(parent), mainForm_(mainForm) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    const QSize start = size().isValid() && !size().isEmpty() ? size() : QSize(640, 480);
    child_ = std::make_unique<TMDIChild>(*this, start.width(), start.height());
    trans_ = std::make_unique<tmaptrans>();
    child_->DrawFrame = [this](bool& stop, trealcanvas& canvas) { DrawWindowFrame(*this, stop, canvas); };
    child_->FrameExtent = [this](tsinglerect& extent) { return WindowFrameExtent(*this, extent); };
    for (int32_t direction = 0; direction < 8; ++direction)
        strips_[size_t(direction)] = new tpanstrip(*this, direction);
    partialTimer_.setInterval(500);
    connect(&partialTimer_, &QTimer::timeout, this, [this] {
        if (!child_->Painting() || !device_) return;
        device_->Flush();
        showOld_ = false;
        repaint();
    });
}

TMapWindow::~TMapWindow() {
    child_->Closing();
    ReleasePicture();
}

QSize TMapWindow::sizeHint() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) return area->viewport()->size() * 2 / 3;
    return {640, 480};
}

// --- Picture and drawing ----------------------------------------------------------------

tcanvasdevice* TMapWindow::PictureDevice() {
    return device_.get();
}

void TMapWindow::ReleasePicture() {
    // The canvas must not keep the device that goes now.
    child_->WorldCanvas().SetDevice(nullptr);
    device_.reset();
    painter_.reset();
}

void TMapWindow::NewPicture() {
    // The painter lets go of the picture first, so that the old one is kept as it is, not
    // copied: a window's picture is megabytes.
    ReleasePicture();
    if (!picture_.isNull()) oldPicture_ = std::move(picture_);
    const QSize s = size().isEmpty() ? QSize(1, 1) : size();
    picture_ = QImage(s, QImage::Format_RGB32);
    picture_.fill(Colour(Shell().BackgroundColor));
    painter_ = std::make_unique<QPainter>(&picture_);
    device_ = std::make_unique<tpainterdevice>(*painter_);
    child_->WorldCanvas().SetDevice(device_.get());
    showOld_ = !oldPicture_.isNull();
}

void TMapWindow::ScheduleRedraw() {
    if (child_->Painting()) redrawAgain_ = true;
    if (redrawQueued_) return;
    redrawQueued_ = true;
    QMetaObject::invokeMethod(this, &TMapWindow::RunRender, Qt::QueuedConnection);
}

void TMapWindow::RunRender() {
    redrawQueued_ = false;
    if (closing_) return;
    // Drawings never nest: a newer one waits until the running one has stopped.
    if (child_->Painting()) {
        redrawAgain_ = true;
        return;
    }
    redrawAgain_ = false;
    NewPicture();
    shiftX_ = shiftY_ = 0;
    // The empty document a window is made with is drawn while its first map is still being
    // read: only a drawing of a map read whole counts as the map's.
    const bool ofMap = !child_->HoldsNoMap();
    bool done = false;
    QAction* stop = mainForm_ ? mainForm_->Action(QStringLiteral("tbstandartStop")) : nullptr;
    if (stop) stop->setEnabled(true);
    {
        ttimerguard timer(partialTimer_);
        lastPump_ = QDateTime::currentMSecsSinceEpoch();
        done = child_->RenderFull();
    }
    if (stop) stop->setEnabled(false);
    if (device_) device_->Flush();
    showOld_ = false;
    oldPicture_ = QImage();
    ++(done ? completed_ : stopped_);
    if (done && ofMap && !child_->HoldsNoMap()) ++completedMaps_;
    ReportRasterErrors(*this);
    update();
    if (redrawAgain_) {
        redrawAgain_ = false;
        ScheduleRedraw();
    }
    // Input kept during the drawing runs now, even inside a capture; a command waits until
    // no entry of the window runs (this drawing may have run inside a capture's loop), and
    // what came after it waits with it.
    std::deque<tkept> now;
    now.swap(deferred_);
    bool holding = false;
    bool ran = false;
    for (tkept& kept : now) {
        holding = holding || child_->Painting() || (kept.kind != tkind::Input && depth_ > 0);
        if (holding) {
            deferred_.push_back(std::move(kept));
            continue;
        }
        RunKept(kept);
        ran = true;
    }
    if (holding && depth_ > 0) child_->AbortCapture();
    if (ran || holding) WakeCapture();
}

void TMapWindow::PumpDuringDrawing() {
    // Other long operations of the map model check the same canvas: only a drawing pumps.
    if (!child_->Painting()) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastPump_ < 30) return;
    lastPump_ = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TMapWindow::Refresh() {
    if (device_) device_->Flush();
    update();
}

void TMapWindow::ShowShifted(int32_t dx, int32_t dy) {
    shiftX_ = dx;
    shiftY_ = dy;
    update();
}

void TMapWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Colour(Shell().BackgroundColor));
    if (device_) device_->Flush();
    const QImage& shown = showOld_ && !oldPicture_.isNull() ? oldPicture_ : picture_;
    if (!shown.isNull()) p.drawImage(shiftX_, shiftY_, shown);
    if (completedMaps_ > 0 && !child_->Painting()) ReportFirstCompletePaint();
}

void TMapWindow::PlaceStrips() {
    // The strips 20 pixels thick along the edges, the corners in the squares between them.
    const int t = 20, w = width(), h = height();
    const QRect places[] = {QRect(0, t, t, h - 2 * t), QRect(w - t, t, t, h - 2 * t),
                            QRect(t, 0, w - 2 * t, t), QRect(t, h - t, w - 2 * t, t),
                            QRect(0, 0, t, t),         QRect(0, h - t, t, t),
                            QRect(w - t, 0, t, t),     QRect(w - t, h - t, t, t)};
    for (size_t i = 0; i < strips_.size(); ++i)
        if (strips_[i]) strips_[i]->setGeometry(places[i]);
}

void TMapWindow::resizeEvent(QResizeEvent*) {
    PlaceStrips();
    const QSize s = size();
    RunInput([this, s] { child_->Resize(s.width(), s.height()); });
    if (picture_.isNull()) ScheduleRedraw();
}

// --- Entries into the controller --------------------------------------------------------

void TMapWindow::Enter(const std::function<void()>& operation) {
    if (depth_ == 0) child_->Unwound();
    ++depth_;
    operation();
    --depth_;
    if (depth_ > 0 || child_->Painting()) return;
    while (!deferred_.empty() && !child_->Painting() && !child_->WaitingForPoint()) {
        tkept next = std::move(deferred_.front());
        deferred_.pop_front();
        child_->Unwound();
        if (next.kind == tkind::Command) child_->EndGivenUpCommand();
        ++depth_;
        next.run();
        --depth_;
    }
    FollowTablesEverywhere();
}

void TMapWindow::RunKept(tkept& kept) {
    if (kept.kind == tkind::Command && depth_ == 0) {
        child_->Unwound();
        child_->EndGivenUpCommand();
    }
    Enter(kept.run);
}

void TMapWindow::FollowTablesEverywhere() {
    // A command may have written the tables another window's map shows too (one project in
    // two windows).
    for (TMapWindow* window : AllMapWindows())
        window->Child().FollowTables();
}

QList<TMapWindow*> TMapWindow::AllMapWindows() {
    if (!mainForm_) return {this};
    return mainForm_->MapWindows();
}

void TMapWindow::RunInput(std::function<void()> operation) {
    if (child_->Painting()) {
        child_->WorldCanvas().SetInter(true);
        child_->StopPaints();
        deferred_.push_back({std::move(operation), tkind::Input});
        return;
    }
    Enter(operation);
    WakeCapture();
}

void TMapWindow::KeepCommand(std::function<void()> operation, tkind kind) {
    // Inside an entry (a capture waits, or a trace lets input through) or during a drawing
    // the command waits; a waiting capture ends without a point and its loop returns.
    if (depth_ > 0 || child_->Painting() || child_->WaitingForPoint()) {
        if (child_->Painting()) {
            child_->WorldCanvas().SetInter(true);
            child_->StopPaints();
        }
        child_->AbortCapture();
        deferred_.push_back({std::move(operation), kind});
        WakeCapture();
        return;
    }
    Enter(operation);
}

void TMapWindow::RunWhenIdle(std::function<void()> operation) {
    KeepCommand(std::move(operation), tkind::Command);
}

void TMapWindow::SetCommand(uint8_t code) {
    KeepCommand([this, code] { child_->SetCommand(code); }, tkind::Select);
}

void TMapWindow::WaitForPoint() {
    QEventLoop loop;
    captureLoop_ = &loop;
    loop.exec();
    captureLoop_ = nullptr;
}

void TMapWindow::WakeCapture() {
    if (captureLoop_) captureLoop_->quit();
}

// --- Input ------------------------------------------------------------------------------

void TMapWindow::mousePressEvent(QMouseEvent* event) {
    const tmousebutton button = event->button() == Qt::RightButton    ? mbRightButton
                                : event->button() == Qt::MiddleButton ? mbMiddleButton
                                                                      : mbLeftButton;
    const QPoint p = event->position().toPoint();
    const bool mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    RunInput([this, button, p, mods] { child_->MouseDown(button, p.x(), p.y(), mods); });
}

void TMapWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    RunInput([this, p] { child_->MouseUp(p.x(), p.y()); });
}

void TMapWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    pointer_ = p;
    // Moves only update the pointer while a drawing runs; they are never kept.
    ++depth_;
    child_->MouseMove(p.x(), p.y());
    --depth_;
}

void TMapWindow::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint();
    const int delta = event->angleDelta().y();
    RunInput([this, p, delta] { child_->Wheel(delta, p.x(), p.y()); });
    event->accept();
}

void TMapWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        if (child_->Painting()) {
            child_->StopPaints();
            return;
        }
        Enter([this] {
            child_->KeyDown(mkEscape);
            child_->KeyPress(27);
        });
        WakeCapture();
        return;
    }
    tmapkey mk = tmapkey(0);
    switch (key) {
    case Qt::Key_Left:
        mk = mkLeft;
        break;
    case Qt::Key_Right:
        mk = mkRight;
        break;
    case Qt::Key_Up:
        mk = mkUp;
        break;
    case Qt::Key_Down:
        mk = mkDown;
        break;
    case Qt::Key_Home:
        mk = mkHome;
        break;
    case Qt::Key_End:
        mk = mkEnd;
        break;
    case Qt::Key_PageUp:
        mk = mkPageUp;
        break;
    case Qt::Key_PageDown:
        mk = mkPageDown;
        break;
    default:
        break;
    }
    if (mk) {
        RunInput([this, mk] { child_->KeyDown(mk); });
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() >= 32) {
        const char32_t ch = text.at(0).unicode();
        RunInput([this, ch] { child_->KeyPress(ch); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMapWindow::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    tmapkey mk = tmapkey(0);
    const bool pad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_F5:
        mk = mkF5;
        break;
    case Qt::Key_F6:
        mk = mkF6;
        break;
    case Qt::Key_F8:
        mk = mkF8;
        break;
    case Qt::Key_Plus:
        mk = pad ? mkPadPlus : tmapkey(0);
        break;
    case Qt::Key_Minus:
        mk = pad ? mkPadMinus : tmapkey(0);
        break;
    default:
        break;
    }
    if (!mk) return;
    // F5 asks for the corners of a new view itself: a command, not input of a capture.
    if (mk == mkF5)
        RunWhenIdle([this, mk] { child_->KeyUp(mk); });
    else
        RunInput([this, mk] { child_->KeyUp(mk); });
}

bool TMapWindow::AskClose(bool dropNow) {
    // An entry of the window still on the stack (a trace that lets input through) must not
    // return into a window that is gone.
    if (depth_ > 0 && !child_->WaitingForPoint()) {
        MessageBoxBg(Utf8ToWin1251("Завършете текущата команда"), mtWarning, mbOK, 0);
        return false;
    }
    if (child_->CloseQuery(dropNow)) return true;
    // A refusal while a point is awaited ends that capture (its command ends with it).
    WakeCapture();
    return false;
}

void TMapWindow::closeEvent(QCloseEvent* event) {
    if (!AskClose(true)) {
        event->ignore();
        return;
    }
    closing_ = true;
    child_->Closing();
    WakeCapture();
    event->accept();
}

// --- What the controller asks -------------------------------------------------------------

void TMapWindow::ShowStatus(int32_t panel, std::string_view text) {
    emit StatusText(panel, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void TMapWindow::CommandChanged(uint8_t code) {
    emit CommandChangedSignal(code);
}

std::unique_ptr<tfeedback> TMapWindow::ShowProgress(std::string_view caption) {
    // Over the main window, which outlives any map window.
    return ShowOperationProgress(this, caption);
}

std::unique_ptr<tfeedback> TMapWindow::ShowProgressLines(std::string_view caption) {
    return ShowOperationProgress(this, caption, true);
}

void TMapWindow::RefPointAt(uint8_t command, float x, float y) {
    PickRefPointAt(*this, command, x, y);
}

std::string TMapWindow::AskSaveName(const std::string& proposed) {
    return mainForm_ ? mainForm_->AskMapFileName(proposed) : std::string();
}

void TMapWindow::SavedAs(const std::string& path) {
    if (mainForm_) mainForm_->addlastfile(QString::fromStdString(path));
}

bool TMapWindow::HeldByAnotherWindow(const std::string& path) const {
    return mainForm_ &&
           mainForm_->HeldDocument(path, [this](const TMapWindow* w, const tafile*) { return w == this; }).doc;
}

void TMapWindow::MenusChanged() {
    emit MenusChangedSignal();
}

void TMapWindow::ShowContourTool(std::string_view caption) {
    emit ContourToolSignal(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
}

void TMapWindow::CloseWindow() {
    QPointer<TMapWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(self->parentWidget()))
            sub->close();
        else
            self->close();
    });
}

void TMapWindow::CloseIfEmpty() {
    QPointer<TMapWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->child_->HoldsNoMap()) self->CloseWindow();
    });
}

bool TMapWindow::InfoPanelVisible() const {
    return mainForm_ && mainForm_->InfoPanelVisible();
}

void TMapWindow::SetCursorShape(int32_t shape) {
    switch (shape) {
    case 0:
        setCursor(Qt::ArrowCursor);
        break;
    case 2:
        setCursor(Qt::OpenHandCursor);
        break;
    case 3:
        setCursor(Qt::WaitCursor);
        break;
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
}

void TMapWindow::MovePointer(int32_t px, int32_t py) {
    QCursor::setPos(mapToGlobal(QPoint(px, py)));
}

bool TMapWindow::AskViewNumber(int32_t& number) {
    bool ok = false;
    const int value = QInputDialog::getInt(this, QStringLiteral("Quillmarsh"),
                                           QStringLiteral("Въведете номер на прозорец"), number, -1000, 1000, 1, &ok);
    if (ok) number = value;
    return ok;
}

tmenurows TMapWindow::PopupRows() {
    auto command = [this](const char* caption, uint8_t code) {
        return Item(QString::fromUtf8(caption), [this, code] { SetCommand(code); });
    };
    auto view = [this](const char* caption, bool save) {
        return Item(QString::fromUtf8(caption), [this, save] {
            int32_t n = child_->SavedViewIndex();
            if (!AskViewNumber(n)) return;
            child_->SetSavedViewIndex(n);
            if (save)
                child_->SaveView(n);
            else
                RunInput([this, n] { child_->RestoreView(n); });
        });
    };
    return {
        Item(QStringLiteral("Повтори последната команда"), [this] { SetCommand(child_->PreviousCommand()); }),
        NoActionItem(QStringLiteral("Затвори линията")).Hidden_(),
        Separator(),
        command("Редакция", 31),
        command("Движение", 5),
        command("Въртене", 32),
        command("Изтриване", 33),
        Separator(),
        view("Запазване на тек. прозорец", true),
        view("Запазен прозорец", false),
        Separator(),
        Item(QStringLiteral("Изтриване на избраните"),
             [this] {
                 RunWhenIdle([this] {
                     child_->Edit().DeleteSelected();
                     if (mainForm_) mainForm_->UpdateMenuItems();
                 });
             })
            .Named(QStringLiteral("popupDeleteSelected")),
        NoActionItem(QStringLiteral("copy ")).Hidden_(),
        NoActionItem(QStringLiteral("Paste")).Hidden_(),
        Item(QStringLiteral("Параметри"), [this] { ShowSettings(); }),
        NoActionItem(QStringLiteral("Затвори менюто")),
    };
}

QMenu* TMapWindow::PopupMenu() {
    if (!popup_) {
        popup_ = new QMenu(this);
        AddRows(popup_, PopupRows());
        // On opening, deleting the selection needs a selection.
        connect(popup_, &QMenu::aboutToShow, this, [this] {
            const tafile* doc = child_->CurFile();
            if (QAction* del = popup_->findChild<QAction*>(QStringLiteral("popupDeleteSelected")))
                del->setEnabled(doc && doc->AnySelected());
        });
    }
    return popup_;
}

void TMapWindow::ShowHint(std::string_view text) {
    hint_ = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (hint_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(pointer_), hint_, this);
}

void TMapWindow::ShowPopupMenu() {
    PopupMenu()->exec(QCursor::pos());
}

bool TMapWindow::OpenPodRecord(tafile& document, std::string_view otdelNo, std::string_view podName) {
    OpenPodForm(this, document, OemToAnsiStr(otdelNo), OemToAnsiStr(podName));
    return true;
}

bool TMapWindow::OpenOtdelRecord(tafile& document, std::string_view otdelNo) {
    OpenOtdelForm(this, document, OemToAnsiStr(otdelNo));
    return true;
}

void TMapWindow::ShowSettings() {
    if (mainForm_) mainForm_->ShowOptions();
}

} // namespace qm
