/*
 * Turns what a grid or frame walk hands over into strokes and temporary texts on one canvas. Texts
 * use the sink's own colour even when lines take that of their type.
 */
#include "map/sheet/gridsinks.h"

#include "core/realcanvas.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"

namespace qm {

void tcanvasgridsink::Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) {
    const uint32_t colour = typeColours_ ? Nom().LineTypes[lineType].Color : colour_;
    // Starting at 1 makes an empty or one-point polyline draw nothing.
    for (size_t i = 1; i < points.size(); ++i)
        canvas_.ColorLine(colour, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void tcanvasgridsink::SheetName(float x, float y, const std::string& text) {
    DrawTempText(cancel_, canvas_, 87, 0, x, y, 0, 0, text, colour_);
}

void tcanvasgridsink::Text(uint8_t textType, uint8_t anchor, float x, float y, const std::string& text) {
    DrawTempText(cancel_, canvas_, textType, anchor, x, y, 0, 0, text, colour_);
}

} // namespace qm
