// `tlinejournal`: what the building of a sub-compartment contour did to the lines of a
// forest document (cuts, lengthened ends, joins), kept step by step so that an attempt
// given up leaves the lines, their chains and the contours that use them exactly as they
// were. The changes go through the journal; RollBack takes steps back, newest first.
//
// The journal trusts its records only while the document has not been changed otherwise
// since its last step: before taking anything back it checks that every line and contour
// it touched is still there as it left it; when one is not, it takes nothing back and
// forgets its steps (the changes then stay, as any other edit).
//
// Ownership: a line a join took out of the document belongs to the journal until a
// roll-back links it back; Forget and the destructor free it. The document must outlive
// the journal's use of it (RollBack); Forget and the destructor do not touch it.
//
// Coordinates are stored coordinates of the document. Main thread only.
#pragma once

#include "core/geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

class tafile;
class tcontour;
class tline;

class tlinejournal {
public:
    explicit tlinejournal(tafile& doc) : doc_(&doc) {}
    ~tlinejournal();
    tlinejournal(const tlinejournal&) = delete;
    tlinejournal& operator=(const tlinejournal&) = delete;

    tafile* Doc() const { return doc_; }
    // The number of steps kept; a mark to roll back to.
    size_t Mark() const { return steps_.size(); }

    // tline::SplitAt as a step: true when the line was cut (the second part follows it).
    bool Split(tline& line, int32_t segment, float x, float y);
    // tline::PrependPoint / AppendPoint as a step.
    void Prepend(tline& line, float x, float y);
    void Append(tline& line, float x, float y);
    // A join of second onto first as a step: join does everything but free second, which
    // it takes out of its chain; the journal keeps it.
    void Join(tline& first, tline& second, const std::function<void()>& join);

    // Takes the steps after mark back, newest first. False, with every step forgotten and
    // nothing changed, when the document was changed otherwise since the last step.
    bool RollBack(size_t mark);
    // Keeps every change: the steps are dropped and the lines joins took out are freed.
    void Forget();

private:
    struct tlinestate {
        tline* line = nullptr;
        int32_t first = 0, last = 0;
        float patternStart = 0;
        tsinglerect bounds{};
        uint8_t unlinked = 0;
        std::vector<tcontour*> users; // the line's contour nodes, in order
    };
    struct tcontourstate {
        tcontour* contour = nullptr;
        std::vector<std::pair<tline*, uint8_t>> refs; // line and forward flag, in ring order
    };
    // The state before one change.
    struct tstep {
        std::vector<tlinestate> lines;
        std::vector<tcontourstate> contours;
        tline* made = nullptr; // a cut's second part, linked after cutLine
        tline* cutLine = nullptr;
        tline* taken = nullptr;   // a joined line out of the document, owned here
        bool takenLinked = false; // it was in its chain, after takenAfter (none: at the head)
        tline* takenAfter = nullptr;
        bool takenWasTail = false;
    };
    // What a step left, for the check before a roll-back.
    struct tlineafter {
        int32_t first = 0, last = 0;
        uint8_t type = 0;
        bool held = true;
        std::vector<tcontour*> users;
    };

    // Keeps the line's state and that of the contours using it in the step (once each).
    void Keep(tstep& step, tline& line);
    void Done(tstep step);
    // Every line and contour the steps touched is as the last step left it.
    bool Intact() const;
    void Undo(tstep& step);
    // The expectations of the check, from the lines and contours of the steps kept.
    void Expect();
    void ExpectStep(const tstep& step);

    tafile* doc_; // not owned
    std::vector<tstep> steps_;
    std::unordered_map<const tline*, tlineafter> linesAfter_;
    std::unordered_map<const tcontour*, std::vector<std::pair<tline*, uint8_t>>> contoursAfter_;
};

} // namespace qm
