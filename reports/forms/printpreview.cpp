/*
 * Draws the printer's sheet, the map frame and the documents into an image the size of the view,
 * as a job run from the event loop. Navigation changes the canvas transform and then calls Redraw,
 * which raises the stop flags, drops the finished picture and queues one job. RenderNow draws into
 * work_ and hands it to picture_ when nothing stopped it. The canvas hook handles events during
 * the drawing, so clicks, resizes and a close can arrive in the middle of RenderNow; they raise
 * flags and queue work, and painting_ keeps a second drawing from starting.
 */
#include "reports/forms/printpreview.h"

#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/printpage.h"
#include "map/sheet/ramka.h"
#include "reports/forms/printdlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm {

namespace {

// Rectangles that do not meet give an inverted result: x ranges 0..10 and 20..30 come out as Left
// 20, Right 10.
tsinglerect Intersect(const tsinglerect& a, const tsinglerect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// The switches of the model set for the time of a drawing and put back after it.
class tswitchguard {
public:
    // The switches belong to the shared Nom() object, so the old values are kept here. The
    // destructor puts them back even when an exception leaves the drawing.
    tswitchguard() : stars_(Nom().ShowStarLabels), label_(Nom().PlotLabel) {}
    ~tswitchguard() {
        Nom().ShowStarLabels = stars_;
        Nom().PlotLabel = label_;
    }
    tswitchguard(const tswitchguard&) = delete;
    tswitchguard& operator=(const tswitchguard&) = delete;

private:
    bool stars_, label_;
};

} // namespace

// The area below the buttons: shows the picture, passes the mouse on.
class TPrintpreview::tview : public QWidget {
public:
    explicit tview(TPrintpreview& owner) : QWidget(&owner), owner_(owner) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // While a drawing runs, its partial image is shown. After a stopped drawing picture_ is
        // null and nothing is painted until the next one runs.
        const QImage& shown = owner_.painting_ ? owner_.work_ : owner_.picture_;
        if (!shown.isNull()) p.drawImage(0, 0, shown);
        if (owner_.picture_.isNull() || owner_.picture_.size() != size()) owner_.ScheduleRender();
    }
    void resizeEvent(QResizeEvent*) override { owner_.Resized(size()); }
    void mouseMoveEvent(QMouseEvent* e) override { owner_.MouseMoved(e->position().toPoint()); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { owner_.CentreOn(e->position().toPoint()); }
    void wheelEvent(QWheelEvent* e) override {
        if (e->angleDelta().y() != 0) owner_.WheelStep(e->position().toPoint(), e->angleDelta().y() > 0);
        e->accept();
    }

private:
    TPrintpreview& owner_;
};

TPrintpreview::TPrintpreview(QWidget* owner, std::function<void()> printerSetup, std::function<void()> print,
                             tafilecollection& documents, tramka& frame, tprintsetupprinter& printer)
    : QDialog(owner), printerSetup_(std::move(printerSetup)), print_(std::move(print)), documents_(documents),
      frame_(frame), printer_(printer) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    auto button = [this, panel](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(caption);
        // Without this, Enter in the dialog would press one of the buttons.
        b->setAutoDefault(false);
        panel->addWidget(b);
        return b;
    };
    OutButton = button(QStringLiteral("Навън"));
    InButton = button(QStringLiteral("Навътре"));
    WholeButton = button(QStringLiteral("цял лист"));
    PrintButton = button(QStringLiteral("Принт"));
    SetupButton = button(QStringLiteral("принтер настройки"));
    RedrawButton = button(QStringLiteral("Redraw"));
    panel->addStretch();
    view_ = new tview(*this);
    layout->addWidget(view_, 1);
    resize(800, 600);

    // The sizes here are provisional: Resized sets the real device rectangle when the window is
    // shown, and RenderNow lends the canvas a device for the time of a drawing.
    canvas_ = std::make_unique<trealcanvas>(nullptr, tdevicerect{0, 0, 100, 100}, tsinglerect{0, 0, 1000, 1000});
    canvas_->InterHook = [this](trealcanvas&) {
        // Other input is handled while the picture is drawn; it may stop the drawing.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Events are handled at most once in 30 ms, so that frequent calls of the hook do not slow
        // the drawing down. Handlers run from here are nested inside RenderNow.
        if (now - lastPump_ < 30) return;
        lastPump_ = now;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    partialTimer_.setInterval(500);
    // The drawing occupies the main thread, so during it this timer fires from the event handling
    // in InterHook. device_ is set just while RenderNow has a painter open.
    connect(&partialTimer_, &QTimer::timeout, this, [this] {
        if (device_) device_->Flush();
        view_->update();
    });

    connect(OutButton, &QPushButton::clicked, this, &TPrintpreview::ZoomOut);
    connect(InButton, &QPushButton::clicked, this, &TPrintpreview::ZoomIn);
    connect(WholeButton, &QPushButton::clicked, this, &TPrintpreview::WholeSheet);
    connect(RedrawButton, &QPushButton::clicked, this, &TPrintpreview::Redraw);
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        if (print_) print_();
    });
    connect(SetupButton, &QPushButton::clicked, this, [this] {
        if (printerSetup_) printerSetup_();
        // The set-up may have changed the paper or its orientation, so the page is computed again
        // before WholeSheet fits the view to it.
        CalcPage();
        WholeSheet();
    });
    CalcPage();
}

QWidget* TPrintpreview::View() const {
    return view_;
}

TPrintpreview::~TPrintpreview() {
    canvas_->SetInter(true);
    for (bool* stop : stops_)
        *stop = true;
}

// Fits the view to the sheet without asking for a picture; the caller does that. A zoom factor
// above 1 shows more of the map, as in ZoomOut, so 1.1 leaves a narrow border around the sheet.
void TPrintpreview::CalcPage() {
    page_ = PrintPageRect(frame_, printer_.HorzSizeMm(), printer_.VertSizeMm());
    const tsinglepoint c = page_.Center();
    canvas_->ZoomToRect(page_);
    canvas_->CenterAt(c.x, c.y);
    canvas_->ZoomByFactor(1.1);
}

void TPrintpreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The view has its laid-out size by now. The canvas must take it before CalcPage, which fits
    // the sheet to the device rectangle.
    Resized(view_->size());
    CalcPage();
    Redraw();
}

void TPrintpreview::closeEvent(QCloseEvent* event) {
    canvas_->SetInter(true);
    for (bool* stop : stops_)
        *stop = true;
    // RenderNow is still on the call stack and uses the members, so the close is refused now and
    // repeated by RenderNow at its end.
    if (painting_) {
        // The drawing ends at its next check; the window closes then.
        closePending_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TPrintpreview::Resized(QSize size) {
    // The transform is read before the device rectangle changes and set again afterwards, which
    // keeps the scale and the offsets.
    const tdevicerect old = canvas_->DeviceRect;
    const float sx = canvas_->ScaleX, sy = canvas_->ScaleY, ox = canvas_->OffsetX, oy = canvas_->OffsetY;
    canvas_->DeviceRect = {0, 0, std::max(1, size.width()), std::max(1, size.height())};
    // The same scale: more or less of the map is shown.
    canvas_->SetTransform(sx, sy, ox, oy);
    // Growth in one direction is enough: from 800 x 600 to 900 x 500 the strip on the right has no
    // picture yet.
    if (canvas_->DeviceRect.Right > old.Right || canvas_->DeviceRect.Bottom > old.Bottom) Redraw();
}

void TPrintpreview::MouseMoved(QPoint pos) {
    canvas_->ToWorld(pos.x(), pos.y(), lastX_, lastY_);
    setWindowTitle(QString::asprintf("%d %d", pos.x(), pos.y()));
}

void TPrintpreview::ZoomOut() {
    canvas_->ZoomByFactor(2);
    Redraw();
}

void TPrintpreview::ZoomIn() {
    canvas_->ZoomByFactor(0.5);
    Redraw();
}

void TPrintpreview::WholeSheet() {
    if (painting_) canvas_->SetInter(true);
    const tsinglepoint c = page_.Center();
    canvas_->ZoomToRect(page_);
    canvas_->CenterAt(c.x, c.y);
    canvas_->ZoomByFactor(1.1);
    Redraw();
}

// Zooms around the mouse: the map point under it is taken before the zoom, and the view is then
// shifted by the distance that point moved. With the mouse at (300, 200) and the point landing on
// (330, 210), the shift is (-30, -10).
void TPrintpreview::WheelStep(QPoint pos, bool up) {
    for (bool* stop : stops_)
        *stop = true;
    double wx = 0, wy = 0;
    canvas_->ToWorld(pos.x(), pos.y(), wx, wy);
    lastX_ = wx;
    lastY_ = wy;
    // The two factors are inverse, so a step up and a step down restore the scale.
    canvas_->ZoomByFactor(up ? 1 / 1.3 : 1.3);
    const tdevicepoint q = canvas_->ToDevice(wx, wy);
    canvas_->PanPixels(pos.x() - q.x, pos.y() - q.y);
    Redraw();
}

void TPrintpreview::CentreOn(QPoint pos) {
    canvas_->ToWorld(pos.x(), pos.y(), lastX_, lastY_);
    canvas_->CenterAt(lastX_, lastY_);
    Redraw();
}

void TPrintpreview::Redraw() {
    if (painting_) canvas_->SetInter(true);
    for (bool* stop : stops_)
        *stop = true;
    // The null picture is what makes the queued job draw; with a finished picture in place it
    // would do nothing.
    picture_ = QImage();
    ScheduleRender();
    view_->update();
}

void TPrintpreview::ScheduleRender() {
    // Requests made before the job runs are merged: five quick wheel steps lead to one drawing,
    // with the last transform.
    if (queued_) return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            queued_ = false;
            // This happens when the job is run by the event handling inside a drawing. Starting
            // here would nest two drawings on one canvas, so the request is noted and RenderNow
            // queues it again at its end.
            if (painting_) {
                // A newer picture follows the running one, which is stopping.
                again_ = true;
                return;
            }
            if (isVisible() && picture_.isNull()) RenderNow();
        },
        Qt::QueuedConnection);
}

bool TPrintpreview::RenderNow() {
    if (painting_) return false;
    bool stop = false;
    // The flag is a local variable, so its address must leave stops_ before this function returns.
    stops_.push_back(&stop);
    painting_ = true;
    canvas_->SetInter(false);
    canvas_->SetPenMode(pmCopy);
    const QSize size(std::max(1, canvas_->DeviceRect.Right), std::max(1, canvas_->DeviceRect.Bottom));
    work_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    work_.fill(palette().color(QPalette::Window));
    {
        // The inner block ends the painter before work_ is shared with picture_.
        QPainter painter(&work_);
        tpainterdevice device(painter);
        device_ = &device;
        canvas_->SetDevice(&device);
        partialTimer_.start();
        lastPump_ = QDateTime::currentMSecsSinceEpoch();
        try {
            canvas_->SetClipToView();
            canvas_->SetBrush({bsSolid, 0xFFFFFF, nullptr});
            canvas_->FillRect(page_);
            // The frame takes the sizes of its own scale.
            canvas_->ClipRect = Intersect(frame_.Bounds, page_);
            frame_.Draw(stop, *canvas_);
            canvas_->ClipRect = Intersect(frame_.box, page_);
            tswitchguard switches;
            Nom().ShowStarLabels = false;
            Nom().PlotLabel = false;
            // Vertex dots as large as the printer makes them: two of its pixels.
            const double printerPerMetre = printer_.Resolution() / 25.4 * 1000 / frame_.scale;
            canvas_->DotRadius = frame_.scale > 0 ? 2 * std::fabs(canvas_->ScaleX) / printerPerMetre : 2;
            if (!stop && !canvas_->Inter()) documents_.Draw(stop, *canvas_);
        } catch (const std::exception&) {
            // A failed drawing leaves what was drawn so far.
        }
        partialTimer_.stop();
        canvas_->SetClipToView();
        // The device is flushed while its painter is still open, then taken off the canvas,
        // because both are destroyed at the end of this block.
        device.Flush();
        canvas_->SetDevice(nullptr);
        device_ = nullptr;
    }
    stops_.erase(std::find(stops_.begin(), stops_.end(), &stop));
    // Either signal counts as a stop. The unfinished image is then not taken over and completed_
    // stays as it was.
    const bool finished = !stop && !canvas_->Inter();
    painting_ = false;
    if (finished) {
        picture_ = work_;
        ++completed_;
    }
    view_->update();
    if (again_) {
        again_ = false;
        if (!closePending_) ScheduleRender();
    }
    if (closePending_) {
        closePending_ = false;
        // Queued, so that RenderNow has returned before the window closes; painting_ is already
        // false and closeEvent lets it through.
        QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
    }
    return finished;
}

} // namespace qm
