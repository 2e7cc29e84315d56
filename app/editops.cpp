// Lines and elements: drawing, reshaping, deleting, boundary signs, rectangles, the element
// dialogs and the line constructions of the map window.
#include "app/editops.h"

#include "app/commands.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/angles.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/greben.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/wholemap/docops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qm {

namespace {

std::string W(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

bool Yes(std::string_view utf8) {
    return MessageBoxBg(W(utf8), mtConfirmation, mbYesNo, 0) == mrYes;
}

void Say(std::string_view utf8) {
    MessageBoxBg(W(utf8), mtInformation, mbOK, 0);
}

constexpr uint32_t Blue = 0xFF0000; // 0x00BBGGRR

// Lays a line's vertices anew at the end of its point store (which only appends); the line
// takes the new range once every vertex is laid.
class trelay {
public:
    explicit trelay(tpointregistry& points) : points_(points) {}
    void Add(float x, float y) {
        const int32_t k = points_.AddPoint(x, y);
        if (first_ < 0) first_ = k;
        last_ = k;
    }
    void Copy(int32_t n) {
        const tsinglepoint p = points_.GetPoint(n);
        Add(p.x, p.y);
    }
    void Apply(tline& line) const {
        line.First = first_;
        line.Last = last_;
    }

private:
    tpointregistry& points_;
    int32_t first_ = -1, last_ = -1;
};

// The number of the line's vertex nearest to (x, y); the first of equally near ones.
int32_t NearestVertex(const tline& line, float x, float y) {
    int32_t k = line.First;
    double best = 1e30;
    for (int32_t n = line.First; n <= line.Last; ++n) {
        const tsinglepoint p = line.Vertex(n);
        const double d = PointDistanceD(p.x, p.y, x, y);
        if (d < best) {
            best = d;
            k = n;
        }
    }
    return k;
}

} // namespace

int32_t BoundarySignType(uint8_t command) {
    static const int32_t types[] = {146, 139, 140, 141, 138, 151, 37, 38, 476, 477, 478, 479, 488, 202, 203};
    return command >= 51 && command <= 65 ? types[command - 51] : 0;
}

tmapedit::tmapedit(TMDIChild& window) : w_(window) {}
tmapedit::~tmapedit() {
    delete floating_;
}

tafile* tmapedit::Doc() const {
    return w_.curFile_;
}

void tmapedit::Prompt(std::string_view text) {
    w_.host_.ShowStatus(2, text);
}

void tmapedit::SetCloseEnabled(bool on) {
    if (closeEnabled_ == on) return;
    closeEnabled_ = on;
    w_.host_.MenusChanged();
}

void tmapedit::Erase(tmapobject* element) {
    w_.DrawElementColor(element, w_.FormColor());
}

void tmapedit::Changed() {
    if (Doc()) Doc()->Saved = 0;
    w_.host_.MenusChanged();
}

void tmapedit::Menus() {
    w_.host_.MenusChanged();
}

void tmapedit::Cross(float x, float y, uint32_t colour) {
    if (!w_.canvas_->Device || w_.painting_) return;
    w_.canvas_->DrawCross(x, y, colour);
    w_.host_.Refresh();
}

// --- Dispatch ---------------------------------------------------------------------------

bool tmapedit::Start(uint8_t command) {
    switch (command) {
    case 6:
        DrawNewLines();
        return true;
    case 9:
        SplitLineCommand();
        return true;
    case 10:
        JoinLinesCommand();
        return true;
    case 11:
        ExtendLine(0);
        return true;
    case 12:
        NodePointCommand(true);
        return true;
    case 17:
        PerpendicularLine(true);
        return true;
    case 18:
        PerpendicularLine(false);
        return true;
    case 19:
        ExtendLine(1);
        return true;
    case 34:
        InsertVertex();
        return true;
    case 36:
        MoveVertex();
        return true;
    case 38:
        MeasureDistance();
        return true;
    case 39:
        MeasureLineDistance();
        return true;
    case 46:
        MeasureLinesAngle();
        return true;
    case 47:
        MeasureLineDirection();
        return true;
    case 48:
        MeasureAngle();
        return true;
    case 66:
        w_.drag_ = false;
        if (contourNo_.empty()) BeginContour(false);
        return true;
    case 72:
        CombLine();
        w_.drag_ = false;
        return true;
    case 78:
        AddPhotos();
        return true;
    case 20:
    case 25:
    case 42:
        StartNew(command);
        return true;
    default:
        return false;
    }
}

void tmapedit::StartNew(uint8_t command) {
    tafile* doc = Doc();
    DropNew();
    if (!doc) return;
    tmapobject* element = nullptr;
    // The dialogs propose the pointer's point (after a placement, the point just clicked),
    // not the map's reference point.
    if (command == 20) {
        auto* sign = new tuz(uint16_t(EditState().CurUzType));
        element = sign;
    } else if (command == 25) {
        auto* text = new ttext(uint8_t(EditState().CurTextType));
        text->SetPos(w_.curX_, w_.curY_);
        if (!MapDialogs().EditText(*text, doc->Origin.X, doc->Origin.Y, false) || text->Text.empty()) {
            delete text;
            return;
        }
        element = text;
    } else {
        auto* fraction = new tdrob(uint8_t(EditState().CurDrobType));
        fraction->SetPos(w_.curX_, w_.curY_);
        if (!MapDialogs().EditDrob(*fraction, doc->Origin.X, doc->Origin.Y, false) || fraction->Numerator.empty() ||
            fraction->Denominator.empty()) {
            delete fraction;
            return;
        }
        element = fraction;
    }
    element->SetPos(w_.curX_, w_.curY_);
    element->CalcBounds();
    floating_ = element;
    w_.moving_ = element;
    w_.rotating_ = false;
    w_.startX_ = w_.curX_;
    w_.startY_ = w_.curY_;
    w_.drag_ = true;
    w_.rubber_ = 3;
}

bool tmapedit::PlaceNew(float x, float y) {
    tafile* doc = Doc();
    if (!floating_ || !doc) return false;
    tmapobject* element = floating_;
    floating_ = nullptr;
    w_.moving_ = nullptr;
    w_.drag_ = false;
    element->SetPos(x, y);
    element->CalcBounds();
    bool linked = false;
    tundoaction* record = nullptr;
    if (auto* sign = dynamic_cast<tuz*>(element)) {
        linked = doc->InsertUz(sign, sign->Type);
        if (linked) record = new tundouzadd(doc, sign);
    } else if (auto* text = dynamic_cast<ttext*>(element)) {
        linked = doc->InsertText(text, text->Type);
        if (linked) record = new tundotextadd(doc, text);
    } else if (auto* fraction = dynamic_cast<tdrob*>(element)) {
        linked = doc->InsertDrob(fraction, fraction->Type);
        if (linked) record = new tundodrobadd(doc, fraction);
    }
    if (!linked) {
        delete element;
    } else {
        doc->Undo->Add(record);
        doc->Saved = 0;
        w_.DrawElem(element);
    }
    Menus();
    // The next one floats at once.
    StartNew(w_.command_);
    return true;
}

void tmapedit::DropNew() {
    if (!floating_) return;
    if (w_.moving_ == floating_) w_.moving_ = nullptr;
    delete floating_;
    floating_ = nullptr;
    w_.drag_ = false;
    w_.rubber_ = 0;
}

bool tmapedit::Click(uint8_t command, float x, float y) {
    tafile* doc = Doc();
    if (!doc) return false;
    auto nearestLine = [&](tline*& line, int32_t& segment, float& fx, float& fy) {
        tafile* found = doc;
        if (!w_.files_->NearestLine(*w_.canvas_, found, fx, fy, segment, x, y) || !found->FoundLine) return false;
        if (found != w_.curFile_) w_.SetCurFile(found);
        line = found->FoundLine;
        return true;
    };
    tline* line = nullptr;
    int32_t segment = 0;
    float fx = x, fy = y;
    switch (command) {
    case 7:
        if (nearestLine(line, segment, fx, fy)) {
            tmapobject* element = line;
            DeleteElement(element, false);
        }
        return true;
    case 8:
        if (nearestLine(line, segment, fx, fy)) EditLine(line);
        return true;
    case 13:
        if (nearestLine(line, segment, fx, fy)) ReverseLine(line);
        return true;
    case 14:
    case 15:
        if (nearestLine(line, segment, fx, fy)) DoubleLine(line, command == 15);
        return true;
    case 16:
        if (nearestLine(line, segment, fx, fy)) RetypeLine(line);
        return true;
    case 22:
    case 24: {
        tafile* found = doc;
        if (w_.files_->NearestUz(found, x, y) && found->FoundUz) {
            w_.SetCurFile(found);
            if (command == 22) {
                EditUz(found->FoundUz);
            } else {
                tmapobject* element = found->FoundUz;
                DeleteElement(element, false);
            }
        }
        return true;
    }
    case 28:
    case 29: {
        tafile* found = doc;
        if (w_.files_->TextAt(found, x, y) && found->FoundText) {
            w_.SetCurFile(found);
            if (command == 28) {
                EditText(found->FoundText);
            } else {
                tmapobject* element = found->FoundText;
                DeleteElement(element, false);
            }
        }
        return true;
    }
    case 43:
    case 45: {
        tafile* found = doc;
        if (w_.files_->DrobAt(found, x, y) && found->FoundDrob) {
            w_.SetCurFile(found);
            if (command == 43) {
                EditDrob(found->FoundDrob);
            } else {
                tmapobject* element = found->FoundDrob;
                DeleteElement(element, false);
            }
        }
        return true;
    }
    case 31:
    case 33:
    case 50: {
        float distance = 1e30f;
        tafile* found = doc;
        if (!w_.files_->NearestElement(*w_.canvas_, distance, found, x, y) || !found->FoundElement) return true;
        w_.SetCurFile(found);
        tmapobject* element = found->FoundElement;
        if (command == 50 && !dynamic_cast<tcontour*>(element)) return true;
        if (command == 31) {
            if (auto* t = dynamic_cast<ttext*>(element))
                EditText(t);
            else if (auto* s = dynamic_cast<tuz*>(element))
                EditUz(s);
            else if (auto* l = dynamic_cast<tline*>(element))
                EditLine(l);
            else if (auto* d = dynamic_cast<tdrob*>(element))
                EditDrob(d);
            else if (auto* c = dynamic_cast<tcontour*>(element))
                w_.OpenContourRecord(c, false);
            else if (auto* o = dynamic_cast<totdel*>(element))
                w_.ShowOtdelForm(o, false);
        } else {
            DeleteElement(element, false);
        }
        return true;
    }
    case 34:
        InsertVertex();
        return true;
    case 35:
        if (nearestLine(line, segment, fx, fy)) DeleteVertex(line, x, y);
        return true;
    case 37:
        if (nearestLine(line, segment, fx, fy)) EditPoint(line, segment);
        return true;
    case 40: {
        std::string otdelNo, podName;
        tafile* found = doc;
        tcontour* contour = nullptr;
        if (w_.files_->NearestPodNames(otdelNo, podName, found, x, y)) found->FindPod(otdelNo, podName, contour);
        ShowPerimeter(contour);
        return true;
    }
    case 41:
        ShowCoordinates(x, y);
        return true;
    case 79: {
        tafile* found = doc;
        if (w_.files_->NearestPhoto(found, x, y) && found->FoundPhoto) ShowPhotoInfo(found->FoundPhoto);
        return true;
    }
    case 46:
        MeasureLinesAngle();
        return true;
    case 47:
        MeasureLineDirection();
        return true;
    case 48:
        MeasureAngle();
        return true;
    case 66:
        w_.drag_ = false;
        w_.host_.SetCursorShape(1);
        AddContourLine(x, y);
        return true;
    case 70: {
        tafile* found = doc;
        if (w_.files_->NearestOtdel(found, x, y) && found->CurOtdel) {
            w_.SetCurFile(found);
            tmapobject* element = found->CurOtdel;
            DeleteElement(element, false);
        }
        return true;
    }
    case 73: {
        tafile* found = doc;
        if (w_.files_->NearestPod(found, x, y) && found->CurPod) EditOuterNumbers(found->CurPod);
        return true;
    }
    case 75: {
        std::string otdelNo, podName;
        tafile* found = doc;
        tcontour* contour = nullptr;
        if (!w_.files_->NearestPodNames(otdelNo, podName, found, x, y) || !found->FindPod(otdelNo, podName, contour))
            return true;
        w_.SetCurFile(found);
        contourNo_ = contour->Name;
        tmapobject* element = contour;
        if (DeleteElement(element, true)) BeginContour(true);
        return true;
    }
    default:
        if (const int32_t type = BoundarySignType(command)) {
            if (nearestLine(line, segment, fx, fy)) PlaceBoundarySign(type, line, segment, fx, fy, x, y);
            return true;
        }
        return false;
    }
}

// --- Re-laying and picking --------------------------------------------------------------

void tmapedit::RelayLine(tline& line, bool reversed) {
    trelay relay(*line.Registry);
    if (!reversed)
        for (int32_t n = line.First; n <= line.Last; ++n)
            relay.Copy(n);
    else
        for (int32_t n = line.Last; n >= line.First; --n)
            relay.Copy(n);
    relay.Apply(line);
}

bool tmapedit::PickLine(std::string_view prompt, tline*& line, int32_t& segment, float& fx, float& fy) {
    tafile* doc = Doc();
    if (!doc) return false;
    Prompt(prompt);
    while (true) {
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) return false;
        float distance = 1e30f;
        line = nullptr;
        if (doc->NearestLine(*w_.canvas_, fx, fy, segment, distance, line, x, y) && line && !doc->FoundCadFile)
            return true;
    }
}

void tmapedit::EachPickedLine(const std::function<bool(tline&, int32_t, tsinglepoint)>& pass) {
    w_.aborted_ = false;
    tline* line = nullptr;
    int32_t segment = 0;
    tsinglepoint foot{};
    while (PickLine("Посочете линия", line, segment, foot.x, foot.y))
        if (!pass(*line, segment, foot) || w_.aborted_ || w_.closing_) break;
}

std::function<void(float, float)> tmapedit::VertexRubber(tsinglepoint first, tsinglepoint second) {
    return [this, first, second](float x, float y) {
        w_.canvas_->Line(x, y, first.x, first.y);
        // Drawn twice, the same inverted segment would vanish.
        if (first.x != second.x || first.y != second.y) w_.canvas_->Line(second.x, second.y, x, y);
    };
}

void tmapedit::EachPickedPair(const std::function<void(tline&, tline&, int32_t, int32_t)>& pass) {
    w_.aborted_ = false;
    tline *a = nullptr, *b = nullptr;
    tsinglepoint p1{}, p2{};
    int32_t s1 = 0, s2 = 0;
    while (PickTwoLines(a, b, p1, p2, s1, s2, "Посочете втората линия"))
        pass(*a, *b, s1, s2);
}

bool tmapedit::PickTwoLines(tline*& first, tline*& second, tsinglepoint& pick1, tsinglepoint& pick2, int32_t& seg1,
                            int32_t& seg2, std::string_view secondPrompt) {
    if (!PickLine("Посочете линия", first, seg1, pick1.x, pick1.y)) return false;
    w_.DrawXor(first);
    const bool ok = PickLine(secondPrompt, second, seg2, pick2.x, pick2.y);
    w_.DrawXor(first);
    return ok;
}

// --- New lines, lengthening, vertices -----------------------------------------------------

void tmapedit::DrawNewLines() {
    tafile* doc = Doc();
    if (!doc) return;
    w_.aborted_ = false;
    while (true) {
        Prompt("Въведете точка");
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) break;
        auto* line = new tline(doc->Points.get(), 0);
        doc->FoundLine = line;
        line->First = line->Last = doc->Points->AddPoint(x, y);
        w_.closeLine_ = false;
        while (true) {
            float nx = x, ny = y;
            const bool got = w_.GetPoint(nx, ny, 1);
            if (!got || (w_.closeLine_ && line->PointCount() >= 3)) break;
            const tsinglepoint last = line->LastPoint();
            if (std::fabs(nx - last.x) + std::fabs(ny - last.y) <= 0.01f) continue;
            line->Last = doc->Points->AddPoint(nx, ny);
            SetCloseEnabled(line->First + 1 < line->Last);
            line->CalcBounds();
            w_.canvas_->ColorLine(0, last.x, last.y, nx, ny);
            w_.host_.Refresh();
            x = nx;
            y = ny;
        }
        SetCloseEnabled(false);
        if (w_.closeLine_ && line->PointCount() >= 3) {
            const tsinglepoint p = line->FirstPoint();
            line->Last = doc->Points->AddPoint(p.x, p.y);
        }
        const bool closed = w_.closeLine_;
        w_.closeLine_ = false;
        if (line->First < line->Last) {
            line->CalcBounds();
            Erase(line);
            line->Type = uint8_t(Nom().CurLineType);
            doc->InsertLine(line, line->Type);
            doc->Saved = 0;
            doc->Undo->Add(new tundolineadd(doc, line));
            w_.DrawElem(line);
            Menus();
        } else {
            if (doc->FoundLine == line) doc->FoundLine = nullptr;
            delete line;
        }
        w_.host_.Refresh();
        // A failed capture other than the close request ends the command.
        if (!closed && (w_.aborted_ || w_.closing_)) break;
    }
    SetCloseEnabled(false);
    Prompt("");
}

void tmapedit::CloselineClick() {
    w_.closeLine_ = true;
    w_.cancelled_ = true;
}

void tmapedit::ExtendLine(int mode) {
    tafile* doc = Doc();
    if (!doc) return;
    w_.aborted_ = false;
    while (true) {
        Prompt("Посочете линия за удължаване");
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) break;
        float fx = x, fy = y, distance = 1e30f;
        int32_t segment = 0;
        tline* line = nullptr;
        if (!doc->NearestLine(*w_.canvas_, fx, fy, segment, distance, line, x, y) || !line || doc->FoundCadFile)
            continue;
        doc->FoundLine = line;
        w_.DrawElementColor(line, Blue);
        if (line->Contours) {
            Say("Линията е част от контур");
            w_.DrawElem(line);
            continue;
        }
        auto* record = new tundolinepoints(doc, line);
        const double oldLength = line->Length();
        // The nearer end; ties go to the last.
        const tsinglepoint f = line->FirstPoint(), l = line->LastPoint();
        const double df = (x - f.x) * (x - f.x) + (y - f.y) * (y - f.y);
        const double dl = (x - l.x) * (x - l.x) + (y - l.y) * (y - l.y);
        const bool reversed = df < dl;
        const tsinglepoint end = reversed ? f : l;
        tsinglepoint neighbour = end;
        if (reversed) {
            for (int32_t n = line->First + 1; n <= line->Last; ++n) {
                neighbour = line->Vertex(n);
                if (PointDistanceD(neighbour.x, neighbour.y, end.x, end.y) > 0) break;
            }
        } else {
            for (int32_t n = line->Last - 1; n >= line->First; --n) {
                neighbour = line->Vertex(n);
                if (PointDistanceD(neighbour.x, neighbour.y, end.x, end.y) > 0) break;
            }
        }
        Cross(end.x, end.y, Nom().RedColor);
        w_.startX_ = end.x;
        w_.startY_ = end.y;
        double dx = neighbour.x - end.x, dy = neighbour.y - end.y;
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        bool done = false;
        if (mode == 0) {
            Prompt("Посочете точка");
            SetCloseEnabled(line->PointCount() >= 3);
            w_.closeLine_ = false;
            float px = end.x, py = end.y;
            const bool got = w_.GetPoint(px, py, 1);
            if (got || w_.closeLine_) {
                Erase(line);
                RelayLine(*line, reversed);
                doc->Saved = 0;
                // A close request ends the capture at the pointer, which becomes a vertex too.
                line->Last = doc->Points->AddPoint(px, py);
                while (got && !w_.closeLine_) {
                    if (!w_.GetPoint(px, py, 1)) break;
                    line->Last = doc->Points->AddPoint(px, py);
                    line->CalcBounds();
                }
                if (w_.closeLine_) {
                    const tsinglepoint p = line->FirstPoint();
                    line->Last = doc->Points->AddPoint(p.x, p.y);
                }
                w_.closeLine_ = false;
                done = true;
            }
            SetCloseEnabled(false);
        } else {
            Prompt("Посочете до коя точка");
            rubber_ = [this, end](float mx, float my) { w_.canvas_->Line(end.x, end.y, mx, my); };
            float qx = end.x, qy = end.y;
            const bool got = w_.GetPoint(qx, qy, 3);
            rubber_ = nullptr;
            if (!got) {
                w_.DrawElem(line);
                delete record;
                if (w_.aborted_ || w_.closing_) break;
                continue;
            }
            Erase(line);
            RelayLine(*line, reversed);
            doc->Saved = 0;
            // The foot of Q on the end segment's line; behind the end it folds back.
            const double a = (qx - end.x) * dx + (qy - end.y) * dy;
            line->Last = doc->Points->AddPoint(float(end.x + a * dx), float(end.y + a * dy));
            done = true;
        }
        if (!done) {
            delete record;
            w_.DrawElem(line);
            if (w_.aborted_ || w_.closing_) break;
            continue;
        }
        line->CalcBounds();
        if (reversed) {
            line->Reverse();
            line->PatternStart -= float(line->Length() - oldLength);
        }
        doc->FoundLine = line;
        w_.DrawElem(line);
        doc->Undo->Add(record);
        Menus();
        if (w_.aborted_ || w_.closing_) break;
    }
    SetCloseEnabled(false);
    Prompt("");
}

void tmapedit::InsertVertex() {
    tafile* doc = Doc();
    if (!doc) return;
    EachPickedLine([&](tline& line, int32_t s, tsinglepoint foot) {
        w_.DrawXor(&line);
        rubber_ = VertexRubber(line.Vertex(s), line.Vertex(s < line.Last ? s + 1 : s));
        float x = foot.x, y = foot.y;
        const bool got = w_.GetPoint(x, y, 3);
        rubber_ = nullptr;
        w_.DrawXor(&line);
        if (got) {
            Erase(&line);
            doc->Undo->Add(new tundolinerange(doc, &line, line.First, line.Last));
            trelay relay(*doc->Points);
            for (int32_t n = line.First; n <= line.Last; ++n) {
                relay.Copy(n);
                if (n == s) relay.Add(x, y);
            }
            relay.Apply(line);
            doc->Saved = 0;
            line.CalcBounds();
            w_.DrawElem(&line);
            Menus();
        }
        return true;
    });
    Prompt("");
}

void tmapedit::DeleteVertex(tline* line, float x, float y) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Menus();
    w_.rubber_ = 0;
    const int32_t k = NearestVertex(*line, x, y);
    Erase(line);
    if (k != line->First && k != line->Last) {
        doc->Undo->Add(new tundolinerange(doc, line, line->First, line->Last));
        trelay relay(*doc->Points);
        for (int32_t n = line->First; n <= line->Last; ++n)
            if (n != k) relay.Copy(n);
        relay.Apply(*line);
        doc->Saved = 0;
    }
    line->CalcBounds();
    w_.DrawElem(line);
}

void tmapedit::MoveVertex() {
    tafile* doc = Doc();
    if (!doc) return;
    EachPickedLine([&](tline& line, int32_t, tsinglepoint foot) {
        w_.DrawElementColor(&line, Nom().RedColor);
        Cross(foot.x, foot.y, 2);
        const int32_t k = NearestVertex(line, foot.x, foot.y);
        const tsinglepoint old = line.Vertex(k);
        // The neighbours of the vertex hold the rubber; an end vertex has one.
        const int32_t before = k > line.First ? k - 1 : std::min(k + 1, line.Last);
        const int32_t after = k < line.Last ? k + 1 : std::max(k - 1, line.First);
        rubber_ = VertexRubber(line.Vertex(before), line.Vertex(after));
        float x = old.x, y = old.y;
        const bool got = w_.GetPoint(x, y, 3);
        rubber_ = nullptr;
        if (got) {
            // Every line sharing the point is erased and drawn again.
            Erase(&line);
            doc->Points->MovePoint(k, x, y);
            doc->Undo->Add(new tundovertex(doc, &line, k, old.x, old.y));
            line.CalcBounds();
            doc->Saved = 0;
            Menus();
            w_.Redraw();
        } else {
            w_.DrawElem(&line);
        }
        return true;
    });
    Prompt("");
}

// --- Deleting ---------------------------------------------------------------------------

bool tmapedit::DeleteElement(tmapobject*& element, bool regenerate) {
    Menus();
    tafile* doc = Doc();
    bool result = false;
    if (doc && element) {
        const bool big = dynamic_cast<tcontour*>(element) || dynamic_cast<totdel*>(element);
        if (!element->CanDelete() || doc->FoundCadFile) {
            BeepDefault();
            MessageBoxBg(W("Елемента не може да се изтрие"), mtWarning, mbOK, 0);
            w_.DrawElem(element);
        } else {
            bool ask = Shell().ConfirmDel || big;
            bool yes = true;
            if (ask) {
                std::string name;
                element->GetName(name);
                yes =
                    MessageBoxBg(W(regenerate ? "Желаете ли да регенерирате " : "Желаете ли да изтриете ") + name + "?",
                                 mtConfirmation, mbYesNo, 0) == mrYes;
            }
            if (!yes) {
                if (big)
                    w_.Redraw();
                else
                    w_.DrawElem(element);
            } else {
                doc->RemoveElement(element);
                doc->Undo->Add(new tundodelete(doc, element));
                Erase(element);
                doc->Saved = 0;
                if (dynamic_cast<tcontour*>(element)) {
                    doc->CurPod = nullptr;
                    w_.highContour_ = nullptr;
                    w_.highOtdel_ = nullptr;
                    w_.Redraw();
                }
                if (doc->FoundElement == element) doc->FoundElement = nullptr;
                element = nullptr;
                result = true;
            }
        }
    }
    w_.rubber_ = 0;
    w_.waiting_ = false;
    w_.canvas_->SetPenMode(pmCopy);
    Menus();
    return result;
}

void tmapedit::PlaceBoundarySign(int32_t type, tline* line, int32_t s, float fx, float fy, float px, float py) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Menus();
    w_.DrawXor(line);
    Cross(fx, fy, Nom().RedColor);
    const tsinglepoint b = line->Vertex(s);
    tsinglepoint a{fx, fy};
    int factor = 1;
    if (a.x == b.x && a.y == b.y) {
        for (int32_t n = s + 1; n <= line->Last; ++n) {
            a = line->Vertex(n);
            if (a.x != b.x || a.y != b.y) break;
        }
        if (a.x == b.x && a.y == b.y) {
            factor = 0;
            for (int32_t n = s - 1; n >= line->First; --n) {
                a = line->Vertex(n);
                factor = -1;
                if (a.x != b.x || a.y != b.y) break;
            }
            if (a.x == b.x && a.y == b.y) factor = 0;
        }
    }
    double angle = VectorAngle(double(a.x) - b.x, double(a.y) - b.y);
    if (type != 139 && type != 140 && type != 146 && type != 151) {
        const double c = (double(b.x) - px) * (double(a.y) - py) - (double(a.x) - px) * (double(b.y) - py);
        if (c * factor < 0) angle += std::numbers::pi;
    }
    w_.DrawXor(line);
    auto* sign = new tuz(uint16_t(type));
    sign->X = fx;
    sign->Y = fy;
    sign->Angle = float(angle);
    sign->CalcBounds();
    if (!doc->InsertUz(sign, type)) {
        delete sign;
        return;
    }
    doc->Undo->Add(new tundouzadd(doc, sign));
    doc->Saved = 0;
    w_.DrawElem(sign);
}

bool tmapedit::InputRect(std::string_view prompt, tsinglerect& rect) {
    Prompt(prompt.empty() ? std::string_view("Задайте прозорец") : prompt);
    w_.cancelled_ = false;
    float x1 = w_.curX_, y1 = w_.curY_;
    if (!w_.GetPoint(x1, y1, 5)) {
        Prompt("");
        return false;
    }
    while (true) {
        float x2 = x1, y2 = y1;
        w_.startX_ = x1;
        w_.startY_ = y1;
        if (!w_.GetPoint(x2, y2, 2)) {
            Prompt("");
            return false;
        }
        if (x2 != x1 && y2 != y1) {
            rect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
            Prompt("");
            return true;
        }
    }
}

void tmapedit::DeleteInRect(bool inside) {
    tafile* doc = Doc();
    if (!doc) return;
    tsinglerect rect{};
    if (!InputRect(std::string("Въведете прозорец за изтриване ") + (inside ? "вътре в него" : "извън него"), rect))
        return;
    doc->ClipToRect(rect, inside, nullptr);
    doc->CurPod = nullptr;
    doc->FoundElement = nullptr;
    w_.highContour_ = nullptr;
    doc->Saved = 0;
    w_.Redraw();
    Menus();
}

void tmapedit::DeleteByContour(bool inside) {
    tafile* doc = Doc();
    if (!doc) return;
    std::string number;
    if (!MapDialogs().ChoosePod(w_, false, number)) return;
    doc = Doc();
    if (!doc || !doc->CurPod) return;
    if (!Yes(std::string("Сигурни ли сте, че желаете да изтриете данните ") + (inside ? "в" : "извън") + " контура?"))
        return;
    Status deleted;
    try {
        const std::unique_ptr<tfeedback> progress =
            w_.host_.ShowProgress(W(std::string("Изтриване ") + (inside ? "в" : "извън") + " контур"));
        deleted = qm::DeleteByContour(*doc, *doc->CurPod, inside, progress.get());
    } catch (...) {
        w_.Redraw();
        throw;
    }
    // Elements that were found or highlighted may be gone.
    doc->FoundElement = nullptr;
    w_.ForgetHighlight();
    w_.highOtdel_ = nullptr;
    doc->Saved = 0;
    w_.Redraw();
    Menus();
    // A stopped deletion says how far it came: what it deleted cannot be undone.
    if (!deleted.ok()) MessageBoxBg(deleted.message(), mtWarning, mbOK, 0);
}

void tmapedit::DeleteSelected() {
    tafile* doc = Doc();
    if (!doc) return;
    if (!Yes("Сигурни ли сте, че желаете да изтриете избраните елементи?")) return;
    w_.host_.SetCursorShape(3);
    try {
        doc->DeleteSelected();
    } catch (...) {
        w_.host_.SetCursorShape(0);
        w_.Redraw();
        throw;
    }
    doc->Saved = 0;
    w_.host_.SetCursorShape(0);
    w_.Redraw();
    Menus();
}

void tmapedit::SelectInRect() {
    tafile* doc = Doc();
    if (!doc) return;
    tsinglerect rect{};
    if (!InputRect("Въведете прозорец за избор", rect)) return;
    if (w_.canvas_->Device && !w_.painting_) {
        w_.canvas_->SetPenColor(255);
        w_.canvas_->RectOutline(rect);
        w_.host_.Refresh();
    }
    int method = 0;
    bool add = true;
    if (!MapDialogs().ChooseSelection(method, add)) return;
    qm::SelectInRect(*doc, rect, method, !add);
    w_.Redraw();
    Menus();
}

void tmapedit::EditTypes(int kind) {
    tafile* doc = Doc();
    if (!doc) return;
    if (MapDialogs().EditTypes(w_, *doc, ttypekind(kind))) {
        doc->Saved = 0;
        w_.DropCache();
    }
    Menus();
}

void tmapedit::ApplyMaxUndo() {
    tafile* doc = Doc();
    if (doc && doc->Undo && doc->Undo->Depth() != Nom().MaxUndo) doc->Undo->SetDepth(Nom().MaxUndo);
}

// --- Element dialogs ----------------------------------------------------------------------

void tmapedit::EditText(ttext* text) {
    tafile* doc = Doc();
    if (!doc || !text) return;
    Menus();
    ttext copy(text->Type);
    copy.Assign(*text);
    w_.DrawXor(text);
    EditState().CurTextType = text->Type;
    const bool ok = MapDialogs().EditText(copy, doc->Origin.X, doc->Origin.Y, true) && !copy.Text.empty();
    w_.DrawXor(text);
    if (ok && (copy.Text != text->Text || copy.Spacing != text->Spacing || copy.X != text->X || copy.Y != text->Y ||
               copy.Angle != text->Angle || copy.Style != text->Style || EditState().CurTextType != text->Type ||
               text->Type == 0)) {
        doc->Undo->Add(new tundotextedit(doc, text));
        Erase(text);
        if (EditState().CurTextType != text->Type) {
            doc->UnlinkText(text);
            doc->InsertText(text, uint8_t(EditState().CurTextType));
        }
        text->Text = copy.Text;
        text->Spacing = copy.Spacing;
        text->X = copy.X;
        text->Y = copy.Y;
        text->Angle = copy.Angle;
        text->Style = copy.Style;
        if (text->Type == 0 && copy.OwnStyle && text->OwnStyle) *text->OwnStyle = *copy.OwnStyle;
        text->CalcBounds();
        doc->Saved = 0;
    }
    w_.DrawElem(text);
    w_.drag_ = false;
    Menus();
}

void tmapedit::EditUz(tuz* sign) {
    tafile* doc = Doc();
    if (!doc || !sign) return;
    Menus();
    tuz copy(sign->Type);
    copy.Assign(*sign);
    w_.DrawXor(sign);
    EditState().CurUzType = sign->Type;
    const bool ok = MapDialogs().EditUz(copy, doc->Origin.X, doc->Origin.Y);
    w_.DrawXor(sign);
    if (ok &&
        (copy.X != sign->X || copy.Y != sign->Y || copy.Angle != sign->Angle || EditState().CurUzType != sign->Type)) {
        doc->Undo->Add(new tundouzedit(doc, sign));
        Erase(sign);
        if (EditState().CurUzType != sign->Type) {
            doc->UnlinkUz(sign);
            sign->X = copy.X;
            sign->Y = copy.Y;
            if (!doc->InsertUz(sign, EditState().CurUzType)) doc->InsertUz(sign, sign->Type);
        } else {
            doc->UnlinkUz(sign);
            sign->X = copy.X;
            sign->Y = copy.Y;
            doc->InsertUz(sign, sign->Type);
        }
        sign->Angle = copy.Angle;
        sign->CalcBounds();
        doc->Saved = 0;
    }
    w_.DrawElem(sign);
    w_.drag_ = false;
    Menus();
}

void tmapedit::EditLine(tline* line) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Menus();
    tline copy(line->Registry, line->Type);
    copy.Assign(*line);
    w_.DrawXor(line);
    Nom().CurLineType = line->Type;
    const bool ok = MapDialogs().EditLine(copy, false, doc->FoundCadFile != nullptr);
    w_.DrawXor(line);
    if (ok) {
        // Every confirmed dialog counts as a change; length and number are never touched.
        doc->Undo->Add(new tundolineedit(doc, line));
        Erase(line);
        if (Nom().CurLineType != line->Type) {
            doc->UnlinkLine(line);
            doc->InsertLine(line, uint8_t(Nom().CurLineType));
        }
        line->Value = copy.Value;
        line->Visible = copy.Visible;
        line->DoubleRoad = copy.DoubleRoad;
        line->CalcBounds();
        doc->Saved = 0;
    }
    w_.DrawElem(line);
    w_.drag_ = false;
    Menus();
}

bool tmapedit::EditDrob(tdrob* fraction) {
    tafile* doc = Doc();
    if (!doc || !fraction) return false;
    Menus();
    tdrob copy(fraction->Type);
    copy.Assign(*fraction);
    w_.DrawXor(fraction);
    EditState().CurDrobType = fraction->Type;
    const bool ok = MapDialogs().EditDrob(copy, doc->Origin.X, doc->Origin.Y, true) && !copy.Numerator.empty() &&
                    !copy.Denominator.empty();
    w_.DrawXor(fraction);
    bool changed = false;
    if (ok && (copy.Numerator != fraction->Numerator || copy.Denominator != fraction->Denominator ||
               EditState().CurDrobType != fraction->Type || copy.X != fraction->X || copy.Y != fraction->Y)) {
        doc->Undo->Add(new tundodrobedit(doc, fraction));
        Erase(fraction);
        doc->UnlinkDrob(fraction);
        fraction->Numerator = copy.Numerator;
        fraction->Denominator = copy.Denominator;
        fraction->X = copy.X;
        fraction->Y = copy.Y;
        if (!doc->InsertDrob(fraction, EditState().CurDrobType)) doc->InsertDrob(fraction, fraction->Type);
        fraction->CalcBounds();
        doc->Saved = 0;
        changed = true;
    }
    w_.DrawElem(fraction);
    w_.drag_ = false;
    Menus();
    return changed;
}

void tmapedit::EditPoint(tline* line, int32_t segment) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    w_.rubber_ = 0;
    if (MapDialogs().EditPoint(*doc, segment)) w_.Redraw();
}

// --- Line constructions ---------------------------------------------------------------------

void tmapedit::DoubleLine(tline* line, bool throughPoint) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    w_.aborted_ = false;
    w_.DrawXor(line);
    float px = 0, py = 0;
    tsinglepoint foot{};
    int32_t segment = 0;
    bool ok = false;
    if (throughPoint) {
        while (true) {
            Prompt("Посочете точка");
            px = w_.curX_;
            py = w_.curY_;
            if (!w_.GetPoint(px, py, 4)) break;
            const float d = line->NearestPoint({px, py}, foot, segment);
            if (d > 0) {
                EditState().DoubleDistance = d;
                ok = true;
                break;
            }
        }
    } else {
        float distance = EditState().DoubleDistance;
        if (MapDialogs().AskNumber(W("Въведете разстояние"), distance, 3)) {
            EditState().DoubleDistance = distance;
            while (true) {
                Prompt("Посочете страната на втората линия");
                px = w_.curX_;
                py = w_.curY_;
                if (!w_.GetPoint(px, py, 4)) break;
                if (line->NearestPoint({px, py}, foot, segment) > 0.01f) {
                    ok = true;
                    break;
                }
            }
        }
    }
    w_.DrawXor(line);
    if (ok) {
        int32_t v = segment;
        tsinglepoint p1{}, p2{};
        line->SegmentAt(v, p1, p2);
        const double cross = (double(p2.x) - p1.x) * (double(py) - p1.y) - (double(p2.y) - p1.y) * (double(px) - p1.x);
        const int8_t oldSide = line->Side;
        line->Side = int8_t(cross >= 0 ? 1 : -1);
        tline* parallel = nullptr;
        line->MakeParallel(parallel, EditState().DoubleDistance);
        line->Side = oldSide;
        if (parallel) {
            parallel->Type = uint8_t(Nom().CurLineType);
            parallel->CalcBounds();
            doc->InsertLine(parallel, parallel->Type);
            doc->Undo->Add(new tundolineadd(doc, parallel));
            doc->Saved = 0;
            w_.DrawElem(parallel);
        }
    }
    w_.DrawElem(line);
    Prompt(CommandInfo(w_.command_).Status);
}

void tmapedit::PerpendicularLine(bool perpendicular) {
    tafile* doc = Doc();
    if (!doc) return;
    EachPickedLine([&](tline& picked, int32_t s, tsinglepoint foot) {
        tline* line = &picked;
        w_.DrawXor(line);
        Cross(foot.x, foot.y, Nom().RedColor);
        int32_t v = s;
        tsinglepoint p1{}, p2{};
        line->SegmentAt(v, p1, p2);
        double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        if (perpendicular) {
            const double t = dx;
            dx = -dy;
            dy = t;
        }
        Prompt("Посочете точка");
        float sx = foot.x, sy = foot.y;
        bool ok = w_.GetPoint(sx, sy, 4);
        float ex = sx, ey = sy;
        if (ok) {
            // The line from S that the pointer's projection on the direction ends.
            rubber_ = [this, sx, sy, dx, dy](float x, float y) {
                const double l = (x - sx) * dx + (y - sy) * dy;
                const double tx = sx + l * dx, ty = sy + l * dy;
                w_.canvas_->Line(sx, sy, tx, ty);
                char text[32];
                std::snprintf(text, sizeof text, "%10.2f", std::hypot(tx - sx, ty - sy));
                Prompt(std::string("Разстояние ") + text);
            };
            ok = w_.GetPoint(ex, ey, 3);
            rubber_ = nullptr;
        }
        w_.DrawXor(line);
        if (!ok) return false;
        const double l = (ex - sx) * dx + (ey - sy) * dy;
        tline* made = nullptr;
        NewTwoPointLine(made, line->Registry, uint8_t(Nom().CurLineType), sx, sy, float(sx + l * dx),
                        float(sy + l * dy));
        made->CalcBounds();
        doc->InsertLine(made, made->Type);
        doc->Undo->Add(new tundolineadd(doc, made));
        doc->Saved = 0;
        w_.DrawElem(made);
        w_.DrawElem(line);
        return true;
    });
    w_.drag_ = false;
    Prompt("");
}

void tmapedit::CombLine() {
    tafile* doc = Doc();
    if (!doc) return;
    w_.aborted_ = false;
    if (!MapDialogs().EditComb(EditState().Comb)) return;
    EachPickedLine([&](tline& line, int32_t s, tsinglepoint foot) {
        Prompt("Посочете страната на гребена");
        w_.DrawXor(&line);
        float px = foot.x, py = foot.y;
        const bool got = w_.GetPoint(px, py, 4);
        w_.DrawXor(&line);
        if (!got) return false;
        int32_t v = s;
        tsinglepoint p1{}, p2{};
        line.SegmentAt(v, p1, p2);
        const double cross = (double(p2.x) - p1.x) * (double(py) - p1.y) - (double(p2.y) - p1.y) * (double(px) - p1.x);
        if (std::fabs(cross) <= 0.01) return true;
        const float side = cross > 0 ? 1.0f : -1.0f;
        const tcombparams& c = EditState().Comb;
        const float mm = Engine().CurrentScale / 1000.0f;
        tgrebenparams p;
        p.Kind = c.Kind;
        p.Create = true;
        p.LineType = uint8_t(Nom().CurLineType);
        p.A1 = c.A1;
        p.A2 = c.A2;
        p.H1 = c.H1 * side * mm;
        p.H2 = c.H2 * side * mm;
        p.D1 = c.D1 * mm;
        p.D2 = c.D2 * mm;
        if (tundogroup* group = doc->MakeGreben(line, p)) {
            for (int32_t i = 0; i < group->Members().Count(); ++i)
                if (auto* item = dynamic_cast<tundoitem*>(static_cast<tundoaction*>(group->Members().At(i))))
                    w_.DrawElem(item->Element);
            doc->Saved = 0;
        }
        Menus();
        return true;
    });
    Prompt("");
}

void JoinLines(tline& first, tline& second, int pairing, tafile& doc) {
    if (pairing == 1) first.Reverse();
    if (pairing == 2) {
        first.Reverse();
        second.Reverse();
    }
    if (pairing == 4) second.Reverse();
    doc.UnlinkLine(&second);
    tpointregistry& points = *doc.Points;
    tsinglepoint last = points.GetPoint(first.First);
    const int32_t newFirst = points.AddPoint(last.x, last.y);
    int32_t newLast = newFirst;
    auto lay = [&](int32_t n) {
        const tsinglepoint p = points.GetPoint(n);
        if (p.x == last.x && p.y == last.y) return;
        newLast = points.AddPoint(p.x, p.y);
        last = p;
    };
    for (int32_t n = first.First + 1; n <= first.Last; ++n)
        lay(n);
    for (int32_t n = second.First; n <= second.Last; ++n)
        lay(n);
    first.First = newFirst;
    first.Last = newLast;
    doc.Saved = 0;
    first.CalcBounds();
    first.AbsorbInContours(second);
    tline* gone = &second;
    DisposeLine(gone);
}

void tmapedit::JoinLinesCommand() {
    tafile* doc = Doc();
    if (!doc) return;
    EachPickedPair([&](tline& first, tline& second, int32_t, int32_t) {
        tline *a = &first, *b = &second;
        double distance = 0;
        int pairing = 0;
        a->ClosestEnds(*b, distance, pairing);
        const bool may = a != b && ((!a->Contours && !b->Contours) || (distance == 0 && a->SameContours(*b)));
        if (may && (distance < 0.01 || Yes("Наистина ли искате да ги обединя ?"))) {
            Erase(a);
            Erase(b);
            JoinLines(*a, *b, pairing, *doc);
            doc->Undo->Clear();
            w_.DrawElem(a);
            Menus();
        } else {
            if (!may) Say("Линиите не могат да се обединят");
            w_.DrawElem(a);
            w_.DrawElem(b);
        }
    });
    Prompt("");
}

void tmapedit::SplitLineCommand() {
    tafile* doc = Doc();
    if (!doc) return;
    Prompt("Посочете линия за разделяне");
    w_.aborted_ = false;
    while (true) {
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) break;
        tafile* found = doc;
        float fx = x, fy = y;
        int32_t segment = 0;
        if (!w_.files_->NearestLine(*w_.canvas_, found, fx, fy, segment, x, y) || !found->FoundLine ||
            found->FoundCadFile)
            continue;
        Menus();
        tline* line = found->FoundLine;
        w_.DrawElementColor(line, Blue);
        Cross(fx, fy, Nom().RedColor);
        if (line->SplitAt(segment, fx, fy)) {
            found->Undo->Clear();
            found->Saved = 0;
            w_.DrawElem(line);
            if (line->Next) w_.DrawElem(line->Next);
        }
    }
    Prompt("");
}

void tmapedit::NodePointCommand(bool splitBoth) {
    tafile* doc = Doc();
    if (!doc) return;
    const float tolerance = Nom().Dopusk;
    EachPickedPair([&](tline& first, tline& second, int32_t, int32_t) {
        tline *a = &first, *b = &second;
        if (a == b) return;
        tsinglepoint at{};
        int32_t sa = 0, sb = 0;
        bool crossing = a->Intersect(*b, at, sa, sb);
        if (!crossing) {
            if (a->EndsTouch(*b, tolerance)) return;
            a->ExtendToLine(*b, tolerance);
            crossing = a->Intersect(*b, at, sa, sb);
            if (!crossing) {
                b->ExtendToLine(*a, tolerance);
                crossing = a->Intersect(*b, at, sa, sb);
            }
            if (!crossing) {
                Say("Линиите не се пресичат");
                return;
            }
        }
        if (a->SplitAt(sa, at.x, at.y) && a->Next) w_.DrawElem(a->Next);
        if (splitBoth) {
            // The second line's segment may be found again after the first was cut.
            tsinglepoint foot{};
            int32_t seg = 0;
            b->NearestPoint(at, foot, seg);
            if (b->SplitAt(seg, at.x, at.y) && b->Next) w_.DrawElem(b->Next);
        }
        w_.DrawElem(a);
        w_.DrawElem(b);
        Cross(at.x, at.y, 255);
        doc->Undo->Clear();
        doc->Saved = 0;
        Menus();
    });
    Prompt("");
}

void tmapedit::ReverseLine(tline* line) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Erase(line);
    doc->Undo->Add(new tundolinepoints(doc, line));
    line->Reverse();
    doc->Saved = 0;
    w_.DrawElem(line);
    w_.drag_ = false;
}

void tmapedit::RetypeLine(tline* line) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Erase(line);
    if (Nom().CurLineType != line->Type) {
        doc->Undo->Add(new tundolineedit(doc, line));
        doc->UnlinkLine(line);
        doc->InsertLine(line, uint8_t(Nom().CurLineType));
        doc->Saved = 0;
    }
    w_.DrawElem(line);
    w_.drag_ = false;
}

} // namespace qm
