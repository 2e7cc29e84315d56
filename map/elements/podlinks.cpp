/*
 * Creates and frees the records that tie contours to lines, and updates both sides of that tie: a
 * contour's chain of line references and a line's list of contours. The New functions for raw
 * nodes overwrite the caller's pointer without freeing it; the matching Dispose functions free the
 * node and clear the pointer.
 */
#include "map/elements/podlinks.h"

#include "map/elements/contour.h"
#include "map/elements/line.h"

namespace qm {

tlinkcounts& LinkCounts() {
    static tlinkcounts counts;
    return counts;
}

void NewContourLineRef(tlineref*& ref) {
    ref = new tlineref;
}

void DisposeContourLineRef(tlineref*& ref) {
    delete ref;
    ref = nullptr;
}

void NewPodLink(std::unique_ptr<tpodlink>& link) {
    link = std::make_unique<tpodlink>();
}

void NewLineLink(std::unique_ptr<tlinelink>& link) {
    link = std::make_unique<tlinelink>();
}

void NewListNode(tlistnode*& node) {
    node = new tlistnode;
}

void DisposeListNode(tlistnode*& node) {
    delete node;
    node = nullptr;
}

void ContourInsertLineRef(tcontour& contour, tline& line, tline& newLine) {
    ContourInsertLineRefAt(contour, line, newLine, 0);
}

void ContourInsertLineRefAt(tcontour& contour, tline& line, tline& newLine, int occurrence) {
    tlineref* prev = nullptr;
    for (tlineref* ref = contour.Lines; ref; prev = ref, ref = ref->Next) {
        // The count drops only at a match: for references L, M, L and occurrence 1 the insertion
        // is at the second L.
        if (ref->Line != &line || occurrence-- > 0) continue;
        tlineref* added = nullptr;
        NewContourLineRef(added);
        added->Line = &newLine;
        added->Forward = ref->Forward;
        // The chain follows the travel order, so beside a backward L in A, L, B the new N goes
        // first: A, N, L, B.
        if (ref->Forward) {
            added->Next = ref->Next;
            ref->Next = added;
        } else {
            added->Next = ref;
            (prev ? prev->Next : contour.Lines) = added;
        }
        newLine.LinkContour(&contour);
        return;
    }
}

void ContourRelinkLines(tcontour& contour) {
    for (tlineref* ref = contour.Lines; ref; ref = ref->Next)
        ref->Line->LinkContour(&contour);
}

bool ContourUsesLine(const tline& line, const tcontour& contour) {
    return line.HasContour(&contour);
}

} // namespace qm
