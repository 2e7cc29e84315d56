/*
 * Draws map texts in desktop fonts, fitting the size by trial. DrawWinFontText resets the two
 * factors shared through MapFonts(), and CreateMapFont turns them, the style and the canvas scales
 * into a font. Measuring may then change a factor and build the font again, height before width,
 * so the factors must be set before CreateMapFont is called.
 */
#include "map/elements/mapfonts.h"

#include "core/codepage.h"
#include "core/realcanvas.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t Round(double v) {
    return int32_t(std::nearbyint(v));
}

// Tenths of a degree of an angle in radians.
int32_t Tenths(double radians) {
    return Round(radians / std::numbers::pi * 1800);
}

// Up to 8 the remainder by 3 decides: 0 left, 1 centre, 2 right, so 7 centres.
ttextalign AlignOf(uint8_t style) {
    switch (style) {
    case 1:
    case 4:
    case 7:
        return taCenter;
    case 2:
    case 5:
    case 8:
        return taRight;
    default:
        return taLeft;
    }
}

} // namespace

tmapfonts& MapFonts() {
    static tmapfonts fonts;
    return fonts;
}

void ResetMapFonts() {
    MapFonts() = tmapfonts{};
}

tdevicefont CreateMapFont(const trealcanvas& canvas, const tmyfont& font, const ttext& text) {
    const ttextstyle& s = *text.StyleRec;
    const tmapfonts& fonts = MapFonts();
    tdevicefont f;
    f.Face = Win1251ToUtf8(font.FaceName);
    // The absolute value keeps the size positive under a negative scale.
    f.Height = std::abs(Round(double(s.ScaledHeight) * canvas.ScaleY * fonts.WinFontHeightFactor));
    if (f.Height == 0) f.Height = 1;
    f.Width = std::abs(Round(double(s.ScaledCharWidth) * canvas.ScaleX * fonts.WinFontWidthFactor));
    if (f.Width == 0) f.Width = 1;
    f.Escapement = Tenths(text.Angle);
    f.Orientation = Tenths(double(s.StyleAngle) + text.Angle);
    f.Bold = font.Bold != 0;
    f.Italic = font.Italic != 0;
    f.Underline = font.Underline != 0;
    return f;
}

void DrawWinFontText(trealcanvas& canvas, const ttext& text, uint32_t colour) {
    const ttextstyle& s = *text.StyleRec;
    tmapfonts& fonts = MapFonts();
    fonts.WinFontWidthFactor = 0.7f;
    fonts.WinFontHeightFactor = 1.5f;
    const tmyfont& record = fonts.TextFonts[text.Type < fonts.TextFonts.size() ? text.Type : 0];
    const tdevicefont previous = canvas.Font();
    canvas.SetFont(CreateMapFont(canvas, record, text));

    // Capitals should come out ScaledHeight high; about 0.53 of a cell is a capital. A
    // surface that measures nothing keeps the first font. The probe is the Cyrillic capital
    // A, in UTF-8 as surfaces take their texts.
    const int32_t wantedHeight = std::abs(Round(double(s.ScaledHeight) * canvas.ScaleY));
    const int32_t measuredHeight = Round(0.53 * canvas.TextExtent("А").cy);
    if (measuredHeight != 0 && wantedHeight != measuredHeight) {
        // With 20 wanted and a measured cell of 30, 0.53 x 30 rounds to 16 and the factor becomes
        // 20 x 1.5 / 16 = 1.875.
        fonts.WinFontHeightFactor = float(wantedHeight * 1.5 / measuredHeight);
        canvas.SetFont(CreateMapFont(canvas, record, text));
    }

    const std::vector<std::string_view> lines = TextLines(text.Text);
    // The length counts single-byte characters, so it is taken before the conversion to UTF-8.
    // Only the first line is measured; the others share its factor.
    const int32_t wantedWidth = std::abs(Round(double(lines[0].size()) * s.ScaledCharWidth * canvas.ScaleX));
    const int32_t measuredWidth = Round(1.2 * canvas.TextExtent(MikToUtf8(lines[0])).cx);
    if (measuredWidth != 0 && wantedWidth != measuredWidth) {
        fonts.WinFontWidthFactor = float(double(wantedWidth) / measuredWidth * 0.7);
        canvas.SetFont(CreateMapFont(canvas, record, text));
    }

    const ttextalign align = AlignOf(text.Style);
    const int32_t advance = Round(double(s.ScaledCharWidth) * canvas.ScaleX * (double(text.Spacing) + 1));
    const double pitch = 1.5 * s.ScaledHeight;
    double px = text.X, py = text.Y;
    std::vector<int32_t> advances;
    for (std::string_view line : lines) {
        // Spacing 0 leaves the list empty; otherwise it holds one entry per source character.
        advances.assign(text.Spacing != 0 ? line.size() : 0, advance);
        canvas.TextOut(canvas.ToDevice(px, py), MikToUtf8(line), colour, align, advances);
        // Steps at right angles to the base line, in map units: at angle 0 only y falls.
        py -= pitch * std::cos(text.Angle);
        px += pitch * std::sin(text.Angle);
    }
    canvas.SetFont(previous);
}

} // namespace qm
