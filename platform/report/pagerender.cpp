/*
 * Draws stored pages through a QPainter and works out which pages a user asked for. RenderPage
 * does all the drawing; RenderPageImage and PdfBytes only prepare a device and a target rectangle,
 * so both show the same page at different scales. RenderPage counts pages from 0, while the page
 * lists count from 1, and PdfBytes converts between them. The PDF is built whole in memory before
 * WritePdfFile passes it on, so a cancelled run never touches the path.
 */
#include "platform/report/pagerender.h"

#include "platform/report/ndrfile.h"
#include "platform/report/reportfonts.h"

#include "core/codepage.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cctype>

namespace qm {

namespace {

constexpr double kPointsPerCm = 72.0 / 2.54;

// Maps percent of black to a grey level, the 50 rounding to the nearest: 0 gives 255 (white), 50
// gives 127, 100 gives 0 (black). Expects shade in 0..100; more would push the level below 0.
QColor ShadeColor(uint8_t shade) {
    const int v = 255 - (255 * shade + 50) / 100;
    return QColor(v, v, v);
}

} // namespace

// An index out of range draws nothing. The painter's state is saved and restored, so the caller's
// scale, pen and font survive the call.
void RenderPage(QPainter& painter, const tpagestream& stream, int index, const QRectF& target) {
    if (index < 0 || index >= stream.PageCount()) return;
    painter.save();
    painter.translate(target.topLeft());
    // One unit is one point; fonts are given in points so they scale with the page.
    const double sx = target.width() / (stream.width * kPointsPerCm);
    // Both axes are scaled separately, so a target of other proportions stretches the page instead
    // of leaving a margin.
    const double sy = target.height() / (stream.height * kPointsPerCm);
    painter.scale(sx, sy);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    auto pt = [](double cm) { return cm * kPointsPerCm; };
    const int count = stream.PageCount();
    const treportmetrics metrics;
    for (const treportitem& it : stream.pages[size_t(index)].items) {
        switch (it.kind) {
        case titemkind::Text: {
            // Point sizes are turned into device pixels by the device's resolution; the
            // painter's units are points already, so the size is given back in them.
            QFont f = ReportQFont(it.font);
            // For example, size 10 on a 96 dpi device becomes 7.5 points, which Qt turns into 10
            // pixels, that is 10 painter units; the scale set above does the rest.
            f.setPointSizeF(it.font.size * 72.0 / painter.device()->logicalDpiY());
            painter.setFont(f);
            painter.setPen(Qt::black);
            // The macros go before measuring, so the width used for alignment is that of the
            // digits actually drawn.
            const std::string resolved = ResolvePageMacros(it.text, index + 1, count);
            const QString text = QString::fromStdString(Win1251ToUtf8(resolved));
            // Widths as the layout measured them, so a right-aligned text ends where it was laid.
            const double w = metrics.TextWidth(it.font, resolved) * kPointsPerCm;
            double x = pt(it.x);
            // drawText wants the left end of the baseline, so a centred text moves back by half
            // its width and a right-aligned one by all of it.
            if (it.just == treportjust::Center) x -= w / 2;
            if (it.just == treportjust::Right) x -= w;
            painter.drawText(QPointF(x, pt(it.y)), text);
            break;
        }
        case titemkind::Line: {
            QPen pen(Qt::black);
            // The width is in points, the painter's unit, so lines grow with the page; a width of
            // 0 is Qt's cosmetic pen, one pixel at any scale.
            pen.setWidthF(it.pen);
            painter.setPen(pen);
            painter.drawLine(QPointF(pt(it.x), pt(it.y)), QPointF(pt(it.x2), pt(it.y2)));
            break;
        }
        case titemkind::Box: {
            const QRectF r(QPointF(pt(it.x), pt(it.y)), QPointF(pt(it.x2), pt(it.y2)));
            // The fill comes first, so that the outline lies on top of it.
            if (it.shade > 0) painter.fillRect(r, ShadeColor(it.shade));
            if (it.border) {
                QPen pen(Qt::black);
                pen.setWidthF(it.pen);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case titemkind::Bitmap: {
            QImage image;
            // A picture that does not decode is skipped and the rest of the page is still drawn.
            if (image.loadFromData(reinterpret_cast<const uchar*>(it.text.data()), int(it.text.size()), "PNG"))
                painter.drawImage(QRectF(QPointF(pt(it.x), pt(it.y)), QPointF(pt(it.x2), pt(it.y2))), image);
            break;
        }
        }
    }
    painter.restore();
}

QImage RenderPageImage(const tpagestream& stream, int index, int dpi) {
    // Rounded to the nearest pixel: A4 at 96 dpi is 793.7 by 1122.5, giving an image of 794 by
    // 1123.
    const int w = int(stream.width / 2.54 * dpi + 0.5);
    const int h = int(stream.height / 2.54 * dpi + 0.5);
    QImage image(w, h, QImage::Format_RGB32);
    // RenderPage reads the device's resolution to size its fonts, so the image must carry it
    // before drawing starts; 96 dpi is 3780 dots per metre.
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage holds uninitialised pixels, and RenderPage paints no background.
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, stream, index, QRectF(0, 0, w, h));
    return image;
}

// With a page count of 0 every span is refused, since last cannot be both at least 1 and at most
// 0.
Result<std::vector<int>> PageSpan(int first, int last, int pageCount) {
    if (first < 1 || last < 1 || first > last || last > pageCount)
        return Status(1, W1251("Невалиден диапазон на страниците: ") + std::to_string(first) + "-" +
                             std::to_string(last) + W1251(" (страници 1-") + std::to_string(pageCount) + ").");
    std::vector<int> pages;
    for (int p = first; p <= last; ++p)
        pages.push_back(p);
    return pages;
}

// Pages come out as typed, neither sorted nor made unique: "3,1,1" gives 3, 1, 1. Only spaces at
// the two ends are dropped, so "1, 3" is refused.
Result<std::vector<int>> ParsePageRange(std::string_view text, int pageCount) {
    const Status bad(1, W1251("Невалиден списък на страниците: \"") + std::string(text) + W1251("\" (страници 1-") +
                            std::to_string(pageCount) + ").");
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    std::vector<int> pages;
    if (t.empty() || t == "all") {
        for (int p = 1; p <= pageCount; ++p)
            pages.push_back(p);
        if (pages.empty()) return bad;
        return pages;
    }
    size_t start = 0;
    // The <= lets a trailing comma yield one more, empty part, which number() refuses: for "1,"
    // start becomes 2, equal to the size.
    while (start <= t.size()) {
        size_t comma = t.find(',', start);
        if (comma == std::string_view::npos) comma = t.size();
        const std::string_view part = t.substr(start, comma - start);
        const size_t dash = part.find('-');
        auto number = [](std::string_view s, int& v) {
            // Six digits at most keep the value under a million, so the int cannot overflow.
            if (s.empty() || s.size() > 6) return false;
            v = 0;
            for (char c : s) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
                v = v * 10 + (c - '0');
            }
            return true;
        };
        int a = 0, b = 0;
        // No dash means a single page, a span of one. Otherwise the first dash splits the part; a
        // second one stays in the right half and fails as a non-digit, as in "1-2-3".
        if (dash == std::string_view::npos) {
            if (!number(part, a)) return bad;
            b = a;
        } else if (!number(part.substr(0, dash), a) || !number(part.substr(dash + 1), b)) {
            return bad;
        }
        // Together these also keep a within pageCount, because a is at most b.
        if (a < 1 || b < a || b > pageCount) return bad;
        for (int p = a; p <= b; ++p)
            pages.push_back(p);
        start = comma + 1;
        if (comma == t.size()) break;
    }
    return pages;
}

Result<std::string> PdfBytes(const tpagestream& stream, const std::vector<int>& pages,
                             const std::function<bool(int page)>& keepGoing) {
    std::vector<int> order = pages;
    if (order.empty())
        for (int p = 1; p <= stream.PageCount(); ++p)
            order.push_back(p);
    // The whole list is checked before any drawing, so a bad number costs no work.
    for (int p : order)
        if (p < 1 || p > stream.PageCount()) return Status(1, W1251("Няма такава страница: ") + std::to_string(p));
    if (order.empty()) return Status(1, W1251("Отчетът няма страници."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // This scope ends the painter and then the writer before bytes is read below; the PDF is
        // complete only once painting has ended.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quillmarsh"));
        writer.setTitle(QString::fromStdString(Win1251ToUtf8(stream.title)));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QSizeF(stream.width * 10, stream.height * 10), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Read after resolution, size and margins are set, since all three decide it; with no
        // margins it covers the whole sheet.
        const QRectF target(0, 0, writer.width(), writer.height());
        for (size_t i = 0; i < order.size(); ++i) {
            // Starting the painter already opens the first page, so a new one is asked for only
            // between pages.
            if (i > 0) writer.newPage();
            RenderPage(painter, stream, order[i] - 1, target);
            // Asked after the last page too, so a false there still discards the finished
            // document.
            if (keepGoing && !keepGoing(order[i])) {
                painter.end();
                return Status(2, W1251("Прекъснато."));
            }
        }
    }
    return std::string(bytes.constData(), size_t(bytes.size()));
}

Status WritePdfFile(const tpagestream& stream, const std::string& path, const std::vector<int>& pages,
                    const std::function<bool(int page)>& keepGoing) {
    Result<std::string> pdf = PdfBytes(stream, pages, keepGoing);
    // The status passes through unchanged, so the caller can tell a cancel (code 2) from a failure
    // (code 1).
    if (!pdf.ok()) return pdf.status();
    return WriteReportFile(path, pdf.value());
}

} // namespace qm
