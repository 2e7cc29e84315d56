#include "mapio/wholemap/docops.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/mdichild.h"
#include "map/nomenclature/nomenclature.h"
#include "map/stringgrid.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

template <class T> int32_t ChainLength(const T* head) {
    int32_t n = 0;
    for (; head; head = head->Next)
        ++n;
    return n;
}

template <class F> void ForEachLine(const tafile& doc, F&& f) {
    for (const auto& chain : doc.LineChains)
        for (tline* line = chain.Head; line;) {
            tline* next = line->Next; // f may unlink the line
            f(*line);
            line = next;
        }
}

// The same until f returns false; false then.
template <class F> bool ForEachLineUntil(const tafile& doc, F&& f) {
    for (const auto& chain : doc.LineChains)
        for (tline* line = chain.Head; line;) {
            tline* next = line->Next; // f may unlink the line
            if (!f(*line)) return false;
            line = next;
        }
    return true;
}

void Step(tfeedback* progress) {
    if (progress) progress->StepBy(1);
}

// The side flags of a line's contours: B when ContourSideOfLine holds, A otherwise.
struct tsides {
    bool a = false, b = false;
    void Add(const tline& line, const tcontour& c) { (ContourSideOfLine(line, c) ? b : a) = true; }
};

bool StarNumber(const tcontour& c) {
    return !c.OtdelNo.empty() && c.OtdelNo.front() == '*';
}

// Cut out of a sub-compartment of its own compartment.
bool CutFromOwnOtdel(const tcontour& c) {
    return c.CutLink && c.CutLink->OtdelNo == c.OtdelNo;
}

std::vector<const tcontour*> ContoursOf(const tline& line) {
    std::vector<const tcontour*> list;
    for (const tlistnode* node = line.Contours; node; node = node->Next)
        if (node->Element) list.push_back(node->Element);
    return list;
}

// Removes the contour and its back-references, then frees it; false when the document
// does not hold it.
bool DropPod(tafile& doc, tcontour* contour) {
    if (!doc.UnlinkPod(contour, true)) return false;
    doc.DropInnerRefs(contour);
    doc.ForgetElement(contour);
    delete contour;
    return true;
}

// Whether a line cut at the contour's border lies inside it: a vertex or the middle of a
// segment strictly inside. A piece that ends on the border only touches it, and counts as
// entering for tline::EntersContour, which would take the outer pieces with the inner ones.
bool InsidePiece(const tline& line, const tcontour& contour) {
    for (int32_t i = line.First; i <= line.Last; ++i) {
        const tsinglepoint p = line.Vertex(i);
        if (ContourLocatePoint(&contour, p.x, p.y) == 0) return true;
        if (i == line.Last) break;
        const tsinglepoint q = line.Vertex(i + 1);
        if (ContourLocatePoint(&contour, (p.x + q.x) / 2, (p.y + q.y) / 2) == 0) return true;
    }
    return false;
}

} // namespace

int32_t TextCount(const tafile& doc) {
    int32_t n = 0;
    for (const ttext* head : doc.TextChains)
        n += ChainLength(head);
    return n;
}

int32_t SignCount(const tafile& doc) {
    int32_t n = 0;
    for (const tuz* head : doc.UzChains)
        n += ChainLength(head);
    return n;
}

float NearestAnyLine(const tafile& doc, float x, float y, float& footX, float& footY, int32_t& segment, tline*& line) {
    float best = 1e30f;
    line = nullptr;
    segment = -1;
    const auto& types = Nom().LineTypes;
    ForEachLine(doc, [&](tline& candidate) {
        if (candidate.Type == 1) return;
        if (static_cast<size_t>(candidate.Type) < types.size() && types[candidate.Type].Kind == 12) return;
        tsinglepoint foot;
        int32_t seg = -1;
        const float d = candidate.DistanceToPoint({x, y}, best, foot, seg);
        if (d < best) {
            best = d;
            footX = foot.x;
            footY = foot.y;
            segment = seg;
            line = &candidate;
        }
    });
    return best;
}

std::bitset<256>& AlwaysVisibleLineTypes() {
    static std::bitset<256> types = [] {
        std::bitset<256> set;
        for (int t : {14, 15, 18, 26, 28, 30, 33, 38, 41, 52, 62, 71, 93, 100})
            set.set(t);
        return set;
    }();
    return types;
}

bool ContourSideOfLine(const tline& line, const tcontour& contour) {
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next)
        if (ref->Line == &line) return ref->Forward == contour.Orientation;
    return true;
}

bool IsOtdelBorder(const tline& line) {
    const std::vector<const tcontour*> list = ContoursOf(line);
    if (list.empty()) return false;
    if (StarNumber(*list.front())) return true;
    if (list.size() == 1) return !CutFromOwnOtdel(*list.front()) && !list.front()->Linear;
    tsides sides;
    sides.Add(line, *list.front());
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const tcontour& q = *list[i];
        if (CutFromOwnOtdel(q)) return false;
        const bool different = !q.Linear;
        for (size_t j = i + 1; j < list.size(); ++j) {
            const tcontour& s = *list[j];
            if (different && s.OtdelNo != q.OtdelNo) return true;
            if (StarNumber(s)) return true;
            if (s.OtdelNo == q.OtdelNo) sides.Add(line, s);
        }
    }
    return !(sides.a && sides.b);
}

bool IsOuterBorder(const tline& line) {
    const std::vector<const tcontour*> list = ContoursOf(line);
    if (list.empty()) return false;
    if (StarNumber(*list.front())) return true;
    if (list.size() == 1) return !list.front()->CutLink && !list.front()->Linear;
    tsides sides;
    sides.Add(line, *list.front());
    for (const tcontour* c : list) {
        if (StarNumber(*c)) return true;
        sides.Add(line, *c);
    }
    return !(sides.a && sides.b);
}

std::string LevelsCaption(const tafile& doc) {
    return W1251("Четене на ") + MessageName(doc.FileName);
}

std::string VisibilityCaption() {
    return W1251("Определяне на видимостите линии");
}

Status DetermineLevels(tafile& doc, tfeedback* progress) {
    const tclearstop clear(progress);
    const std::string caption = LevelsCaption(doc);
    if (progress) {
        progress->SetCaption(caption);
        progress->Reset(doc.LineCount());
    }
    // The masks go to the lines only once every line has its own: a stopped run leaves the
    // masks of the last complete one.
    std::vector<uint16_t> masks;
    masks.reserve(size_t(doc.LineCount()));
    const bool done = ForEachLineUntil(doc, [&](tline& line) {
        Step(progress);
        if (StopAsked(progress)) return false;
        uint16_t mask = line.UsedByArea() ? 2 : 1;
        if (IsOtdelBorder(line)) mask += 4;
        if (IsOuterBorder(line)) mask += 8;
        masks.push_back(mask);
        return true;
    });
    if (!done) return progress->StoppedStatus(caption);
    size_t i = 0;
    ForEachLine(doc, [&](tline& line) { line.Levels = masks[i++]; });
    return {};
}

Status ApplyLineVisibility(tafile& doc, tfeedback* progress) {
    const tclearstop clear(progress);
    const std::string caption = VisibilityCaption();
    if (progress) {
        progress->SetCaption(caption);
        progress->Reset(doc.LineCount());
    }
    const std::bitset<256>& always = AlwaysVisibleLineTypes();
    // As the levels: all lines or none.
    std::vector<uint8_t> entries;
    entries.reserve(size_t(doc.LineCount()));
    const bool done = ForEachLineUntil(doc, [&](tline& line) {
        Step(progress);
        if (StopAsked(progress)) return false;
        uint8_t entry = 0;
        if (always.test(line.Type))
            entry = 8;
        else if (line.Levels & 8)
            entry = 7;
        else if (line.Levels & 4)
            entry = 6;
        else if (line.Levels & 2)
            entry = 5;
        else if (line.Levels & 1)
            entry = 4;
        entries.push_back(entry);
        return true;
    });
    if (!done) return progress->StoppedStatus(caption);
    const auto& ranges = Engine().DefaultScaleRanges;
    size_t i = 0;
    ForEachLine(doc, [&](tline& line) { line.ScaleRange = ranges[entries[i++]]; });
    return {};
}

namespace {

// Cuts the line where it first crosses the ring line; the part after the cut follows it.
void CutAtRingLine(tline& line, const tline& ring) {
    tsinglepoint at;
    int32_t segment = 0, ringSegment = 0;
    if (line.BoundsIntersect(ring) && line.Intersect(ring, at, segment, ringSegment)) line.SplitAt(segment, at.x, at.y);
}

// Whether the deletion on that side of the contour takes the line once cut; never one of
// the contour's own.
bool SideTakes(const tline& line, const tcontour& contour, bool inside) {
    return !LineInContour(line, contour) && InsidePiece(line, contour) == inside;
}

// Cuts every line that crosses a line of the contour's ring at the crossing. False when
// stopped; every cut made stays, each a whole one.
bool CutAtRing(tafile& doc, const tcontour& contour, tfeedback* progress) {
    // The piece after a cut follows its line in the chain, and the walk takes the next line
    // from before the cut, so a piece is not tested again against this ring line.
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next) {
        const tline& ring = *ref->Line;
        for (auto& chain : doc.LineChains)
            for (tline* line = chain.Head; line;) {
                tline* next = line->Next;
                Step(progress);
                if (StopAsked(progress)) return false;
                if (!LineInContour(*line, contour)) CutAtRingLine(*line, ring);
                if (chain.Tail == line && line->Next) chain.Tail = line->Next;
                line = next;
            }
    }
    return true;
}

// Deletes a line with the contours built on it (never the contour deleted by).
void DeleteLineAndPods(tafile& doc, tline& line, const tcontour& keep) {
    doc.UnlinkLine(&line);
    while (line.Contours) {
        tcontour* c = line.Contours->Element;
        if (c == &keep || !DropPod(doc, c)) line.RemoveContour(c);
    }
    doc.ForgetElement(&line);
    tline* owned = &line;
    DisposeLine(owned);
}

// Deletes the lines, texts and signs on the chosen side of the contour. False when
// stopped; each element goes whole or stays.
bool DeleteOnSide(tafile& doc, const tcontour& contour, bool inside, tfeedback* progress) {
    const bool lines = ForEachLineUntil(doc, [&](tline& line) {
        Step(progress);
        if (StopAsked(progress)) return false;
        if (SideTakes(line, contour, inside)) DeleteLineAndPods(doc, line, contour);
        return true;
    });
    if (!lines) return false;
    for (ttext*& head : doc.TextChains)
        for (ttext* text = head; text;) {
            ttext* next = text->Next;
            Step(progress);
            if (StopAsked(progress)) return false;
            if (ContourContainsPoint(&contour, text->X, text->Y) == inside) {
                doc.RemoveElement(text);
                delete text;
            }
            text = next;
        }
    for (tuz*& head : doc.UzChains) {
        Step(progress);
        if (StopAsked(progress)) return false;
        for (tuz* sign = head; sign;) {
            tuz* next = sign->Next;
            if (ContourContainsPoint(&contour, sign->X, sign->Y) == inside) {
                doc.RemoveElement(sign);
                delete sign;
            }
            sign = next;
        }
    }
    return true;
}

// Removes the compartments left without a sub-compartment contour.
void DropEmptyOtdels(tafile& doc) {
    for (int32_t i = 0; i < doc.Otdels->Count();) {
        totdel* otdel = doc.Otdels->At(i);
        if (otdel->Pods) {
            ++i;
            continue;
        }
        doc.RemoveElement(otdel);
        delete otdel;
        const int32_t count = doc.Otdels->Count();
        // The compartment now at the removed one's place; after the last one, the new last.
        doc.CurOtdel = count < 2 ? nullptr : doc.Otdels->At(std::min(i, count - 1));
    }
}

} // namespace

tdeletecount CountDeleteByContour(const tafile& doc, const tcontour& contour, bool inside) {
    tdeletecount count;
    CountLinesGoing(
        doc, 0, &contour,
        [&](const tline& original, tline& copy) {
            if (LineInContour(original, contour)) return;
            // Each ring line cuts each part once, as the walk of CutAtRing does.
            for (const tlineref* ref = contour.Lines; ref; ref = ref->Next) {
                std::vector<tline*> parts;
                for (tline* part = &copy; part; part = part->Next)
                    parts.push_back(part);
                for (tline* part : parts)
                    CutAtRingLine(*part, *ref->Line);
            }
        },
        [&](const tline& original, const tline& part) {
            return !LineInContour(original, contour) && SideTakes(part, contour, inside);
        },
        count);
    for (const ttext* head : doc.TextChains)
        for (const ttext* text = head; text; text = text->Next)
            count.Texts += ContourContainsPoint(&contour, text->X, text->Y) == inside;
    for (const tuz* head : doc.UzChains)
        for (const tuz* sign = head; sign; sign = sign->Next)
            count.Signs += ContourContainsPoint(&contour, sign->X, sign->Y) == inside;
    return count;
}

Status DeleteByContour(tafile& doc, tcontour& contour, bool inside, tfeedback* progress) {
    const tclearstop clear(progress);
    // Elements leave for good; records of earlier edits would name elements that are gone.
    doc.Undo->Clear();
    const std::string caption = W1251("Изтриване...");
    if (progress) {
        progress->SetCaption(caption);
        progress->Reset(3 * (doc.LineCount() + 2 * TextCount(doc) + 2 * SignCount(doc)));
    }
    const bool done = CutAtRing(doc, contour, progress) && DeleteOnSide(doc, contour, inside, progress);
    // Also after a stop: what was deleted leaves no compartment without contours behind.
    DropEmptyOtdels(doc);
    doc.Saved = 0;
    if (done) return {};
    const Status stopped = progress->StoppedStatus(W1251("Изтриване"));
    return {stopped.code(), stopped.message() + W1251("; изтритото дотогава остава изтрито")};
}

void DeletePodAreas(tafile& doc, std::string_view otdelNo, std::string_view podName) {
    tcontour* contour = nullptr;
    if (!doc.FindPod(otdelNo, podName, contour) || !contour) return;
    const std::string name = TrimSpaces(podName);
    while (contour && TrimSpaces(contour->Name) == name) {
        tcontour* next = contour->Next;
        DropPod(doc, contour);
        contour = next;
    }
    doc.Saved = 0;
    if (doc.Undo) doc.Undo->Clear();
    if (doc.Owner) doc.Owner->Redraw();
}

void PodPointsToGrid(tafile& doc, std::string_view otdelNo, std::string_view podName, bool numberedOnly,
                     tstringgrid& grid) {
    const std::string otdel = Left(otdelNo, 10), pod = Left(podName, 10);
    grid.SetColCount(4);
    grid.SetRowCount(2);
    grid.SetCell(0, 0, W1251("№ по ред"));
    grid.SetCell(1, 0, W1251("№ на точка"));
    grid.SetCell(2, 0, "      X");
    grid.SetCell(3, 0, "      Y");
    grid.SetDefaultRowHeight(grid.TextHeight("Y") + 2);
    tcontour* contour = nullptr;
    if (doc.FindPod(otdel, pod, contour) && contour) {
        doc.CurPod = contour;
        contour->PointsToGrid(grid, !numberedOnly, false, doc.Origin.X, doc.Origin.Y);
        doc.GotoOtdelPod(otdel, pod, false);
        return;
    }
    for (int col = 0; col < 4; ++col)
        grid.SetCell(col, 1, "");
}

void SelectInRect(tafile& doc, const tsinglerect& rect, int method, bool deselectFirst) {
    if (deselectFirst) doc.DeselectAll();
    auto test = [&](const tsinglerect& b) {
        switch (method) {
        case 0:
            return rect.ContainsRect(b);
        case 1:
            return !b.Overlaps(rect);
        case 2:
            return b.Overlaps(rect);
        case 3:
            return !rect.ContainsRect(b);
        default:
            return false;
        }
    };
    auto visit = [&](tmapobject& e) {
        if (!e.Selected && test(e.Bounds)) e.Selected = 1;
    };
    ForEachLine(doc, [&](tline& line) { visit(line); });
    for (tuz* head : doc.UzChains)
        for (tuz* s = head; s; s = s->Next)
            visit(*s);
    for (ttext* head : doc.TextChains)
        for (ttext* t = head; t; t = t->Next)
            visit(*t);
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next)
            visit(*c);
}

} // namespace qm
