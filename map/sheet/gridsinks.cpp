#include "map/sheet/gridsinks.h"

#include "core/codepage.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/forest/afile.h"
#include "map/forest/mapundo.h"

#include <memory>

namespace qm {

tline* AddDocLine(tafile& document, uint8_t type, const std::vector<tsinglepoint>& points, tundogroup* group) {
    if (points.size() < 2) return nullptr;
    tline* line = nullptr;
    NewLine(line, document.Points.get());
    line->First = document.Points->AddPoint(points[0].x, points[0].y);
    line->Last = line->First;
    for (size_t i = 1; i < points.size(); ++i)
        line->Last = document.Points->AddPoint(points[i].x, points[i].y);
    line->CalcBounds();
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

tdocgridsink::tdocgridsink(tafile& document, int32_t groupLimit)
    : document_(document), group_(new tundogroup(groupLimit)) {}

tdocgridsink::~tdocgridsink() {
    delete group_;
}

void tdocgridsink::Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) {
    AddDocLine(document_, lineType, points, group_);
}

void tdocgridsink::SheetName(float x, float y, const std::string& text) {
    AddDocText(document_, 87, 0, x, y, AnsiToOemStr(text), group_);
}

tundogroup* tdocgridsink::FileUndo() {
    tundogroup* group = group_;
    group_ = nullptr;
    if (group->Members().Count() == 0) {
        delete group;
        return nullptr;
    }
    document_.Undo->Add(group);
    return group;
}

} // namespace qm
