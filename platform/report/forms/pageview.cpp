/*
 * Draws one page of a borrowed page stream as a white sheet with a shadow, scaled from centimetres
 * to pixels by the zoom. Page and zoom changes are stored, repainted and then signalled to the
 * owner. PageSizePx feeds both sizeHint and paintEvent, so the widget's size and the sheet drawn
 * in it stay in step.
 */
#include "platform/report/forms/pageview.h"

#include "platform/report/pagerender.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace qm {

namespace {

constexpr double kScreenDpi = 96;
constexpr int kShadow = 2;
constexpr double kMarginPart = 0.05; // 5 % of the page around it

} // namespace

tpageview::tpageview(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
}

void tpageview::SetStream(const tpagestream* stream) {
    stream_ = stream;
    // Without pages the current page is 0, which paintEvent takes as nothing to draw.
    page_ = PageCount() > 0 ? 1 : 0;
    resize(sizeHint());
    update();
    emit PageChanged(page_);
}

void tpageview::ShowPage(int page) {
    // Must come before the clamp, whose upper bound may not be below 1.
    if (PageCount() == 0) return;
    page = std::clamp(page, 1, PageCount());
    if (page == page_) return;
    page_ = page;
    update();
    emit PageChanged(page_);
}

void tpageview::SetZoom(double zoom) {
    zoom = std::clamp(zoom, 10.0, 1000.0);
    // An unchanged zoom emits nothing, so a ZoomChanged handler that sets the same zoom again does
    // not loop.
    if (zoom == zoom_) return;
    zoom_ = zoom;
    resize(sizeHint());
    update();
    emit ZoomChanged(zoom_);
}

QSizeF tpageview::PageSizePx() const {
    const double w = stream_ ? stream_->width : 21.0;
    const double h = stream_ ? stream_->height : 29.7;
    // Pixels per centimetre at the zoom: a 21 cm page at 100 percent is 21 * 96 / 2.54, about 794
    // pixels.
    const double f = kScreenDpi / 2.54 * zoom_ / 100;
    return {w * f, h * f};
}

QSize tpageview::sizeHint() const {
    const QSizeF page = PageSizePx();
    const double margin = page.width() * kMarginPart;
    return QSize(int(page.width() + 2 * margin + kShadow + 1), int(page.height() + 2 * margin + kShadow + 1));
}

void tpageview::ZoomToWidth(const QSize& area) {
    const double w = stream_ ? stream_->width : 21.0;
    const double f = kScreenDpi / 2.54 / 100;
    // The page takes 1.1 times its width with both margins: an area 800 wide and a 21 cm page give
    // 794 / 8.73, about 91 percent.
    SetZoom(std::max(10.0, (area.width() - kShadow - 4) / ((1 + 2 * kMarginPart) * w * f)));
}

void tpageview::ZoomToPage(const QSize& area) {
    const double w = stream_ ? stream_->width : 21.0;
    const double h = stream_ ? stream_->height : 29.7;
    const double f = kScreenDpi / 2.54 / 100;
    const double byW = (area.width() - kShadow - 4) / ((1 + 2 * kMarginPart) * w * f);
    const double byH = (area.height() - kShadow - 4) / ((1 + 2 * kMarginPart) * h * f);
    SetZoom(std::max(10.0, std::min(byW, byH)));
}

void tpageview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!stream_ || page_ < 1) return;
    const QSizeF page = PageSizePx();
    const double margin = page.width() * kMarginPart;
    const QRectF rect(margin, margin, page.width(), page.height());
    painter.fillRect(rect.translated(kShadow, kShadow), Qt::black);
    painter.fillRect(rect, Qt::white);
    // RenderPage counts pages from 0, page_ from 1.
    RenderPage(painter, *stream_, page_ - 1, rect);
}

} // namespace qm
