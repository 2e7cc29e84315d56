// `TPrintpreview`: the printer's sheet on screen with the map frame and the documents of a
// map window laid out as they will be printed (the sheet placed as PrintPageRect places
// it). The picture is drawn as a job on the main thread, started by a queued call, into an
// image of the view; a running drawing shows its partial picture every 500 ms and is
// stopped by a zoom, a pan, a redraw, the printer set-up or closing. Main thread only.
#pragma once

#include "core/geometry.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QWidget;

namespace qm {

class tafilecollection;
class tpainterdevice;
class tprintsetupprinter;
class tramka;
class trealcanvas;

class TPrintpreview : public QDialog {
    Q_OBJECT
public:
    // The map window's print set-up and print commands; either may be empty. The
    // documents, the frame and the printer are the map window's (not owned).
    TPrintpreview(QWidget* owner, std::function<void()> printerSetup, std::function<void()> print,
                  tafilecollection& documents, tramka& frame, tprintsetupprinter& printer);
    ~TPrintpreview() override;

    // The sheet in map coordinates, recomputed from the frame and the printer.
    void CalcPage();
    const tsinglerect& Page() const { return page_; }
    trealcanvas& Canvas() { return *canvas_; }
    QWidget* View() const;

    // Navigation; each asks for a new picture.
    void ZoomOut();
    void ZoomIn();
    void WholeSheet();
    // A wheel step over the view's pixel pos: up zooms in; the point under pos stays.
    void WheelStep(QPoint pos, bool up);
    void CentreOn(QPoint pos);
    // Stops a running drawing and asks for a new one.
    void Redraw();
    // Draws the picture now (the queued job calls it); false when it was stopped.
    bool RenderNow();

    bool Painting() const { return painting_; }
    const QImage& Picture() const { return picture_; }
    int Completed() const { return completed_; }

    QPushButton *OutButton, *InButton, *WholeButton, *PrintButton, *SetupButton, *RedrawButton;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class tview;
    friend class tview;

    std::function<void()> printerSetup_, print_;
    tafilecollection& documents_;
    tramka& frame_;
    tprintsetupprinter& printer_;
    tview* view_;
    std::unique_ptr<trealcanvas> canvas_;
    tsinglerect page_{0, 0, 0, 0};
    QImage picture_;                   // the last finished picture; null until drawn again
    QImage work_;                      // the picture being drawn
    tpainterdevice* device_ = nullptr; // on work_ while drawing
    std::vector<bool*> stops_;         // stop flags of running drawings
    bool painting_ = false;
    bool queued_ = false;
    bool again_ = false; // a picture was asked for while one was drawn
    bool closePending_ = false;
    double lastX_ = 0, lastY_ = 0; // the world point under the mouse
    qint64 lastPump_ = 0;
    QTimer partialTimer_;
    int completed_ = 0;

    void ScheduleRender();
    void Resized(QSize size);
    void MouseMoved(QPoint pos);
};

} // namespace qm
