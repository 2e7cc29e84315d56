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
    ++LinkCounts().LineRefs;
}

void DisposeContourLineRef(tlineref*& ref) {
    if (!ref) return;
    delete ref;
    ref = nullptr;
    --LinkCounts().LineRefs;
}

void NewPodLink(tpodlink*& link) {
    link = new tpodlink;
    ++LinkCounts().PodLinks;
}

void DisposePodLink(tpodlink*& link) {
    if (!link) return;
    delete link;
    link = nullptr;
    --LinkCounts().PodLinks;
}

void NewLineLink(tlinelink*& link) {
    link = new tlinelink;
    ++LinkCounts().LineLinks;
}

void DisposeLineLink(tlinelink*& link) {
    if (!link) return;
    delete link;
    link = nullptr;
    --LinkCounts().LineLinks;
}

void NewListNode(tlistnode*& node) {
    node = new tlistnode;
    ++LinkCounts().ListNodes;
}

void DisposeListNode(tlistnode*& node) {
    if (!node) return;
    delete node;
    node = nullptr;
    --LinkCounts().ListNodes;
}

void ContourInsertLineRef(tcontour& contour, tline& line, tline& newLine) {
    ContourInsertLineRefAt(contour, line, newLine, 0);
}

void ContourInsertLineRefAt(tcontour& contour, tline& line, tline& newLine, int occurrence) {
    tlineref* prev = nullptr;
    for (tlineref* ref = contour.Lines; ref; prev = ref, ref = ref->Next) {
        if (ref->Line != &line || occurrence-- > 0) continue;
        tlineref* added = nullptr;
        NewContourLineRef(added);
        added->Line = &newLine;
        added->Forward = ref->Forward;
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
