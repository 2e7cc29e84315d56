/*
 * Notes how lines and the contours using them stood before each change, so that RollBack can
 * restore values, chains and reference lists. A change runs as Keep, the change itself, then Done,
 * which stores the step and records what the change left behind. RollBack compares that record
 * with the document through Intact, undoes from the newest step, and rebuilds the record from the
 * steps that remain.
 */
#include "map/forest/linejournal.h"

#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <unordered_set>

namespace qm {

namespace {

std::vector<std::pair<tline*, uint8_t>> RefsOf(const tcontour& contour) {
    std::vector<std::pair<tline*, uint8_t>> refs;
    for (const tlineref* r = contour.Lines; r; r = r->Next)
        refs.emplace_back(r->Line, r->Forward);
    return refs;
}

std::vector<tcontour*> UsersOf(const tline& line) {
    std::vector<tcontour*> users;
    for (const tlistnode* n = line.Contours; n; n = n->Next)
        users.push_back(n->Element);
    return users;
}

} // namespace

tlinejournal::~tlinejournal() {
    Forget();
}

void tlinejournal::Keep(tstep& step, tline& line) {
    if (std::any_of(step.lines.begin(), step.lines.end(), [&](const tlinestate& s) { return s.line == &line; })) return;
    step.lines.push_back({&line, line.First, line.Last, line.PatternStart, line.Bounds, line.Unlinked, UsersOf(line)});
    // A contour that uses both lines of a join comes up twice; both records would be equal, so one
    // is kept.
    for (tcontour* contour : step.lines.back().users)
        if (std::none_of(step.contours.begin(), step.contours.end(),
                         [&](const tcontourstate& s) { return s.contour == contour; }))
            step.contours.push_back({contour, RefsOf(*contour)});
}

void tlinejournal::Done(tstep step) {
    // Must come before the move, which empties step.
    ExpectStep(step);
    steps_.push_back(std::move(step));
}

bool tlinejournal::Split(tline& line, int32_t segment, float x, float y) {
    tstep step;
    // The state is taken before the cut. When SplitAt refuses, the local step is dropped and the
    // journal stays as it was.
    Keep(step, line);
    if (!line.SplitAt(segment, x, y)) return false;
    step.made = line.Next;
    step.cutLine = &line;
    Done(std::move(step));
    return true;
}

void tlinejournal::Prepend(tline& line, float x, float y) {
    tstep step;
    Keep(step, line);
    line.PrependPoint(x, y);
    Done(std::move(step));
}

void tlinejournal::Append(tline& line, float x, float y) {
    tstep step;
    Keep(step, line);
    line.AppendPoint(x, y);
    Done(std::move(step));
}

void tlinejournal::Join(tline& first, tline& second, const std::function<void()>& join) {
    tstep step;
    Keep(step, first);
    Keep(step, second);
    tafile::tlinechain& chain = doc_->LineChains[second.Type];
    // The neighbour has to be found before join takes second out of the chain. In a chain A, B,
    // second the loop ends with takenAfter at B; with second at the head it stays null.
    tline* at = chain.Head;
    for (; at && at != &second; at = at->Next)
        step.takenAfter = at;
    // A line that was in no chain goes back to none.
    step.takenLinked = at != nullptr;
    step.takenWasTail = step.takenLinked && chain.Tail == &second;
    join();
    // Set before Done, because ExpectStep concludes from it that the document no longer holds the
    // line.
    step.taken = &second;
    Done(std::move(step));
}

void tlinejournal::ExpectStep(const tstep& step) {
    // A later step overwrites the entry of an earlier one, so the maps describe each line and
    // contour as last left.
    for (const tlinestate& s : step.lines)
        linesAfter_[s.line] = {s.line->First, s.line->Last, s.line->Type, s.line != step.taken, UsersOf(*s.line)};
    if (step.made)
        linesAfter_[step.made] = {step.made->First, step.made->Last, step.made->Type, true, UsersOf(*step.made)};
    for (const tcontourstate& s : step.contours)
        contoursAfter_[s.contour] = RefsOf(*s.contour);
}

void tlinejournal::Expect() {
    // Built anew, since undone steps may have entered lines that no remaining step touched.
    // ExpectStep reads the present state, so this is right only straight after the undo.
    linesAfter_.clear();
    contoursAfter_.clear();
    for (const tstep& step : steps_)
        ExpectStep(step);
}

bool tlinejournal::Intact() const {
    // Only pointers are compared until a line or contour is known to be the document's:
    // one removed meanwhile may have been freed.
    std::unordered_set<uint8_t> types;
    // The type comes from the record, not from the line, which may be gone; only chains of these
    // types are walked.
    for (const auto& [line, after] : linesAfter_)
        types.insert(after.type);
    std::unordered_set<const tline*> held;
    for (uint8_t type : types)
        for (const tline* l = doc_->LineChains[type].Head; l; l = l->Next)
            held.insert(l);
    for (const auto& [line, after] : linesAfter_) {
        const bool isHeld = held.count(line) != 0;
        // A line taken by a join must be absent from the chains, and the others must be present.
        if (isHeld != after.held) return false;
        if (isHeld && (line->First != after.first || line->Last != after.last || UsersOf(*line) != after.users))
            return false;
    }
    std::unordered_set<const tcontour*> pods;
    for (int32_t i = 0; i < doc_->Otdels->Count(); ++i)
        for (const tcontour* c = doc_->Otdels->At(i)->Pods; c; c = c->Next)
            pods.insert(c);
    // The membership test stands first, so RefsOf reads only contours found in the document.
    for (const auto& [contour, refs] : contoursAfter_)
        if (!pods.count(contour) || RefsOf(*contour) != refs) return false;
    return true;
}

void tlinejournal::Undo(tstep& step) {
    if (tline* made = step.made) {
        tafile::tlinechain& chain = doc_->LineChains[made->Type];
        if (step.cutLine->Next == made) {
            step.cutLine->Next = made->Next;
            if (chain.Tail == made) chain.Tail = step.cutLine;
        } else {
            doc_->UnlinkLine(made);
        }
        doc_->ForgetElement(made);
    }
    if (tline* taken = step.taken) {
        if (step.takenLinked) {
            tafile::tlinechain& chain = doc_->LineChains[taken->Type];
            // link is the pointer that has to lead to the line, either the neighbour's Next or the
            // chain's head, so both places need the same two assignments.
            tline*& link = step.takenAfter ? step.takenAfter->Next : chain.Head;
            taken->Next = link;
            link = taken;
            if (step.takenWasTail) chain.Tail = taken;
        }
        step.taken = nullptr; // the document's again
    }
    for (const tcontourstate& s : step.contours) {
        tlineref* ref = s.contour->Lines;
        while (ref) {
            tlineref* next = ref->Next;
            DisposeContourLineRef(ref);
            ref = next;
        }
        // Moving link to the Next of each new entry appends at the end and keeps the ring order.
        tlineref** link = &s.contour->Lines;
        for (const auto& [line, forward] : s.refs) {
            NewContourLineRef(*link);
            (*link)->Line = line;
            (*link)->Forward = forward;
            link = &(*link)->Next;
        }
    }
    for (const tlinestate& s : step.lines) {
        tline& line = *s.line;
        line.First = s.first;
        line.Last = s.last;
        line.PatternStart = s.patternStart;
        line.Bounds = s.bounds;
        line.Unlinked = s.unlinked;
        while (tlistnode* node = line.Contours) {
            line.Contours = node->Next;
            DisposeListNode(node);
        }
        // The reversed walk relies on AddContour putting a node at the front: for users A, B it
        // adds B, then A, and the list reads A, B again.
        for (auto it = s.users.rbegin(); it != s.users.rend(); ++it)
            line.AddContour(*it);
    }
    // Freed last, because contour references may name this line until the loops above have rebuilt
    // them.
    if (tline* made = step.made) DisposeLine(made);
    step.made = nullptr;
}

bool tlinejournal::RollBack(size_t mark) {
    // There is nothing to take back, so the document is not checked.
    if (mark >= steps_.size()) return true;
    if (!Intact()) {
        Forget();
        return false;
    }
    while (steps_.size() > mark) {
        Undo(steps_.back());
        steps_.pop_back();
    }
    Expect();
    return true;
}

void tlinejournal::Forget() {
    // Undo resets taken on a line it gives back, so only lines still outside the document are
    // freed here.
    for (tstep& step : steps_)
        if (step.taken) DisposeLine(step.taken);
    steps_.clear();
    linesAfter_.clear();
    contoursAfter_.clear();
}

} // namespace qm
