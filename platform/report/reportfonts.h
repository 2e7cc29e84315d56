// Report fonts: the faces the reports ask for ("MS Sans Serif", "Arial") are drawn in
// Liberation Sans, which has the same widths, so pages lay out alike on every machine;
// other faces are asked of the font system as they are. Measuring needs the Qt GUI
// application (QGuiApplication or QApplication) to exist.
#pragma once

#include "platform/report/pagestream.h"

class QFont;

#include <string>
#include <string_view>

namespace qm {

// The face a report font is drawn in.
std::string ReportFontFamily(std::string_view name);
// A QFont of the report font at its point size.
QFont ReportQFont(const treportfont& font);

// Widths and heights of texts in centimetres, measured at a fixed high resolution so
// that the layout does not depend on the screen.
class treportmetrics {
public:
    // Width of a Windows-1251 text.
    double TextWidth(const treportfont& font, std::string_view text) const;
    // Height of one line of the font (ascent + descent + leading).
    double LineHeight(const treportfont& font) const;
    double Ascent(const treportfont& font) const;
    double Descent(const treportfont& font) const;
};

} // namespace qm
