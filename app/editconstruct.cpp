// The map window's editing operations: the line constructions (double, perpendicular, comb, join, split, node).
#include "app/editops.h"

#include "app/editopshelpers.h"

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

using namespace editopshelpers;

// --- Line constructions ---------------------------------------------------------------------

void tmapedit::DoubleLine(tline* line, bool throughPoint) {
    // The command runs in three steps: fix the distance, find which side of the line was clicked,
    // then let MakeParallel lay the second line. With throughPoint one click gives both distance
    // and side; otherwise the distance is typed and a click gives the side. A cancelled click or
    // dialog leaves ok false, and the line is just redrawn.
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
            // A click exactly on the line has no distance to offer, so the question is repeated.
            // The measured distance is kept in EditState, where the typed variant finds it as its
            // starting value.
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
                // The click serves to tell the side here, so one within 0.01 of the line is
                // refused and asked for again.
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
        // The sign of the cross product tells on which side of p1-p2 the click lies. With p1
        // (0,0), p2 (10,0) and a click at (5,3) it is 10*3 - 0*5 = 30, side 1; a click at (5,-3)
        // gives -30, side -1. Widening to double before subtracting keeps digits that float
        // products would lose.
        const double cross = (double(p2.x) - p1.x) * (double(py) - p1.y) - (double(p2.y) - p1.y) * (double(px) - p1.x);
        const int8_t oldSide = line->Side;
        // Side is borrowed to tell MakeParallel where to lay the line and is put back right after,
        // so the original line keeps its own setting. A click in the exact prolongation of the
        // segment gives zero and counts as side 1.
        line->Side = int8_t(cross >= 0 ? 1 : -1);
        tline* parallel = nullptr;
        line->MakeParallel(parallel, EditState().DoubleDistance);
        line->Side = oldSide;
        // MakeParallel may leave the pointer null; then nothing is inserted and the document isn't
        // marked as changed.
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
    // The lambda serves one picked line per call: returning true asks for the next line, returning
    // false ends the command.
    EachPickedLine([&](tline& picked, int32_t s, tsinglepoint foot) {
        tline* line = &picked;
        w_.DrawXor(line);
        Cross(foot.x, foot.y, Nom().RedColor);
        int32_t v = s;
        tsinglepoint p1{}, p2{};
        line->SegmentAt(v, p1, p2);
        double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
        const double len = std::hypot(dx, dy);
        // The direction is brought to length 1 so that the projections below come out directly as
        // distances; a segment of no length is left undivided.
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        if (perpendicular) {
            // A quarter turn maps (dx, dy) to (-dy, dx), so (1, 0) becomes (0, 1). The old dx is
            // kept in t because it is overwritten before dy needs it. Without the turn the new
            // line runs parallel to the picked segment.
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
                // The signed length l is the pointer's offset from S projected on the unit
                // direction. With S at (0,0), direction (0.6, 0.8) and the pointer at (10,0), l is
                // 6 and the line ends at (3.6, 4.8). A pointer behind S gives a negative l, and
                // the line runs the other way.
                const double l = (x - sx) * dx + (y - sy) * dy;
                const double tx = sx + l * dx, ty = sy + l * dy;
                w_.canvas_->Line(sx, sy, tx, ty);
                char text[32];
                std::snprintf(text, sizeof text, "%10.2f", std::hypot(tx - sx, ty - sy));
                Prompt(std::string("Разстояние ") + text);
            };
            ok = w_.GetPoint(ex, ey, 3);
            // The rubber is cleared whether or not the capture succeeded, so that the next capture
            // doesn't draw this line's preview.
            rubber_ = nullptr;
        }
        // The highlight is taken off before the result is tested, so a cancelled capture leaves no
        // inverted line on the screen.
        w_.DrawXor(line);
        if (!ok) return false;
        // The same projection as in the rubber, now for the final point, so the line stored is the
        // one that was previewed.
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
    // The dialog edits the shared comb parameters in place, so the values stay for the next use,
    // and one confirmation serves all lines picked afterwards.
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
        // A click almost on the segment's line tells no side, so the line is passed over and the
        // next pick follows. The limit is on the cross product, not on the distance: for a segment
        // 10 long, 0.01 means 0.001 away from it.
        if (std::fabs(cross) <= 0.01) return true;
        const float side = cross > 0 ? 1.0f : -1.0f;
        const tcombparams& c = EditState().Comb;
        // The lengths entered are turned into map units by a thousandth of the scale: at scale
        // 5000 the factor is 5, and a height of 2 becomes 10. Heights also take the sign of the
        // clicked side, so on the negative side that is -10; D1 and D2 stay unsigned by it, and A1
        // and A2 are passed on unscaled.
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
            // The group is used here to find what was made: members that are a tundoitem carry an
            // element to draw, others are skipped.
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
    // The joining itself needs second alive to the end, so the disposal is kept apart from it. The
    // document forgets the element before it is destroyed, and callers must not touch second
    // afterwards.
    JoinLinesKeeping(first, second, pairing, doc);
    doc.ForgetElement(&second);
    tline* gone = &second;
    DisposeLine(gone);
}

void JoinLinesKeeping(tline& first, tline& second, int pairing, tafile& doc) {
    // The reversals bring every pairing to one case, where the end of first meets the start of
    // second. Pairing 1 is start to start, 2 is start of first to end of second, 4 is end to end;
    // any other value needs no turning.
    if (pairing == 1) first.Reverse();
    if (pairing == 2) {
        first.Reverse();
        second.Reverse();
    }
    if (pairing == 4) second.Reverse();
    doc.UnlinkLine(&second);
    tpointregistry& points = *doc.Points;
    // A line is a run of consecutive point numbers, First to Last. The vertices of the two lines
    // lie in separate runs, so all are copied into one new run; nothing else may add points to the
    // registry until the copying is over.
    tsinglepoint last = points.GetPoint(first.First);
    const int32_t newFirst = points.AddPoint(last.x, last.y);
    int32_t newLast = newFirst;
    auto lay = [&](int32_t n) {
        const tsinglepoint p = points.GetPoint(n);
        // A vertex equal to the one before is dropped, so a shared end appears once: (0,0) (5,0)
        // joined with (5,0) (9,0) gives three points. The comparison is exact; ends that lie
        // slightly apart both stay and are linked by a short segment.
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
    // Bounds and contours come last, when first already has its new range. AbsorbInContours still
    // reads second, which is why second is unlinked above but not destroyed.
    first.CalcBounds();
    first.AbsorbInContours(second);
}

void tmapedit::JoinLinesCommand() {
    tafile* doc = Doc();
    if (!doc) return;
    EachPickedPair([&](tline& first, tline& second, int32_t, int32_t) {
        tline *a = &first, *b = &second;
        double distance = 0;
        int pairing = 0;
        a->ClosestEnds(*b, distance, pairing);
        // Lines free of contours may be joined across a gap. Lines built into contours may be
        // joined when their ends coincide exactly and both belong to the same contours, so no
        // contour gets a line it didn't have. The same line picked twice is refused.
        const bool may = a != b && ((!a->Contours && !b->Contours) || (distance == 0 && a->SameContours(*b)));
        // Ends closer than 0.01 are joined without a question. For a pair that may not be joined
        // the question isn't reached.
        if (may && (distance < 0.01 || Yes("Наистина ли искате да ги обединя ?"))) {
            Erase(a);
            Erase(b);
            JoinLines(*a, *b, pairing, *doc);
            // The join has no undo record of its own, and earlier records may refer to b, which no
            // longer exists, or to the former range of a; the whole history goes.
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
        // The search goes over the open files, and found names the one that holds the line. Undo
        // history and the changed mark below therefore belong to found, not to the active
        // document.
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
        // After a successful cut the line keeps one part and the other is reached through Next, so
        // both are drawn. As with joining, the history is cleared instead of recording the cut.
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
            // Ends that already touch within the tolerance form a node, so there is nothing to
            // cut.
            if (a->EndsTouch(*b, tolerance)) return;
            // The first line is lengthened before the second is tried, and the crossing is
            // computed again after each attempt, because at, sa and sb must describe the lines as
            // they are now.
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
        // The cut is made at the crossing point itself; with splitBoth false the second line stays
        // whole and just gets redrawn.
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
    // The record is made while the line still has its old direction, and the line is erased before
    // its look changes.
    doc->Undo->Add(new tundolinereverse(doc, line));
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
        // The line is taken out while it still has the old type and put in again under the new
        // one, after the undo record has seen the old state. A line that already has the current
        // type is merely redrawn, with no record and no changed mark.
        doc->UnlinkLine(line);
        doc->InsertLine(line, uint8_t(Nom().CurLineType));
        doc->Saved = 0;
    }
    w_.DrawElem(line);
    w_.drag_ = false;
}

} // namespace qm
