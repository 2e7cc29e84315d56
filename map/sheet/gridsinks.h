// The canvas end of a generated grid or frame: polylines in the colours of their line
// types (or all in one colour), sheet names as temporary texts of type 87, other texts as
// temporary texts of their type. The document end is map/forest/docgridsink.h.
#pragma once

#include "map/sheet/gridlines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class tcanvasgridsink : public tgridsink {
public:
    tcanvasgridsink(bool& cancel, trealcanvas& canvas, uint32_t colour, bool typeColours)
        : cancel_(cancel), canvas_(canvas), colour_(colour), typeColours_(typeColours) {}

    void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) override;
    void SheetName(float x, float y, const std::string& text) override;
    void Text(uint8_t textType, uint8_t anchor, float x, float y, const std::string& text) override;

private:
    bool& cancel_;
    trealcanvas& canvas_;
    uint32_t colour_;
    bool typeColours_;
};

} // namespace qm
