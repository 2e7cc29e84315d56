// Building sub-compartment contours from lines: picked lines, the automatic trace around a
// point, generation, and the merging of two neighbouring sub-compartments.
#include "app/commands.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/angles.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/realcanvas.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/contourops.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlabel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/wholemap/docops.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qm {

namespace {

std::string W(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

void Say(std::string_view utf8) {
    MessageBoxBg(W(utf8), mtInformation, mbOK, 0);
}

float Manhattan(tsinglepoint a, tsinglepoint b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// The line types the trace follows.
bool Traced(uint8_t type) {
    static const std::set<int> excluded = {1,  15, 17, 25, 26, 27, 28, 29, 41, 42,
                                           43, 44, 45, 46, 50, 51, 52, 53, 54, 91};
    return !excluded.count(type) && Nom().LineTypes[type].Kind != 12;
}

constexpr uint32_t DimColour = 1;

} // namespace

void tmapedit::DrawPicked(uint32_t colour) {
    for (const tpick& p : picked_)
        w_.DrawElementColor(p.line, colour);
}

void tmapedit::DrawPickedLines(bool& stop, trealcanvas& canvas) {
    for (const tpick& p : picked_) {
        if (stop) return;
        p.line->DrawColor(stop, canvas, Nom().RedColor);
    }
}

bool tmapedit::BeginContour(bool regenerate) {
    tafile* doc = Doc();
    if (!doc) return false;
    if (!doc->Gs || Trimmed(doc->Gs->code).empty()) {
        Say("Липса код на лесничейство");
        return false;
    }
    if (!doc->CurOtdel) {
        Say("Няма дефиниран отдел");
        Menus();
        return false;
    }
    if (!regenerate) {
        std::string number;
        if (!MapDialogs().ChoosePod(w_, true, number)) {
            contourNo_.clear();
            return false;
        }
        contourNo_ = Trimmed(number).substr(0, 10);
        if (contourNo_.empty()) return false;
    }
    tcontour* existing = nullptr;
    if (doc->FindPodInOtdel(contourNo_, *doc->CurOtdel, existing) &&
        MessageBoxBg(W("Контур с номер ") + OemToAnsiStr(contourNo_) +
                         W(" вече съществува. Желаете ли да го създадете отново?"),
                     mtConfirmation, mbYesNo, 0) != mrYes) {
        contourNo_.clear();
        return false;
    }
    Menus();
    std::string name;
    PodFullName(doc->CurOtdel->Number, contourNo_, name);
    Prompt(Win1251ToUtf8(name));
    w_.host_.ShowContourTool(Win1251ToUtf8(name));
    if (w_.command_ != 66) {
        w_.prevCommand_ = w_.command_;
        w_.command_ = 66;
        w_.host_.CommandChanged(66);
    }
    w_.host_.SetCursorShape(1);
    return true;
}

void tmapedit::AddContourLine(float x, float y) {
    tafile* doc = Doc();
    if (!doc) return;
    // A click is a new step: an earlier command's abort must not cancel its label capture.
    w_.aborted_ = false;
    if (contourNo_.empty() && !BeginContour(false)) return;
    if (picked_.size() >= 1000) {
        Say("Линиите са много");
        return;
    }
    float fx = x, fy = y, distance = 1e30f;
    int32_t segment = 0;
    tline* line = nullptr;
    if (!doc->NearestLine(*w_.canvas_, fx, fy, segment, distance, line, x, y) || !line || doc->FoundCadFile) return;
    if (line->Type == 1) {
        Say("Посочете по точно");
        return;
    }
    if (!picked_.empty() && picked_.back().line == line) return;
    w_.DrawXor(line);
    picked_.push_back({line, true, {fx, fy}});
    Menus();
    int32_t chained = 0;
    if (GenerateContour(chained, false)) {
        doc->Undo->Clear();
        EndContour();
    } else if (chained == PickedCount()) {
        MergeLastLines();
        // The open end of the chain is brought into view.
        const tpick& last = picked_.back();
        const tsinglepoint end = last.forward ? last.line->LastPoint() : last.line->FirstPoint();
        const tsinglerect v = w_.canvas_->WorldRect;
        if (end.x < std::min(v.Left, v.Right) || end.x > std::max(v.Left, v.Right) ||
            end.y < std::min(v.Top, v.Bottom) || end.y > std::max(v.Top, v.Bottom)) {
            w_.canvas_->CenterAt(end.x, end.y);
            w_.Redraw();
        }
    } else {
        w_.DrawElem(line);
        BeepDefault();
        picked_.pop_back();
        Menus();
    }
}

void tmapedit::SplitPickedLine(size_t k, int32_t segment, tsinglepoint at) {
    tline* line = picked_[k].line;
    if (!line->SplitAt(segment, at.x, at.y)) return;
    tline* second = line->Next;
    for (size_t e = k; e < picked_.size(); ++e) {
        if (picked_[e].line != line) continue;
        tsinglepoint foot{};
        int32_t s = 0;
        const float d1 = line->DistanceToPoint(picked_[e].pick, 1000.0f, foot, s);
        const float d2 = second->DistanceToPoint(picked_[e].pick, 1000.0f, foot, s);
        if (d1 > d2) picked_[e].line = second;
    }
    w_.DrawElem(line);
    w_.DrawElem(second);
    w_.DrawElementColor(picked_[k].line, Nom().RedColor);
}

void tmapedit::ConnectLines(size_t i, size_t j, int depth) {
    if (depth > 5 || picked_[i].line == picked_[j].line) return;
    tline* a = picked_[i].line;
    tline* b = picked_[j].line;
    tsinglepoint at{};
    int32_t sa = 0, sb = 0;
    if (a->Intersect(*b, at, sa, sb)) {
        SplitPickedLine(i, sa, at);
        // The second line's segment is looked up again: the first cut may have been the same line.
        tsinglepoint foot{};
        int32_t s = 0;
        picked_[j].line->NearestPoint(at, foot, s);
        SplitPickedLine(j, s, at);
        ConnectLines(i, j, depth + 1);
        return;
    }
    a = picked_[i].line;
    b = picked_[j].line;
    // Each end's distance to the other line; a line of an area contour is never lengthened.
    tsinglepoint f1{}, f2{}, f3{}, f4{};
    int32_t s = 0;
    const float never = 1e30f;
    const float d1 = a->UsedByArea() ? never : b->NearestPoint(a->FirstPoint(), f1, s);
    const float d2 = a->UsedByArea() ? never : b->NearestPoint(a->LastPoint(), f2, s);
    const float d3 = b->UsedByArea() ? never : a->NearestPoint(b->FirstPoint(), f3, s);
    const float d4 = b->UsedByArea() ? never : a->NearestPoint(b->LastPoint(), f4, s);
    int which = 1;
    float best = d1;
    if (d2 < best && d2 > 0) {
        best = d2;
        which = 2;
    }
    if (d3 < best && d3 > 0) {
        best = d3;
        which = 3;
    }
    if (d4 < best && d4 > 0) {
        best = d4;
        which = 4;
    }
    if (best == 0 || best >= Nom().Dopusk) {
        w_.DrawElementColor(a, Nom().RedColor);
        return;
    }
    switch (which) {
    case 1:
        a->PrependPoint(f1.x, f1.y);
        break;
    case 2:
        a->AppendPoint(f2.x, f2.y);
        break;
    case 3:
        b->PrependPoint(f3.x, f3.y);
        break;
    default:
        b->AppendPoint(f4.x, f4.y);
        break;
    }
    a->CalcBounds();
    b->CalcBounds();
    if (Doc()) Doc()->Saved = 0;
    // The lengthened end lies on the other line: that one is cut there.
    const tsinglepoint end = which == 1 ? f1 : which == 2 ? f2 : which == 3 ? f3 : f4;
    const size_t cut = which <= 2 ? j : i;
    tsinglepoint foot{};
    int32_t seg = 0;
    picked_[cut].line->NearestPoint(end, foot, seg);
    SplitPickedLine(cut, seg, end);
    w_.DrawElementColor(which <= 2 ? picked_[i].line : picked_[j].line, Nom().RedColor);
}

bool tmapedit::ChainClosed(int32_t& chained) {
    const float t = Nom().Dopusk;
    const size_t count = picked_.size();
    if (count == 1) {
        chained = 1;
        picked_[0].forward = true;
        const bool closed = Manhattan(picked_[0].line->FirstPoint(), picked_[0].line->LastPoint()) <= t;
        if (!closed) DrawPicked(DimColour);
        return closed;
    }
    const tsinglepoint f1 = picked_[0].line->FirstPoint(), l1 = picked_[0].line->LastPoint();
    auto endNear = [&](const tline& line, tsinglepoint p) {
        return Manhattan(line.FirstPoint(), p) <= t || Manhattan(line.LastPoint(), p) <= t;
    };
    tsinglepoint e{};
    if (endNear(*picked_[1].line, l1)) {
        picked_[0].forward = true;
        e = l1;
    } else if (endNear(*picked_[1].line, f1)) {
        picked_[0].forward = false;
        e = f1;
    } else if (endNear(*picked_[count - 1].line, f1)) {
        picked_[0].forward = true;
        e = l1;
    } else if (endNear(*picked_[count - 1].line, l1)) {
        picked_[0].forward = false;
        e = f1;
    } else {
        chained = 1;
        DrawPicked(DimColour);
        return false;
    }
    for (size_t k = 1; k < count; ++k) {
        tline& line = *picked_[k].line;
        if (Manhattan(line.FirstPoint(), e) <= t) {
            picked_[k].forward = true;
            e = line.LastPoint();
        } else if (Manhattan(line.LastPoint(), e) <= t) {
            picked_[k].forward = false;
            e = line.FirstPoint();
        } else {
            chained = int32_t(k);
            Cross(e.x, e.y, Nom().RedColor);
            return false;
        }
    }
    chained = int32_t(count);
    return Manhattan(e, picked_[0].forward ? f1 : l1) <= t;
}

bool tmapedit::PlaceLabel(tcontour& contour, tsinglerect bounds, float& lx, float& ly) {
    const tsinglerect v = w_.canvas_->WorldRect;
    const float vl = std::min(v.Left, v.Right), vr = std::max(v.Left, v.Right);
    const float vb = std::min(v.Top, v.Bottom), vt = std::max(v.Top, v.Bottom);
    if (bounds.Left < vl || bounds.Right > vr || bounds.Top < vb || bounds.Bottom > vt) {
        const float gw = (bounds.Right - bounds.Left) / 4, gh = (bounds.Bottom - bounds.Top) / 4;
        w_.ZoomToRect({bounds.Left - gw, bounds.Top - gh, bounds.Right + gw, bounds.Bottom + gh});
    }
    lx = (bounds.Left + bounds.Right) / 2;
    ly = (bounds.Top + bounds.Bottom) / 2;
    contour.SetPos(lx, ly);
    // While it is placed the contour is the document's current one and its number follows
    // the pointer, which starts on it.
    tafile* doc = Doc();
    tcontour* const oldPod = doc->CurPod;
    tmapobject* const oldFound = doc->FoundElement;
    doc->CurPod = &contour;
    doc->FoundElement = &contour;
    const tdevicepoint at = w_.canvas_->ToDevice(lx, ly);
    w_.host_.MovePointer(at.x, at.y);
    w_.curX_ = lx;
    w_.curY_ = ly;
    rubber_ = [this, &contour](float mx, float my) {
        contour.SetPos(mx, my);
        tdrob& label = PodFraction();
        label.X = mx;
        label.Y = my;
        label.Numerator = contour.Name;
        label.Denominator.clear();
        bool never = false;
        DrawDrobNumerator(never, *w_.canvas_, label, 0, Nom().TextTypes[1].Color);
    };
    Prompt("Посочете място за номера");
    float x = lx, y = ly;
    const bool ok = w_.GetPoint(x, y, 3);
    rubber_ = nullptr;
    Prompt(CommandInfo(w_.command_).Status);
    if (doc->CurPod == &contour) doc->CurPod = oldPod;
    if (doc->FoundElement == &contour) doc->FoundElement = oldFound;
    if (ok) {
        lx = x;
        ly = y;
    }
    return ok;
}

bool tmapedit::GenerateContour(int32_t& chained, bool connectAll) {
    tafile* doc = Doc();
    chained = 0;
    if (picked_.empty() || !doc || !doc->CurOtdel) return false;
    DrawPicked(DimColour);
    bool closed = true;
    if (picked_.size() == 1) {
        chained = 1;
        w_.DrawElementColor(picked_[0].line, Nom().RedColor);
        closed = Manhattan(picked_[0].line->FirstPoint(), picked_[0].line->LastPoint()) <= Nom().Dopusk;
    } else {
        const size_t n = picked_.size();
        if (connectAll)
            for (size_t e = 0; e + 1 < n; ++e)
                ConnectLines(e, e + 1, 0);
        else
            ConnectLines(n - 2, n - 1, 0);
        ConnectLines(picked_.size() - 1, 0, 0);
    }
    float lx = 0, ly = 0;
    bool placed = false;
    if (closed && ChainClosed(chained)) {
        tsinglerect bounds = picked_[0].line->Bounds;
        for (const tpick& p : picked_) {
            bounds.Left = std::min(bounds.Left, p.line->Bounds.Left);
            bounds.Right = std::max(bounds.Right, p.line->Bounds.Right);
            bounds.Top = std::min(bounds.Top, p.line->Bounds.Top);
            bounds.Bottom = std::max(bounds.Bottom, p.line->Bounds.Bottom);
        }
        tcontour label;
        label.Name = contourNo_;
        label.OtdelNo = doc->CurOtdel->Number;
        placed = PlaceLabel(label, bounds, lx, ly);
    }
    if (!placed) {
        DrawPicked(Nom().RedColor);
        if (picked_.size() > 1 && chained < PickedCount()) BeepDefault();
        return false;
    }
    MergeLastLines();
    auto* contour = new tcontour;
    contour->Name = contourNo_;
    contour->OtdelNo = doc->CurOtdel->Number;
    contour->SetPos(lx, ly);
    for (const tpick& p : picked_)
        contour->AddLine(p.line, p.forward);
    contour->CalcArea();
    contour->CalcBounds();
    doc->InsertPodInOtdel(doc->CurOtdel, contour);
    w_.DrawElementColor(contour, Nom().RedColor);
    w_.DrawElem(contour);
    doc->Saved = 0;
    doc->CurPod = contour;
    doc->FoundElement = contour;
    w_.command_ = 0;
    w_.host_.CommandChanged(0);
    w_.waiting_ = false;
    picked_.clear();
    Menus();
    return true;
}

void tmapedit::MergeLastLines() {
    const size_t n = picked_.size();
    if (n < 3) return;
    tline* a = picked_[n - 2].line;
    tline* b = picked_[n - 1].line;
    if (a->Type != b->Type) return;
    const int style = Nom().LineTypes[a->Type].Kind;
    if (style == 9 || style == 11 || style == 13 || style == 20) return;
    for (size_t k = 0; k + 2 < n; ++k)
        if (picked_[k].line == a || picked_[k].line == b) return;
    double distance = 0;
    int pairing = 0;
    a->ClosestEnds(*b, distance, pairing);
    if (distance != 0 || !a->SameContours(*b)) return;
    if ((style == 14 || style == 21) && pairing != 2 && pairing != 3) return;
    tafile* doc = Doc();
    if (!doc) return;
    JoinLines(*a, *b, pairing, *doc);
    if (pairing == 1) picked_[n - 2].forward = !picked_[n - 2].forward;
    picked_.pop_back();
}

void tmapedit::EndContour() {
    picked_.clear();
    contourNo_.clear();
    if (tafile* doc = Doc()) {
        doc->Undo->Clear();
        if (doc->CurPod) {
            std::string name;
            PodFullName(doc->CurPod->OtdelNo, doc->CurPod->Name, name);
            Prompt(Win1251ToUtf8(name));
        }
    }
    Menus();
}

void tmapedit::GenerateContourCmd() {
    if (busy_) return;
    busy_ = true;
    int32_t chained = 0;
    const bool built = GenerateContour(chained, false);
    busy_ = false;
    if (built) {
        if (Doc()) Doc()->Undo->Clear();
        EndContour();
    } else {
        BeepDefault();
    }
}

void tmapedit::DropLastPickedLine() {
    if (busy_ || picked_.empty()) return;
    w_.waiting_ = false;
    w_.DrawElem(picked_.back().line);
    picked_.pop_back();
    if (picked_.empty()) Menus();
}

void tmapedit::DropAllPickedLines() {
    if (busy_) return;
    while (!picked_.empty())
        DropLastPickedLine();
}

void tmapedit::AutoContour() {
    if (busy_) return;
    busy_ = true;
    w_.cancelled_ = false;
    w_.aborted_ = false;
    const bool built = TraceContour();
    busy_ = false;
    if (built) {
        if (Doc()) Doc()->Undo->Clear();
        EndContour();
    } else {
        BeepDefault();
    }
}

bool tmapedit::TraceContour() {
    tafile* doc = Doc();
    if (!doc) return false;
    if (contourNo_.empty() && !BeginContour(false)) return false;
    Prompt("Посочете точка в контура");
    Shell().PointMethod = pcCursor;
    float cx = w_.curX_, cy = w_.curY_;
    const bool got = w_.GetPoint(cx, cy, 4);
    Prompt(CommandInfo(w_.command_).Status);
    if (!got) return false;
    for (const tpick& p : picked_)
        w_.DrawElem(p.line);
    picked_.clear();
    float fx = 0, fy = 0;
    int32_t segment = 0;
    tline* first = nullptr;
    const float d = NearestAnyLine(*doc, cx, cy, fx, fy, segment, first);
    if (!first || d == 0) return false;
    picked_.push_back({first, true, {fx, fy}});
    const float t = Nom().Dopusk;
    const bool closedAlone = Manhattan(first->FirstPoint(), first->LastPoint()) <= t;
    int32_t v = segment;
    tsinglepoint s1{}, s2{};
    first->SegmentAt(v, s1, s2);
    const double side = (double(s1.x) - cx) * (double(s2.y) - cy) - (double(s2.x) - cx) * (double(s1.y) - cy);
    if (side == 0) return false;
    const bool turnRight = side < 0;

    auto lines = [&](auto&& visit) {
        for (int type = 0; type < 256; ++type) {
            if (!Traced(uint8_t(type))) continue;
            for (tline* l = doc->LineChains[size_t(type)].Head; l; l = l->Next)
                visit(l);
        }
    };

    while (!closedAlone) {
        w_.host_.PumpDuringDrawing();
        if (w_.aborted_ || w_.closing_) return false;
        tpick& current = picked_.back();
        w_.DrawElementColor(current.line, DimColour);
        // Cutting the current line where others cross or end on it; it keeps the half
        // that holds its pick point.
        lines([&](tline* other) {
            tline* cur = picked_.back().line;
            if (other == cur) return;
            tsinglepoint at{};
            int32_t sc = 0, so = 0;
            if (cur->Intersect(*other, at, sc, so)) {
                other->SplitAt(so, at.x, at.y);
                SplitPickedLine(picked_.size() - 1, sc, at);
                return;
            }
            tsinglepoint foot{};
            int32_t s = 0;
            // A line that ends on the current one cuts it there; one that begins on it only
            // while the current line is in the view.
            const tsinglepoint ending = other->LastPoint();
            cur = picked_.back().line;
            if (cur->DistanceToPoint(ending, 1000.0f, foot, s) == 0 && !cur->NearEnd(ending.x, ending.y, 0))
                SplitPickedLine(picked_.size() - 1, s, ending);
            const tsinglepoint beginning = other->FirstPoint();
            cur = picked_.back().line;
            if (cur->DistanceToPointInView(*w_.canvas_, beginning, foot, s) == 0 &&
                !cur->NearEnd(beginning.x, beginning.y, 0))
                SplitPickedLine(picked_.size() - 1, s, beginning);
        });
        if (picked_.size() >= 1000) break;
        const tpick cur = picked_.back();
        const tsinglepoint e = cur.forward ? cur.line->LastPoint() : cur.line->FirstPoint();
        tsinglepoint a = e;
        if (cur.forward) {
            for (int32_t n = cur.line->Last - 1; n >= cur.line->First; --n)
                if ((a = cur.line->Vertex(n)).x != e.x || a.y != e.y) break;
        } else {
            for (int32_t n = cur.line->First + 1; n <= cur.line->Last; ++n)
                if ((a = cur.line->Vertex(n)).x != e.x || a.y != e.y) break;
        }
        tline* best = nullptr;
        bool bestForward = true;
        double bestAngle = 0;
        lines([&](tline* other) {
            if (other == cur.line || other->PointCount() < 2) return;
            const bool atFirst = other->FirstPoint().x == e.x && other->FirstPoint().y == e.y;
            const bool atLast = other->LastPoint().x == e.x && other->LastPoint().y == e.y;
            for (int pass = 0; pass < 2; ++pass) {
                const bool fromFirst = pass == 0;
                if (fromFirst ? !atFirst : !atLast) continue;
                tsinglepoint b = e;
                if (fromFirst) {
                    for (int32_t n = other->First + 1; n <= other->Last; ++n)
                        if ((b = other->Vertex(n)).x != e.x || b.y != e.y) break;
                } else {
                    for (int32_t n = other->Last - 1; n >= other->First; --n)
                        if ((b = other->Vertex(n)).x != e.x || b.y != e.y) break;
                }
                if (b.x == e.x && b.y == e.y) continue;
                const double angle =
                    AngleDiff(double(a.x) - e.x, double(a.y) - e.y, double(b.x) - e.x, double(b.y) - e.y);
                if (!best || (turnRight ? angle < bestAngle : angle > bestAngle)) {
                    best = other;
                    bestForward = fromFirst;
                    bestAngle = angle;
                }
            }
        });
        if (!best || best == picked_.front().line || best == cur.line) break;
        picked_.push_back({best, bestForward, e});
    }
    int32_t chained = 0;
    return GenerateContour(chained, true);
}

void tmapedit::MergePods() {
    tafile* doc = Doc();
    if (!doc) return;
    w_.cancelled_ = false;
    w_.aborted_ = false;
    tcontour* pods[2] = {nullptr, nullptr};
    tafile* docs[2] = {nullptr, nullptr};
    const char* prompts[2] = {"Посечете първи подотдел", "Посечете втори подотдел"};
    for (int k = 0; k < 2; ++k) {
        Prompt(prompts[k]);
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) {
            Prompt("");
            return;
        }
        tafile* found = doc;
        if (!w_.files_->PodAt(*w_.canvas_, found, x, y) || !found->CurPod || found->FoundCadFile) {
            Say(" Не е намерен подотдел");
            return;
        }
        pods[k] = found->CurPod;
        docs[k] = found;
    }
    if (docs[0] != docs[1] || pods[0]->Owner != pods[1]->Owner) {
        ShowConfirmOk(W("Подотделите не са в един отдел."));
        return;
    }
    if (pods[0] == pods[1]) {
        ShowConfirmOk(W("Подотделите съвпадат."));
        return;
    }
    tcontour* merged = nullptr;
    if (!MergeContours(*pods[0], *pods[1], merged)) {
        Say("Подотделите не са съседни.");
        return;
    }
    doc = docs[0];
    w_.SetCurFile(doc);
    totdel* otdel = pods[0]->Owner;
    doc->CurOtdel = otdel;
    auto dropMerged = [&] {
        for (tlineref* r = merged->Lines; r; r = r->Next)
            r->Line->RemoveContour(merged);
        delete merged;
    };
    if (!BeginContour(false)) {
        dropMerged();
        return;
    }
    merged->Name = contourNo_;
    merged->CalcBounds();
    float lx = 0, ly = 0;
    if (!PlaceLabel(*merged, merged->Bounds, lx, ly)) {
        dropMerged();
        contourNo_.clear();
        return;
    }
    for (tcontour* old : pods) {
        Erase(old);
        doc->UnlinkPod(old, true);
        doc->DropInnerRefs(old);
    }
    merged->SetPos(lx, ly);
    doc->InsertPodInOtdel(otdel, merged);
    doc->CurOtdel = otdel;
    doc->CurPod = merged;
    merged->CalcArea();
    merged->CalcBounds();
    // The old contours are no longer anyone's; the merge is not undoable.
    delete pods[0];
    delete pods[1];
    doc->Undo->Clear();
    doc->Saved = 0;
    contourNo_.clear();
    w_.highContour_ = nullptr;
    w_.highOtdel_ = nullptr;
    w_.Redraw();
    Menus();
}

bool MergeContours(tcontour& p, tcontour& q, tcontour*& result) {
    result = nullptr;
    std::vector<tlineref*> pr, qr;
    for (tlineref* r = p.Lines; r; r = r->Next)
        pr.push_back(r);
    for (tlineref* r = q.Lines; r; r = r->Next)
        qr.push_back(r);
    if (pr.empty() || qr.empty()) return false;
    double ap = 0, aq = 0;
    p.SignedArea(ap);
    q.SignedArea(aq);
    const int dir = (ap >= 0) == (aq >= 0) ? 1 : -1;
    auto inQ = [&](const tline* l) { return std::any_of(qr.begin(), qr.end(), [&](auto* r) { return r->Line == l; }); };
    auto inP = [&](const tline* l) { return std::any_of(pr.begin(), pr.end(), [&](auto* r) { return r->Line == l; }); };
    const size_t np = pr.size(), nq = qr.size();
    size_t shared = np;
    for (size_t i = 0; i < np; ++i)
        if (inQ(pr[i]->Line)) {
            shared = i;
            break;
        }
    if (shared == np) return false;
    size_t start = shared;
    size_t steps = 0;
    while (inQ(pr[start]->Line)) {
        start = (start + 1) % np;
        if (++steps > np) return false;
    }
    auto* r = new tcontour;
    r->Name = p.Name;
    r->OtdelNo = p.OtdelNo;
    r->Owner = p.Owner;
    r->LabelX = p.LabelX;
    r->LabelY = p.LabelY;
    size_t i = start;
    size_t guard = 0;
    do {
        if (++guard > 4 * (np + nq) + 8) {
            for (tlineref* ref = r->Lines; ref; ref = ref->Next)
                ref->Line->RemoveContour(r);
            delete r;
            return false;
        }
        tlineref* ref = pr[i];
        if (!inQ(ref->Line)) {
            r->AddLine(ref->Line, ref->Forward != 0);
            i = (i + 1) % np;
            continue;
        }
        // Switch to Q at this line and walk it until a line P also uses.
        size_t j = 0;
        while (qr[j]->Line != ref->Line)
            ++j;
        size_t walked = 0;
        while (true) {
            j = dir > 0 ? (j + 1) % nq : (j + nq - 1) % nq;
            if (++walked > nq) {
                for (tlineref* x = r->Lines; x; x = x->Next)
                    x->Line->RemoveContour(r);
                delete r;
                return false;
            }
            if (inP(qr[j]->Line)) break;
            r->AddLine(qr[j]->Line, dir > 0 ? qr[j]->Forward != 0 : qr[j]->Forward == 0);
        }
        // Back on P at that line, one step on.
        size_t k = 0;
        while (pr[k]->Line != qr[j]->Line)
            ++k;
        i = (k + 1) % np;
        // Past the shared run of P.
        while (inQ(pr[i]->Line) && i != start)
            i = (i + 1) % np;
    } while (i != start);
    result = r;
    return true;
}

} // namespace qm
