// The automatic trace of a contour ("Авто"): from a point inside, along the lines around
// it, cutting them where others cross or end on them, until the ring closes. What the trace
// cut is taken back when it builds no contour.
#include "app/commands.h"
#include "app/editops.h"
#include "app/editopshelpers.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/angles.h"
#include "core/messagedialogs.h"
#include "core/undo.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/forest/linejournal.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/wholemap/docops.h"

#include <set>

namespace qm {

using namespace editopshelpers;

namespace {

// The line types the trace follows.
bool Traced(uint8_t type) {
    static const std::set<int> excluded = {1,  15, 17, 25, 26, 27, 28, 29, 41, 42,
                                           43, 44, 45, 46, 50, 51, 52, 53, 54, 91};
    return !excluded.count(type) && Nom().LineTypes[type].Kind != 12;
}

} // namespace

// While busy_ is set the other contour commands return at once, and a regeneration asked to end is
// only noted in endRebuild_; EndRegenerationLeft carries that out once the trace is over.
void tmapedit::AutoContour() {
    if (busy_ || !Doc()) return;
    busy_ = true;
    w_.cancelled_ = false;
    w_.aborted_ = false;
    // An empty refusal_ after the trace means no reason was given, as with Esc, and the text of
    // GiveUp is shown instead.
    refusal_.clear();
    const tbuilt built = TraceContour();
    busy_ = false;
    if (built == tbuilt::Built) {
        EndContour();
        return;
    }
    BeepDefault();
    // Nothing is returned only before the trace drops the old picks or cuts a line, so those picks
    // stay usable.
    if (built != tbuilt::Nothing) {
        // Whatever the trace cut goes again.
        const std::string given = GiveUp();
        PickPrompt(refusal_.empty() ? given : refusal_);
    }
    EndRegenerationLeft();
}

// Walks the ring line by line: cuts the current line at its junctions, picks the next line by
// angle at the end reached, and leaves the check of closure and the building to GenerateContour.
tmapedit::tbuilt tmapedit::TraceContour() {
    tafile* doc = Doc();
    if (!doc || (contourNo_.empty() && !BeginContour(false))) return tbuilt::Nothing;
    Prompt(ContourName() + ": посочете точка в контура");
    // The point inside is taken as clicked; the tool bar shows the method this leaves.
    Shell().PointMethod = pcCursor;
    Menus();
    float cx = w_.curX_, cy = w_.curY_;
    const bool got = w_.GetPoint(cx, cy, 4);
    Prompt(CommandInfo(w_.command_).Status);
    if (!got) {
        PickPrompt();
        return tbuilt::Nothing;
    }
    // The lines picked before go, with what they cut.
    GiveUp();
    // GiveUp has emptied the steps, so this is step 0, with no picks and no cuts; a later GiveUp
    // rolls back to it.
    Checkpoint();
    float fx = 0, fy = 0;
    int32_t segment = 0;
    tline* first = nullptr;
    const float d = NearestAnyLine(*doc, cx, cy, fx, fy, segment, first);
    if (!first) {
        refusal_ = "няма линия около точката";
        return tbuilt::Open;
    }
    if (d == 0) {
        refusal_ = "точката е върху линия";
        return tbuilt::Open;
    }
    picked_.push_back({first, true, {fx, fy}});
    const float t = Nom().Dopusk;
    const bool closedAlone = Manhattan(first->FirstPoint(), first->LastPoint()) <= t;
    int32_t v = segment;
    tsinglepoint s1{}, s2{};
    first->SegmentAt(v, s1, s2);
    // Cross product of the vectors from the click to the segment's ends; its sign tells the side
    // of the click. With the click at (0,0), s1 (1,-1) and s2 (1,1) it is 1*1 - 1*(-1) = 2, so
    // turnRight is false. Zero means the click is in line with the segment and has no side.
    const double side = (double(s1.x) - cx) * (double(s2.y) - cy) - (double(s2.x) - cx) * (double(s1.y) - cy);
    if (side == 0) {
        refusal_ = "точката е върху линия";
        return tbuilt::Open;
    }
    const bool turnRight = side < 0;

    // Next is read after the visit, so the second half of a line just cut, which follows it in the
    // chain, is visited too.
    auto lines = [&](auto&& visit) {
        for (int type = 0; type < 256; ++type) {
            if (!Traced(uint8_t(type))) continue;
            for (tline* l = doc->LineChains[size_t(type)].Head; l; l = l->Next)
                visit(l);
        }
    };

    while (!closedAlone) {
        w_.host_.PumpDuringDrawing();
        if (w_.aborted_ || w_.closing_) return tbuilt::Cancelled;
        tpick& current = picked_.back();
        w_.DrawElementColor(current.line, DimColour);
        // Cutting the current line where others cross or end on it; it keeps the half
        // that holds its pick point.
        lines([&](tline* other) {
            // Read anew for each line, because an earlier cut may have moved the pick to the
            // second half.
            tline* cur = picked_.back().line;
            if (other == cur) return;
            tsinglepoint at{};
            int32_t sc = 0, so = 0;
            // Both lines are cut at the same point, since the search below accepts only ends
            // exactly equal to the end of the chain.
            if (cur->Intersect(*other, at, sc, so)) {
                Journal().Split(*other, so, at.x, at.y);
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
        // Finds the nearest vertex back along the line that differs from e; a repeated end vertex
        // would give no direction. For (0,0), (5,0), (5,0) walked forward, a is (0,0).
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
            // A line with both ends at e can be left either way, so each direction is tried.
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
                // The same extreme is taken at every junction, which keeps the walk around the
                // clicked side: of angles 1.0 and 2.5, turnRight takes 1.0, otherwise 2.5. On a
                // tie the first found stays.
                if (!best || (turnRight ? angle < bestAngle : angle > bestAngle)) {
                    best = other;
                    bestForward = fromFirst;
                    bestAngle = angle;
                }
            }
        });
        // Coming back to the first line ends the walk without picking it twice; a dead end stops
        // here too.
        if (!best || best == picked_.front().line || best == cur.line) break;
        // The pick point is the end where the line is entered, so later cuts keep the half
        // touching the chain. A line (0,0)-(10,0) entered at (10,0) and cut at (4,0) keeps its
        // second half, at distance 0 against 6.
        picked_.push_back({best, bestForward, e});
    }
    int32_t chained = 0;
    // With true every neighbouring pair is connected, not just the last, as the whole chain is
    // new.
    const tbuilt built = GenerateContour(chained, true);
    if (built == tbuilt::Open) refusal_ = "обходът от точката не затвори контур";
    return built;
}

} // namespace qm
