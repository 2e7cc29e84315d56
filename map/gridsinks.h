// The two ends of a generated grid (private to the grid and frame generators): drawing on
// a canvas, and making elements of a document with one undo group.
#pragma once

#include "map/gridlines.h"

namespace qm {

// Polylines in the colours of their line types (or all in the colour), names as temporary
// texts of type 87 in the colour.
class tcanvasgridsink : public tgridsink {
public:
    tcanvasgridsink(bool& cancel, trealcanvas& canvas, uint32_t colour, bool typeColours)
        : cancel_(cancel), canvas_(canvas), colour_(colour), typeColours_(typeColours) {}

    void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) override;
    void SheetName(float x, float y, const std::string& text) override;

private:
    bool& cancel_;
    trealcanvas& canvas_;
    uint32_t colour_;
    bool typeColours_;
};

} // namespace qm
