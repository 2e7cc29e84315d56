// Merging two neighbouring sub-compartments into one: the outline of their union and the
// command that asks for both and for the new number.
#include "app/editops.h"

#include "app/editopshelpers.h"

#include "app/mdichild.h"
#include "core/messagedialogs.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"

#include <algorithm>
#include <vector>

namespace qm {

using namespace editopshelpers;

// Runs in two halves: picking, outline, number and label come first and may stop with both old
// contours intact, and only then are these unlinked and replaced.
void tmapedit::MergePods() {
    tafile* doc = Doc();
    if (!doc) return;
    w_.cancelled_ = false;
    w_.aborted_ = false;
    tcontour* pods[2] = {nullptr, nullptr};
    tafile* docs[2] = {nullptr, nullptr};
    const char* prompts[2] = {"Посечете първи подотдел", "Посечете втори подотдел"};
    for (int k = 0; k < 2; ++k) {
        Prompt(prompts[k]);
        float x = w_.curX_, y = w_.curY_;
        if (!w_.GetPoint(x, y, 4)) {
            Prompt("");
            return;
        }
        tafile* found = doc;
        // PodAt may switch found to another document, so the document is kept for each pick. A hit
        // in a cadastral map, seen from FoundCadFile, is refused.
        if (!w_.files_->PodAt(*w_.canvas_, found, x, y) || !found->CurPod || found->FoundCadFile) {
            Say(" Не е намерен подотдел");
            return;
        }
        pods[k] = found->CurPod;
        docs[k] = found;
    }
    if (docs[0] != docs[1] || pods[0]->Owner != pods[1]->Owner) {
        ShowConfirmOk(W("Подотделите не са в един отдел."));
        return;
    }
    if (pods[0] == pods[1]) {
        ShowConfirmOk(W("Подотделите съвпадат."));
        return;
    }
    tcontour* merged = nullptr;
    if (!MergeContours(*pods[0], *pods[1], merged)) {
        Say("Подотделите не са съседни.");
        return;
    }
    doc = docs[0];
    w_.SetCurFile(doc);
    totdel* otdel = pods[0]->Owner;
    doc->CurOtdel = otdel;
    // merged is registered with the lines it runs along, so it is taken off them before the
    // delete; otherwise they would keep a pointer to freed memory.
    auto dropMerged = [&] {
        for (tlineref* r = merged->Lines; r; r = r->Next)
            r->Line->RemoveContour(merged);
        delete merged;
    };
    if (!BeginContour(false)) {
        dropMerged();
        return;
    }
    merged->Name = contourNo_;
    // PlaceLabel is given the bounds, so they are computed before it.
    merged->CalcBounds();
    float lx = 0, ly = 0;
    if (!PlaceLabel(*merged, merged->Bounds, lx, ly)) {
        dropMerged();
        contourNo_.clear();
        return;
    }
    for (tcontour* old : pods) {
        Erase(old);
        doc->UnlinkPod(old, true);
        doc->DropInnerRefs(old);
        doc->ForgetElement(old);
    }
    merged->SetPos(lx, ly);
    doc->InsertPodInOtdel(otdel, merged);
    doc->CurOtdel = otdel;
    doc->CurPod = merged;
    merged->CalcArea();
    merged->CalcBounds();
    // The old contours are no longer anyone's; the merge is not undoable.
    delete pods[0];
    delete pods[1];
    doc->Undo->Clear();
    doc->Saved = 0;
    contourNo_.clear();
    w_.highOtdel_ = nullptr;
    w_.Redraw();
    Menus();
}

// Walks the lines of P that Q lacks, crosses to Q at a shared line, adds Q's own lines and returns
// to P past the next shared one; shared lines are left out. With P = a b s and Q = s c d, wound
// alike, the result is a b c d. On true the caller owns result; on false it is null.
bool MergeContours(tcontour& p, tcontour& q, tcontour*& result) {
    result = nullptr;
    std::vector<tlineref*> pr, qr;
    for (tlineref* r = p.Lines; r; r = r->Next)
        pr.push_back(r);
    for (tlineref* r = q.Lines; r; r = r->Next)
        qr.push_back(r);
    if (pr.empty() || qr.empty()) return false;
    double ap = 0, aq = 0;
    p.SignedArea(ap);
    q.SignedArea(aq);
    // Equal signs mean equal winding, and Q is walked in its own order. ap = 120 with aq = -80
    // gives -1, and Q is walked backwards with each Forward flag turned round. Zero counts as
    // positive.
    const int dir = (ap >= 0) == (aq >= 0) ? 1 : -1;
    auto inQ = [&](const tline* l) { return std::any_of(qr.begin(), qr.end(), [&](auto* r) { return r->Line == l; }); };
    auto inP = [&](const tline* l) { return std::any_of(pr.begin(), pr.end(), [&](auto* r) { return r->Line == l; }); };
    const size_t np = pr.size(), nq = qr.size();
    size_t shared = np;
    for (size_t i = 0; i < np; ++i)
        if (inQ(pr[i]->Line)) {
            shared = i;
            break;
        }
    if (shared == np) return false;
    size_t start = shared;
    size_t steps = 0;
    // Moves from the first shared line to the next one that is P's alone, so the walk starts just
    // after a shared run. If P has no line of its own, steps passes np and the merge fails before
    // anything is allocated.
    while (inQ(pr[start]->Line)) {
        start = (start + 1) % np;
        if (++steps > np) return false;
    }
    auto* r = new tcontour;
    r->Name = p.Name;
    r->OtdelNo = p.OtdelNo;
    r->Owner = p.Owner;
    r->LabelX = p.LabelX;
    r->LabelY = p.LabelY;
    size_t i = start;
    size_t guard = 0;
    do {
        // Bounds the walk in case it does not come back to start: with 3 lines in each contour it
        // gives up after 32 passes.
        if (++guard > 4 * (np + nq) + 8) {
            for (tlineref* ref = r->Lines; ref; ref = ref->Next)
                ref->Line->RemoveContour(r);
            delete r;
            return false;
        }
        tlineref* ref = pr[i];
        if (!inQ(ref->Line)) {
            r->AddLine(ref->Line, ref->Forward != 0);
            i = (i + 1) % np;
            continue;
        }
        // Switch to Q at this line and walk it until a line P also uses.
        size_t j = 0;
        while (qr[j]->Line != ref->Line)
            ++j;
        size_t walked = 0;
        while (true) {
            j = dir > 0 ? (j + 1) % nq : (j + nq - 1) % nq;
            if (++walked > nq) {
                for (tlineref* x = r->Lines; x; x = x->Next)
                    x->Line->RemoveContour(r);
                delete r;
                return false;
            }
            // At the latest this stops at the line where the walk entered Q, since P has it.
            if (inP(qr[j]->Line)) break;
            r->AddLine(qr[j]->Line, dir > 0 ? qr[j]->Forward != 0 : qr[j]->Forward == 0);
        }
        // Back on P at that line, one step on.
        size_t k = 0;
        while (pr[k]->Line != qr[j]->Line)
            ++k;
        i = (k + 1) % np;
        // Past the shared run of P.
        while (inQ(pr[i]->Line) && i != start)
            i = (i + 1) % np;
    } while (i != start);
    result = r;
    return true;
}

} // namespace qm
