// The small records that tie lines, contours and sub-compartments together: a contour's
// reference to one of its lines, a line's node naming a contour that uses it, the link of
// a cut-out sub-compartment to the one that encloses it, and the link of a line to the
// sub-compartment it forms (a road or ride). Each record counts itself among the live
// records of its kind for leak checks, however it is made and destroyed.
//
// Texts are MIK bytes of at most 10 characters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class tline;
class tcontour;

// Records alive in the process.
struct tlinkcounts {
    int32_t LineRefs = 0;
    int32_t LineLinks = 0;
    int32_t PodLinks = 0;
    int32_t ListNodes = 0;
    int32_t Contours = 0;
};
tlinkcounts& LinkCounts();

// The base of a counted record: made or copied it adds one to its counter, destroyed (by
// a plain delete or by its owning pointer) it takes the one off again.
template <int32_t tlinkcounts::*Counter> struct tlinkcounted {
    tlinkcounted() { ++(LinkCounts().*Counter); }
    tlinkcounted(const tlinkcounted&) : tlinkcounted() {}
    tlinkcounted& operator=(const tlinkcounted&) { return *this; }
    ~tlinkcounted() { --(LinkCounts().*Counter); }
};

// A contour's reference to a line: Forward 1 runs the line from First to Last, 0 back.
struct tlineref : tlinkcounted<&tlinkcounts::LineRefs> {
    tline* Line = nullptr; // not owned
    uint8_t Forward = 1;
    tlineref* Next = nullptr;
};

// A node of a line's list of the contours that use it (one node per reference).
struct tlistnode : tlinkcounted<&tlinkcounts::ListNodes> {
    tcontour* Element = nullptr; // not owned
    tlistnode* Next = nullptr;
};

// The sub-compartment that encloses a cut-out sub-compartment.
struct tpodlink : tlinkcounted<&tlinkcounts::PodLinks> {
    std::string OtdelNo; // compartment number
    std::string PodName; // sub-compartment name
};

// The sub-compartment a line forms by itself, and where its label stands.
struct tlinelink : tlinkcounted<&tlinkcounts::LineLinks> {
    std::string OtdelNo;
    std::string PodName;
    float X = -1.0f; // label position, stored coordinates; X exactly 0 asks for the line's middle
    float Y = 0;
    uint8_t Show = 0; // the label text is drawn
};

// A reference with Forward 1 and no next.
void NewContourLineRef(tlineref*& ref);
// Frees the reference when set and clears the variable.
void DisposeContourLineRef(tlineref*& ref);
// An empty cut-out link in place of the one held.
void NewPodLink(std::unique_ptr<tpodlink>& link);
// A line link with its label position x at -1 and the label hidden, in place of the one held.
void NewLineLink(std::unique_ptr<tlinelink>& link);
// A node with no next.
void NewListNode(tlistnode*& node);
void DisposeListNode(tlistnode*& node);

// Inserts a reference to newLine beside the contour's first reference to line, in the
// contour's travel direction (after it when that reference runs forward, before it when it
// runs backward, with the same direction); newLine then lists the contour. Nothing when the
// contour does not reference line.
void ContourInsertLineRef(tcontour& contour, tline& line, tline& newLine);
// The same beside the occurrence-th reference (0 = the first) of the contour to line.
void ContourInsertLineRefAt(tcontour& contour, tline& line, tline& newLine, int occurrence);
// Adds the contour to the contour list of each of its lines.
void ContourRelinkLines(tcontour& contour);
// Whether the line's contour list names the contour.
bool ContourUsesLine(const tline& line, const tcontour& contour);

} // namespace qm
