/*
 * Turns generated grid and frame geometry into lines and texts of a forest document. AddDocLine
 * and AddDocText build an element, hand it to the document and record it for undo; tdocgridsink
 * calls them for the pieces a generator emits and can gather the records in one group. FileUndo
 * has to follow the generator, since a group that is not filed is destroyed with the sink.
 */
#include "map/forest/docgridsink.h"

#include "core/codepage.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/undo.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/forest/afile.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/gridsinks.h"
#include "map/sheet/ramka.h"

#include <memory>

namespace qm {

tline* AddDocLine(tafile& document, uint8_t type, const std::vector<tsinglepoint>& points, tundogroup* group) {
    if (points.size() < 2) return nullptr;
    tline* line = nullptr;
    NewLine(line, document.Points.get());
    // A line holds its vertices as one index range, so its points must be added in one go, with
    // nothing else adding to the registry in between.
    line->First = document.Points->AddPoint(points[0].x, points[0].y);
    line->Last = line->First;
    for (size_t i = 1; i < points.size(); ++i)
        line->Last = document.Points->AddPoint(points[i].x, points[i].y);
    line->CalcBounds();
    // A refused line still belongs to this function, which disposes of it; the undo record is made
    // after acceptance, so no record refers to a disposed line.
    if (!document.InsertLine(line, type)) {
        DisposeLine(line);
        return nullptr;
    }
    if (group) group->Add(new tundolineadd(&document, line));
    return line;
}

ttext* AddDocText(tafile& document, uint8_t type, uint8_t style, float x, float y, const std::string& text,
                  tundogroup* group) {
    ttext* element = nullptr;
    NewText(element, type);
    element->Text = text;
    element->Style = style;
    element->X = x;
    element->Y = y;
    element->CalcBounds();
    if (!document.InsertText(element, type)) {
        DisposeText(element);
        return nullptr;
    }
    if (group) group->Add(new tundotextadd(&document, element));
    return element;
}

tdocgridsink::tdocgridsink(tafile& document) : document_(document) {}

tdocgridsink::tdocgridsink(tafile& document, int32_t groupLimit)
    : document_(document), group_(std::make_unique<tundogroup>(groupLimit)) {}

// Defined here, where tundogroup is complete; the header just declares it, and unique_ptr needs
// the full type to delete it.
tdocgridsink::~tdocgridsink() = default;

void tdocgridsink::Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) {
    AddDocLine(document_, lineType, points, group_.get());
}

void tdocgridsink::SheetName(float x, float y, const std::string& text) {
    AddDocText(document_, 87, 0, x, y, AnsiToOemStr(text), group_.get());
}

void tdocgridsink::Text(uint8_t textType, uint8_t anchor, float x, float y, const std::string& text) {
    AddDocText(document_, textType, anchor, x, y, text, group_.get());
}

tundogroup* tdocgridsink::FileUndo() {
    if (!group_) return nullptr;
    // Moving the group out ends the recording: a second call returns nullptr, and elements added
    // later get no record. An empty group is freed on return.
    std::unique_ptr<tundogroup> group = std::move(group_);
    if (group->Members().Count() == 0) return nullptr;
    tundogroup* filed = group.release();
    document_.Undo->Add(filed);
    return filed;
}

void DrawGridCrosses(bool& cancel, trealcanvas& canvas, uint32_t colour, double x0, double y0, float scale,
                     tafile* document) {
    if (!Nom().PlotNet) return;
    const double s = scale * 0.1;
    if (!document) {
        // Ten pixels in metres against the spacing: at scale 1000 the crosses stand 100 apart, and
        // with ScaleX 0.05 ten pixels cover 200, so nothing is drawn.
        if (10.0 / canvas.ScaleX > s) return;
        tcanvasgridsink sink(cancel, canvas, colour, false);
        GridCrosses(cancel, &canvas, canvas.WorldRect, x0, y0, scale, sink);
        return;
    }
    tdocgridsink sink(*document, 2);
    GridCrosses(cancel, &canvas, document->Bounds, x0, y0, scale, sink);
    // Filed without looking at cancel, so that crosses made before a stop can still be undone
    // together.
    sink.FileUndo();
}

void DrawGeoGraticule(bool& cancel, trealcanvas& canvas, uint32_t colour, int32_t coordSystem, double x0, double y0,
                      double sx, double sy, tgraticulecache& cache, tafile* document) {
    if (!document) {
        tcanvasgridsink sink(cancel, canvas, colour, true);
        GeoGraticule(cancel, canvas, coordSystem, x0, y0, sx, sy, cache, 1000, sink);
        return;
    }
    tdocgridsink sink(*document, 2);
    GeoGraticule(cancel, canvas, coordSystem, x0, y0, sx, sy, cache, 0, sink);
    sink.FileUndo();
}

void GenerateFrameInto(tramka& frame, tafile& document) {
    tdocgridsink sink(document);
    frame.GenerateInto(sink);
}

} // namespace qm
