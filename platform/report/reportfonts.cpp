/*
 * Turns a report font into a QFont and measures texts with it on a small in-memory image of fixed
 * resolution. ReportQFont serves both the measuring here and the drawing in RenderPage, so a
 * change to it moves laid-out and drawn text together.
 */
#include "platform/report/reportfonts.h"

#include "core/codepage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <cctype>

namespace qm {

namespace {

constexpr int kMeasureDpi = 1200;
constexpr double kCmPerInch = 2.54;

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A paint device of the measuring resolution, made once.
const QImage& MeasureDevice() {
    // Built on the first call and then shared. Nothing is painted on it; only its resolution
    // counts, 47244 dots per metre.
    static const QImage image = [] {
        QImage im(8, 8, QImage::Format_RGB32);
        const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
        im.setDotsPerMeterX(dpm);
        im.setDotsPerMeterY(dpm);
        return im;
    }();
    return image;
}

// 1200 pixels make one inch, so 600 pixels are 1.27 cm.
double PixelsToCm(double px) {
    return px / kMeasureDpi * kCmPerInch;
}

} // namespace

std::string ReportFontFamily(std::string_view name) {
    if (name.empty() || SameName(name, "MS Sans Serif") || SameName(name, "Arial")) return "Liberation Sans";
    return std::string(name);
}

QFont ReportQFont(const treportfont& font) {
    QFont f(QString::fromStdString(ReportFontFamily(font.name)));
    // Qt refuses a point size of 0 or less, so 1 stands in.
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Without kerning and hinting, glyph widths are not adjusted to their neighbours or to the
    // pixel grid, so measured widths hold at other resolutions.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double treportmetrics::TextWidth(const treportfont& font, std::string_view text) const {
    QFontMetricsF m(ReportQFont(font), &MeasureDevice());
    return PixelsToCm(m.horizontalAdvance(QString::fromStdString(Win1251ToUtf8(text))));
}

double treportmetrics::LineHeight(const treportfont& font) const {
    QFontMetricsF m(ReportQFont(font), &MeasureDevice());
    return PixelsToCm(m.height() + m.leading());
}

double treportmetrics::Ascent(const treportfont& font) const {
    QFontMetricsF m(ReportQFont(font), &MeasureDevice());
    return PixelsToCm(m.ascent());
}

double treportmetrics::Descent(const treportfont& font) const {
    QFontMetricsF m(ReportQFont(font), &MeasureDevice());
    return PixelsToCm(m.descent());
}

} // namespace qm
