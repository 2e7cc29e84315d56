// Building sub-compartment contours from picked lines: the picks, the cuts and lengthened
// ends that make them meet, the check of the closed chain, the number's place and the
// contour. The cuts go through the window's line journal, so that an attempt given up
// (Esc at the number, "начало", a dropped pick, a refused contour) leaves the lines as
// they were.
#include "app/commands.h"
#include "app/editops.h"
#include "app/editopshelpers.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/realcanvas.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlabel.h"
#include "map/forest/afile.h"
#include "map/forest/checkgeom.h"
#include "map/forest/linejournal.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace qm {

using namespace editopshelpers;

namespace {

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// The full name of a contour (compartment/number) for the status bar, UTF-8.
std::string FullName(const std::string& otdelNo, const std::string& name) {
    std::string text;
    PodFullName(otdelNo, name, text);
    return Win1251ToUtf8(text);
}

} // namespace

// --- The journal of the attempt -------------------------------------------------------------

tlinejournal& tmapedit::Journal() {
    tafile* doc = Doc();
    if (!journal_ || journal_->Doc() != doc) {
        // Steps taken on another document stay as they are.
        journal_ = std::make_unique<tlinejournal>(*doc);
        pickSteps_.clear();
    }
    return *journal_;
}

void tmapedit::Checkpoint() {
    pickSteps_.push_back({Journal().Mark(), picked_});
}

bool tmapedit::TakeBack(size_t step) {
    if (step >= pickSteps_.size() || !journal_ || journal_->Doc() != Doc()) return false;
    const size_t mark = pickSteps_[step].mark;
    std::vector<tpick> picks = std::move(pickSteps_[step].picks);
    pickSteps_.resize(step);
    const bool cuts = journal_->Mark() > mark;
    if (!journal_->RollBack(mark)) {
        // The map was changed otherwise meanwhile: its lines stay as they are now.
        pickSteps_.clear();
        return false;
    }
    if (cuts) {
        picked_ = std::move(picks);
        w_.Redraw();
        return true;
    }
    for (size_t k = picks.size(); k < picked_.size(); ++k)
        w_.DrawElem(picked_[k].line);
    picked_ = std::move(picks);
    return true;
}

std::string tmapedit::GiveUp() {
    const bool restored = pickSteps_.empty() || TakeBack(0);
    for (const tpick& p : picked_)
        w_.DrawElem(p.line);
    picked_.clear();
    pickSteps_.clear();
    if (journal_) journal_->Forget();
    Menus();
    return restored ? "контурът не е създаден, линиите са както преди" : "контурът не е създаден";
}

void tmapedit::ForgetDocument(const tafile* doc) {
    if (journal_ && journal_->Doc() == doc) {
        journal_->Forget();
        journal_.reset();
        pickSteps_.clear();
    }
    if (doc == Doc()) picked_.clear();
    if (rebuiltDoc_ == doc) {
        rebuilt_ = nullptr;
        rebuiltDoc_ = nullptr;
    }
}

bool tmapedit::ForgetElement(const tmapobject* element) {
    // The contour a regeneration builds again went otherwise: the new one takes no place.
    if (rebuilt_ && (element == rebuilt_ || element == rebuilt_->Owner)) {
        rebuilt_ = nullptr;
        rebuiltDoc_ = nullptr;
    }
    auto names = [element](const tpick& p) { return static_cast<const tmapobject*>(p.line) == element; };
    const bool picked = std::erase_if(picked_, names) > 0;
    for (tpickstep& step : pickSteps_)
        std::erase_if(step.picks, names);
    return picked;
}

// --- The status bar -------------------------------------------------------------------------

std::string tmapedit::ContourName() const {
    tafile* doc = Doc();
    return doc && doc->CurOtdel ? FullName(doc->CurOtdel->Number, contourNo_) : std::string();
}

void tmapedit::PickPrompt(std::string_view why) {
    std::string text = ContourName();
    if (!text.empty()) text += ": ";
    if (!why.empty()) {
        text += why;
        text += "; ";
    }
    if (picked_.empty())
        text += "посочете линия от границата или „Авто“";
    else
        text += "посочете следващата линия от края на веригата (посочени " + std::to_string(picked_.size()) + ")";
    Prompt(text);
}

std::string tmapedit::ToleranceText() {
    char text[48];
    std::snprintf(text, sizeof text, "%g m", double(Nom().Dopusk));
    return text;
}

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
        // A new contour is another command: a regeneration under way ends.
        EndRegeneration(w_.command_);
        std::string number;
        if (!MapDialogs().ChoosePod(w_, true, number)) {
            contourNo_.clear();
            return false;
        }
        contourNo_ = Trimmed(number).substr(0, 10);
        if (contourNo_.empty()) return false;
        // "Да" builds it again: the new contour takes the place of any of the number whose
        // lines or ground it takes (GenerateContour); elsewhere it is one more part of it.
        tcontour* existing = nullptr;
        if (doc->FindPodInOtdel(contourNo_, *doc->CurOtdel, existing) &&
            MessageBoxBg(W("Контур с номер ") + OemToAnsiStr(contourNo_) +
                             W(" вече съществува. Желаете ли да го създадете отново?"),
                         mtConfirmation, mbYesNo, 0, mbNo) != mrYes) {
            contourNo_.clear();
            return false;
        }
    }
    Menus();
    const std::string name = FullName(doc->CurOtdel->Number, contourNo_);
    w_.host_.ShowContourTool(name);
    if (w_.command_ != 66) {
        w_.prevCommand_ = w_.command_;
        w_.command_ = 66;
        w_.host_.CommandChanged(66);
    }
    PickPrompt();
    w_.host_.SetCursorShape(1);
    return true;
}

void tmapedit::Regenerate(tafile& doc, tcontour& contour) {
    // What another contour under way picked goes, with what it cut.
    EndRegeneration(w_.command_);
    if (!picked_.empty()) GiveUp();
    rebuilt_ = &contour;
    rebuiltDoc_ = &doc;
    contourNo_ = contour.Name;
    if (contour.Owner) doc.CurOtdel = contour.Owner;
    if (!BeginContour(true)) {
        rebuilt_ = nullptr;
        rebuiltDoc_ = nullptr;
        contourNo_.clear();
    }
}

bool tmapedit::EndRegeneration(uint8_t command) {
    if (!rebuilt_) return false;
    if (busy_) {
        endRebuild_ = true;
        return true;
    }
    const std::string name = FullName(rebuilt_->OtdelNo, rebuilt_->Name);
    GiveUp();
    rebuilt_ = nullptr;
    rebuiltDoc_ = nullptr;
    endRebuild_ = false;
    contourNo_.clear();
    // The picks were drawn inverted over the lines: the picture is made again.
    w_.Redraw();
    std::string text = name + ": регенерацията е прекратена, подотделът е както преди";
    if (command != 0) text = std::string(CommandInfo(command).Status) + " (" + text + ")";
    Prompt(text);
    return true;
}

void tmapedit::EndRegenerationLeft() {
    if (endRebuild_ && !busy_) EndRegeneration(w_.command_);
}

void tmapedit::ContourLeft() {
    if (contourNo_.empty()) return;
    std::string text = ContourName();
    if (!text.empty()) text += ": ";
    text += "контурът не е завършен";
    if (!picked_.empty()) text += " (посочени линии " + std::to_string(picked_.size()) + ")";
    Prompt(text + "; „Добавяне“ го продължава");
}

void tmapedit::AddContourLine(float x, float y) {
    tafile* doc = Doc();
    if (!doc) return;
    // A click is a new step: an earlier command's abort must not cancel its label capture.
    w_.aborted_ = false;
    if (contourNo_.empty() && !BeginContour(false)) return;
    if (picked_.size() >= 1000) {
        Say("Линиите са много");
        PickPrompt("посочени са 1000 линии");
        return;
    }
    float fx = x, fy = y, distance = 1e30f;
    int32_t segment = 0;
    tline* line = nullptr;
    if (!doc->NearestLine(*w_.canvas_, fx, fy, segment, distance, line, x, y) || !line) {
        PickPrompt("няма видима линия при точката");
        return;
    }
    if (doc->FoundCadFile) {
        PickPrompt("линията е от кадастрална карта");
        return;
    }
    if (line->Type == 1) {
        Say("Посочете по точно");
        PickPrompt("линия от тип 1 не е граница");
        return;
    }
    if (!picked_.empty() && picked_.back().line == line) {
        PickPrompt("линията вече е посочена");
        return;
    }
    Checkpoint();
    w_.DrawXor(line);
    picked_.push_back({line, true, {fx, fy}});
    Menus();
    int32_t chained = 0;
    // The contour tools wait while the number's place is asked: they would drop the picks
    // the generation works on.
    busy_ = true;
    const tbuilt built = GenerateContour(chained, false);
    busy_ = false;
    if (built == tbuilt::Built) {
        EndContour();
    } else if (built == tbuilt::Cancelled) {
        PickPrompt(GiveUp());
    } else if (built == tbuilt::Refused) {
        // The pick that closed the ring goes, with what it cut.
        if (!TakeBack(pickSteps_.size() - 1)) DropPick();
        PickPrompt(refusal_);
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
        PickPrompt();
    } else {
        BeepDefault();
        if (!TakeBack(pickSteps_.size() - 1)) DropPick();
        Menus();
        PickPrompt("линията не продължава от края на веригата (допуск " + ToleranceText() + ")");
    }
    EndRegenerationLeft();
}

void tmapedit::DropPick() {
    w_.DrawElem(picked_.back().line);
    picked_.pop_back();
}

void tmapedit::SplitPickedLine(size_t k, int32_t segment, tsinglepoint at) {
    tline* line = picked_[k].line;
    if (!Journal().Split(*line, segment, at.x, at.y)) return;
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
    tlinejournal& journal = Journal();
    switch (which) {
    case 1:
        journal.Prepend(*a, f1.x, f1.y);
        break;
    case 2:
        journal.Append(*a, f2.x, f2.y);
        break;
    case 3:
        journal.Prepend(*b, f3.x, f3.y);
        break;
    default:
        journal.Append(*b, f4.x, f4.y);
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

std::vector<tcontour*> tmapedit::Leaving() const {
    std::vector<tcontour*> leaving;
    if (rebuilt_ && rebuiltDoc_ == Doc() && Doc()->Holds(rebuilt_)) leaving.push_back(rebuilt_);
    return leaving;
}

bool tmapedit::OwnPart(const tcontour& contour) const {
    const tafile* doc = Doc();
    return doc && doc->CurOtdel && contour.Owner == doc->CurOtdel && Trimmed(contour.Name) == contourNo_;
}

tcontour* tmapedit::SamePod(const std::vector<tcontour*>& leaving) const {
    std::set<const tline*> lines;
    for (const tpick& p : picked_)
        lines.insert(p.line);
    for (const tlistnode* n = picked_.front().line->Contours; n; n = n->Next) {
        tcontour* other = n->Element;
        if (!other || !other->Owner || std::find(leaving.begin(), leaving.end(), other) != leaving.end()) continue;
        std::set<const tline*> its;
        for (const tlineref* r = other->Lines; r; r = r->Next)
            its.insert(r->Line);
        if (its == lines) return other;
    }
    return nullptr;
}

tpodcover tmapedit::PickedCover(std::vector<tcontour*>& leaving) {
    tafile* doc = Doc();
    // The ring as a contour its lines do not list: nothing of the map changes.
    tcontour ring;
    ring.Name = contourNo_;
    ring.OtdelNo = doc->CurOtdel->Number;
    tlineref** link = &ring.Lines;
    for (const tpick& p : picked_) {
        NewContourLineRef(*link);
        (*link)->Line = p.line;
        (*link)->Forward = p.forward ? 1 : 0;
        link = &(*link)->Next;
    }
    tpodcover cover = PodCover(*doc, ring, Nom().MinCrossArea, leaving);
    while (cover.Covered && OwnPart(*cover.Covered)) {
        leaving.push_back(cover.Covered);
        cover = PodCover(*doc, ring, Nom().MinCrossArea, leaving);
    }
    return cover;
}

bool tmapedit::RefuseCover(const tpodcover& cover) {
    if (!cover.Covered) return false;
    const std::string name = FullName(cover.Covered->OtdelNo, cover.Covered->Name);
    DrawPicked(Nom().RedColor);
    BeepDefault();
    char area[32];
    std::snprintf(area, sizeof area, "%.0f", cover.CoveredArea);
    // The rebuild is the contour tool bar's button; the menu item of that name generates
    // from picked lines.
    Say("Контурът покрива " + std::string(area) + " кв.м от подотдел " + name +
        " и не е създаден: тази площ би се броила два пъти. Постройте първо " + name +
        " наново без нея (бутон „Регенерация“ на лентата „Контур“, после посочете " + name +
        "), след това създайте контура.");
    refusal_ = "контурът покрива част от подотдел " + name;
    return true;
}

tmapedit::tbuilt tmapedit::GenerateContour(int32_t& chained, bool connectAll) {
    tafile* doc = Doc();
    chained = 0;
    if (picked_.empty() || !doc || !doc->CurOtdel) return tbuilt::Open;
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
    if (!closed || !ChainClosed(chained)) {
        DrawPicked(Nom().RedColor);
        if (picked_.size() > 1 && chained < PickedCount()) BeepDefault();
        return tbuilt::Open;
    }
    // The lines of a sub-compartment there already would count its area twice; a contour of
    // the number being built again gives way to the new one.
    std::vector<tcontour*> leaving = Leaving();
    while (tcontour* same = SamePod(leaving)) {
        if (OwnPart(*same)) {
            leaving.push_back(same);
            continue;
        }
        const std::string name = FullName(same->OtdelNo, same->Name);
        DrawPicked(Nom().RedColor);
        BeepDefault();
        Say("Контурът има същите линии като подотдел " + name +
            " и не е създаден. Разделящата линия трябва да стига до границата.");
        refusal_ = "линиите са тези на подотдел " + name;
        return tbuilt::Refused;
    }
    // Nor may it lie over ground another sub-compartment covers; an island is cut out of the
    // one around it.
    if (RefuseCover(PickedCover(leaving))) return tbuilt::Refused;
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
    float lx = 0, ly = 0;
    if (!PlaceLabel(label, bounds, lx, ly)) {
        DrawPicked(Nom().RedColor);
        return tbuilt::Cancelled;
    }
    // The map may have changed while the number's place was asked.
    leaving = Leaving();
    while (tcontour* same = SamePod(leaving)) {
        // Another sub-compartment of the same lines is refused by its ground below.
        if (!OwnPart(*same)) break;
        leaving.push_back(same);
    }
    const tpodcover cover = PickedCover(leaving);
    if (RefuseCover(cover)) return tbuilt::Refused;
    tcontour* contour = MakeContour(leaving, cover, lx, ly);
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
    return tbuilt::Built;
}

tcontour* tmapedit::MakeContour(std::vector<tcontour*>& leaving, const tpodcover& cover, float lx, float ly) {
    tafile* doc = Doc();
    // The contours it takes the place of go; undone, they come back instead of it.
    std::unique_ptr<tundopodrebuild> undo;
    if (!leaving.empty()) undo = std::make_unique<tundopodrebuild>(doc);
    for (tcontour* old : leaving) {
        Erase(old);
        doc->RemoveElement(old);
        undo->Add(new tundodelete(doc, old));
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
    if (undo) undo->Add(new tundocontouradd(doc, contour));
    if (cover.Enclosing || !cover.Inside.empty() || undo) {
        auto cutOut = [](tcontour& inner, const tcontour& outer) {
            inner.CutLink = std::make_unique<tpodlink>();
            inner.CutLink->OtdelNo = outer.OtdelNo;
            inner.CutLink->PodName = outer.Name;
        };
        if (cover.Enclosing) cutOut(*contour, *cover.Enclosing);
        for (tcontour* inner : cover.Inside) {
            if (undo) undo->Add(new tundocutlink(doc, inner));
            cutOut(*inner, *contour);
        }
        // The sub-compartment around an island loses its area; the islands of those that
        // went are the new one's.
        doc->RebuildInnerPods();
        doc->CalcAreas(false);
    }
    if (undo) {
        rebuildUndo_ = std::move(undo);
        w_.highOtdel_ = nullptr;
        w_.Redraw();
    }
    return contour;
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
    Journal().Join(*a, *b, [&] { JoinLinesKeeping(*a, *b, pairing, *doc); });
    if (pairing == 1) picked_[n - 2].forward = !picked_[n - 2].forward;
    picked_.pop_back();
}

void tmapedit::EndContour() {
    picked_.clear();
    pickSteps_.clear();
    // The cuts and joins made for it stay; none of them is undoable, but the contours it took
    // the place of come back by undo.
    if (journal_) journal_->Forget();
    contourNo_.clear();
    rebuilt_ = nullptr;
    rebuiltDoc_ = nullptr;
    endRebuild_ = false;
    if (tafile* doc = Doc()) {
        doc->Undo->Clear();
        if (rebuildUndo_) doc->Undo->Add(rebuildUndo_.release());
        if (doc->CurPod) Prompt(FullName(doc->CurPod->OtdelNo, doc->CurPod->Name));
    }
    rebuildUndo_.reset();
    Menus();
}

void tmapedit::GenerateContourCmd() {
    if (busy_ || !Doc()) return;
    busy_ = true;
    Checkpoint();
    int32_t chained = 0;
    const tbuilt built = GenerateContour(chained, false);
    busy_ = false;
    if (built == tbuilt::Built) {
        EndContour();
        return;
    }
    BeepDefault();
    if (built == tbuilt::Cancelled) {
        PickPrompt(GiveUp());
    } else {
        // What the generation cut to close the ring goes again; the picks stay.
        TakeBack(pickSteps_.size() - 1);
        PickPrompt(built == tbuilt::Refused ? refusal_ : "посочените линии не образуват затворен контур");
    }
    EndRegenerationLeft();
}

void tmapedit::DropLastPickedLine() {
    if (busy_ || picked_.empty()) return;
    w_.waiting_ = false;
    // The last pick goes with what it cut and joined; without its record only the line.
    if (pickSteps_.empty() || !TakeBack(pickSteps_.size() - 1)) DropPick();
    if (picked_.empty()) Menus();
    PickPrompt();
}

void tmapedit::DropAllPickedLines() {
    if (busy_) return;
    if (!pickSteps_.empty()) TakeBack(0);
    while (!picked_.empty())
        DropPick();
    pickSteps_.clear();
    Menus();
    if (!contourNo_.empty()) PickPrompt();
}

} // namespace qm
