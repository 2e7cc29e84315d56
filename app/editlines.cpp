// The map window's editing operations: picking and re-laying lines, new lines, lengthening, vertices.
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

// --- Re-laying and picking --------------------------------------------------------------

void tmapedit::RelayLine(tline& line, bool reversed) {
    // The vertices are copied to a fresh run of point numbers and the line is pointed at it. Lying
    // last in the registry, the line can then grow by setting Last to each newly added point,
    // which ExtendLine relies on. Copying backwards makes the former first vertex the last, so
    // growth can start from that end.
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
        // Every attempt starts with no line and a distance larger than any on the map, so a former
        // miss has no influence. Clicks that find nothing, or hit a CAD file, are simply repeated;
        // false means the capture was cancelled or there is no document, and the outputs then mean
        // nothing.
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
    // The loop ends when picking is cancelled, when the callback returns false, or when a capture
    // inside the callback aborted or the window is closing. The last two are tested here so that
    // callbacks may return true without checking them.
    while (PickLine("Посочете линия", line, segment, foot.x, foot.y))
        if (!pass(*line, segment, foot) || w_.aborted_ || w_.closing_) break;
}

std::function<void(float, float)> tmapedit::VertexRubber(tsinglepoint first, tsinglepoint second) {
    // The points are captured by value, as the rubber outlives this call and the caller's vertices
    // may be temporaries.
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
    // The callback can't stop this loop; cancelling either of the two picks does. Nothing prevents
    // picking the same line twice, so callbacks must be ready for a and b being one object.
    while (PickTwoLines(a, b, p1, p2, s1, s2, "Посочете втората линия"))
        pass(*a, *b, s1, s2);
}

bool tmapedit::PickTwoLines(tline*& first, tline*& second, tsinglepoint& pick1, tsinglepoint& pick2, int32_t& seg1,
                            int32_t& seg2, std::string_view secondPrompt) {
    if (!PickLine("Посочете линия", first, seg1, pick1.x, pick1.y)) return false;
    // The first line stays inverted while the second is being picked. It is inverted back before
    // returning, also after a cancelled second pick.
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
        PointPrompt("Въведете точка");
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) break;
        // Until it is inserted the line belongs to this method. It starts with type 0 and a single
        // point, First equal to Last, and gets its real type on completion.
        auto* line = new tline(doc->Points.get(), 0);
        doc->FoundLine = line;
        line->First = line->Last = doc->Points->AddPoint(x, y);
        w_.closeLine_ = false;
        // While this is set, a repaint of the window can show the unfinished line through
        // DrawLineInProgress.
        inProgress_ = line;
        while (true) {
            float nx = x, ny = y;
            PointPrompt("Въведете следваща точка, десен бутон завършва линията");
            const bool got = w_.GetPoint(nx, ny, 1);
            if (!got || (w_.closeLine_ && line->PointCount() >= 3)) break;
            // A click within two pixels of the last vertex (in x and in y) is the same spot:
            // clicking the last point again, or a double click, before the right click that
            // ends the line adds nothing.
            const tsinglepoint last = line->LastPoint();
            const float dx = std::fabs(nx - last.x), dy = std::fabs(ny - last.y);
            // ScaleX converts map units to pixels, so at 0.5 pixels per unit two pixels are 4
            // units. The absolute value allows a mirrored axis, and the lower limit avoids
            // dividing by zero.
            const float twoPixels = float(2 / std::max(1e-9, std::fabs(double(w_.canvas_->ScaleX))));
            if (dx + dy <= 0.01f || std::max(dx, dy) <= twoPixels) continue;
            line->Last = doc->Points->AddPoint(nx, ny);
            // First + 1 < Last means at least three vertices, the least that can be closed.
            SetCloseEnabled(line->First + 1 < line->Last);
            line->CalcBounds();
            w_.canvas_->ColorLine(0, last.x, last.y, nx, ny);
            w_.host_.Refresh();
            x = nx;
            y = ny;
        }
        // Cleared before the line is finished or deleted, so that no repaint follows a pointer to
        // a destroyed line.
        inProgress_ = nullptr;
        SetCloseEnabled(false);
        if (w_.closeLine_ && line->PointCount() >= 3) {
            // Closing adds a copy of the first vertex at the end: a triangle of three clicks gets
            // four points, and the closing one has a number of its own.
            const tsinglepoint p = line->FirstPoint();
            line->Last = doc->Points->AddPoint(p.x, p.y);
        }
        // The request is remembered before the flag is reset, because it also interrupts the
        // capture and must not be taken below for an abandoned command.
        const bool closed = w_.closeLine_;
        w_.closeLine_ = false;
        // A single click makes no line. The document's pointer to it is dropped before the object
        // is deleted.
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

void tmapedit::DrawLineInProgress(trealcanvas& canvas) {
    if (!inProgress_) return;
    // Each position is joined to the one before, starting from the first vertex, in the same
    // colour DrawNewLines uses for its segments.
    tsinglepoint last = inProgress_->FirstPoint();
    inProgress_->Registry->ForEachPosition(inProgress_->First + 1, inProgress_->Last, [&](tsinglepoint p) {
        canvas.ColorLine(0, last.x, last.y, p.x, p.y);
        last = p;
    });
}

void tmapedit::CloselineClick() {
    // Both flags are needed: cancelled_ ends the capture that is waiting for a point, and
    // closeLine_ tells the drawing loop that this end means closing the line, not giving up.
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
        // Lines built into a contour are refused, since lengthening one would change the contour's
        // outline.
        if (line->Contours) {
            Say("Линията е част от контур");
            w_.DrawElem(line);
            continue;
        }
        // The record must see the points before they are re-laid. It belongs to this method until
        // it goes to the undo list at the bottom, so each way out before that has to delete it.
        auto* record = new tundolinepoints(doc, line);
        const double oldLength = line->Length();
        // The nearer end; ties go to the last.
        const tsinglepoint f = line->FirstPoint(), l = line->LastPoint();
        const double df = (x - f.x) * (x - f.x) + (y - f.y) * (y - f.y);
        const double dl = (x - l.x) * (x - l.x) + (y - l.y) * (y - l.y);
        const bool reversed = df < dl;
        const tsinglepoint end = reversed ? f : l;
        // The neighbour gives the direction of the end segment. Vertices lying on the end itself
        // are passed over, as they give no direction.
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
        // The direction points from the end back into the line, so lengthening outwards gives
        // negative projections further down.
        double dx = neighbour.x - end.x, dy = neighbour.y - end.y;
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        bool done = false;
        if (mode == 0) {
            PointPrompt("Посочете точка");
            SetCloseEnabled(line->PointCount() >= 3);
            w_.closeLine_ = false;
            float px = end.x, py = end.y;
            const bool got = w_.GetPoint(px, py, 1);
            // A close request also makes the capture fail, so it is tested next to got. A plain
            // cancel leaves the line untouched and done false.
            if (got || w_.closeLine_) {
                Erase(line);
                // After this the chosen end is the last vertex and the points lie last in the
                // registry, so each added point continues the line.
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
        // The line was laid backwards to grow from its first end, so it is turned round to its
        // original direction. The added length now lies before the old start, and moving
        // PatternStart back by it keeps the pattern where it was: growth from 40 to 55 subtracts
        // 15.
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
        // The rubber runs to both ends of the picked segment. At the last vertex there is no next
        // one, so the same vertex is given twice and drawn once.
        rubber_ = VertexRubber(line.Vertex(s), line.Vertex(s < line.Last ? s + 1 : s));
        float x = foot.x, y = foot.y;
        const bool got = w_.GetPoint(x, y, 3);
        rubber_ = nullptr;
        w_.DrawXor(&line);
        if (got) {
            Erase(&line);
            // The record takes the old range of point numbers, so it has to be made before Apply
            // gives the line its new one.
            doc->Undo->Add(new tundolinerange(doc, &line, line.First, line.Last));
            trelay relay(*doc->Points);
            for (int32_t n = line.First; n <= line.Last; ++n) {
                relay.Copy(n);
                // The new vertex goes right after vertex s: for A B C picked on the segment from
                // B, the result is A, B, new, C.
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
    // The end vertices are never removed, so a line of two points stays as it is. It has been
    // erased by then, so it is drawn again in either case.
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
        // For a line over points 5 to 9, vertex 7 has neighbours 6 and 8, while vertex 5 gets 6
        // twice, which VertexRubber draws as one segment.
        rubber_ = VertexRubber(line.Vertex(before), line.Vertex(after));
        float x = old.x, y = old.y;
        const bool got = w_.GetPoint(x, y, 3);
        rubber_ = nullptr;
        if (got) {
            // Every line sharing the point is erased and drawn again.
            Erase(&line);
            // The point is moved in place and keeps its number, unlike in InsertVertex and
            // DeleteVertex, which lay a new run. Other lines using that number therefore move too,
            // which is why the whole window is redrawn.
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

} // namespace qm
