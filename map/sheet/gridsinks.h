// The two ends of a generated grid (private to the grid and frame generators): drawing on
// a canvas, and making elements of a document with one undo group.
#pragma once

#include "map/sheet/gridlines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class tafile;
class tline;
class ttext;
class tundogroup;

// A line of the type through the points (on the document's point store), linked into the
// document with its bounds computed; with a group, its line-added record goes there.
// None, with nothing made, for fewer than two points or a line the chain refuses.
tline* AddDocLine(tafile& document, uint8_t type, const std::vector<tsinglepoint>& points, tundogroup* group);
// A text of the type (its type's style) with the anchor style at (x, y), linked into the
// document; with a group, its text-added record goes there. text: MIK bytes.
ttext* AddDocText(tafile& document, uint8_t type, uint8_t style, float x, float y, const std::string& text,
                  tundogroup* group);

// Makes every polyline a line of the document and every sheet name a text of type 87,
// recording each in one undo group (limit given), which FileUndo files in the document's
// undo history (or frees when empty).
class tdocgridsink : public tgridsink {
public:
    tdocgridsink(tafile& document, int32_t groupLimit);
    ~tdocgridsink() override;

    void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) override;
    void SheetName(float x, float y, const std::string& text) override;
    // Files the group (when it holds anything) and returns it; none when empty.
    tundogroup* FileUndo();

private:
    tafile& document_;
    tundogroup* group_;
};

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
