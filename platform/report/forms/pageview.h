// The page view: one page of a page stream on screen at a zoom in percent (100: the
// page's real size on a 96 dpi screen), with a thin shadow and a margin around it. It
// sits inside a scroll area and tells its owner when the page or the zoom change.
#pragma once

#include "platform/report/pagestream.h"

#include <QWidget>

namespace qm {

class tpageview : public QWidget {
    Q_OBJECT
public:
    explicit tpageview(QWidget* parent = nullptr);

    // The pages shown (not owned; kept alive by the caller while shown).
    void SetStream(const tpagestream* stream);
    const tpagestream* Stream() const { return stream_; }
    int PageCount() const { return stream_ ? stream_->PageCount() : 0; }
    // The current page, from 1 (0 without pages).
    int CurrentPage() const { return page_; }
    // Shows the page; a number outside the report is clamped to the first or last page.
    void ShowPage(int page);
    double Zoom() const { return zoom_; }
    // Sets the zoom (clamped to 10..1000 percent).
    void SetZoom(double zoom);
    void ZoomIn() { SetZoom(zoom_ * 1.25); }
    void ZoomOut() { SetZoom(zoom_ / 1.25); }
    // Zoom that fits the page's width, or the whole page, into the area given.
    void ZoomToWidth(const QSize& area);
    void ZoomToPage(const QSize& area);
    QSize sizeHint() const override;

signals:
    void PageChanged(int page);
    void ZoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF PageSizePx() const;
    const tpagestream* stream_ = nullptr;
    int page_ = 0;
    double zoom_ = 100;
};

} // namespace qm
