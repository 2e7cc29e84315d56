// The document end of a generated grid or frame: elements made in a forest document, with
// or without undo records, and the grid and frame entry points that take a document.
// Main thread only.
#pragma once

#include "map/sheet/gridlines.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class tafile;
class tline;
class tramka;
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

// Makes every polyline a line of the document, every sheet name a text of type 87 and
// every text a text of its type. Made with a group limit, it records each element in one
// undo group, which FileUndo files in the document's undo history (or frees when empty);
// made without, it records nothing.
class tdocgridsink : public tgridsink {
public:
    explicit tdocgridsink(tafile& document);
    tdocgridsink(tafile& document, int32_t groupLimit);
    ~tdocgridsink() override;

    void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) override;
    void SheetName(float x, float y, const std::string& text) override;
    void Text(uint8_t textType, uint8_t anchor, float x, float y, const std::string& text) override;
    // Files the group (when it holds anything) and returns it; none when empty or when the
    // sink records nothing.
    tundogroup* FileUndo();

private:
    tafile& document_;
    std::unique_ptr<tundogroup> group_;
};

// The crosses of the coordinate grid (only when PlotNet is on): one every scale x 0.1
// metres at the absolute multiples of that spacing, arms of scale x 0.0015 each way, row by
// row from the south, alternately west to east and east to west. On a canvas, drawn in
// the colour unless the spacing is below 10 pixels; with a document, made into lines of
// type 7 over the document's extent and filed in its undo history as one group.
void DrawGridCrosses(bool& cancel, trealcanvas& canvas, uint32_t colour, double x0, double y0, float scale,
                     tafile* document);
// The sheet grid (only when PlotIsekNet is on, the cache holds a conversion and x0 is at
// least 100000): rows and columns of the grid's system every sy and sx metres over the
// canvas's view, brought back into the map's system, rows carrying the sheet names. With a
// document they become lines and texts of it in one undo group, otherwise they are drawn in
// the colours of their line types (names in the colour).
void DrawGeoGraticule(bool& cancel, trealcanvas& canvas, uint32_t colour, int32_t coordSystem, double x0, double y0,
                      double sx, double sy, tgraticulecache& cache, tafile* document);

// Makes every line and text of the frame an element of the document (no undo records).
void GenerateFrameInto(tramka& frame, tafile& document);

} // namespace qm
