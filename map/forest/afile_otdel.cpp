// Compartments of a forest map document: lookups by number and name, renaming, removal,
// the current compartment and sub-compartment, cut-out links and the areas that tie the
// map to the inventory.
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/collection.h"
#include "core/eventpump.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "map/cadastre/cadmaps.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/mapundo.h"
#include "map/mdichild.h"
#include "map/tablelinks.h"
#include "platform/dbase/dbreport.h"

#include <cmath>

namespace qm {

namespace {

std::string Trimmed10(std::string_view text) {
    return TrimSpaces(text.substr(0, 10));
}

void RedrawOwnerWindow(tmapwindow* window) {
    if (window) window->Redraw();
}

void ShowInOwnerWindow(tmapwindow* window, std::string_view otdelNo, std::string_view podName, bool force) {
    if (window) window->ShowOtdelPod(otdelNo, podName, force);
}

bool HasCutLinkTo(const tcontour& contour, std::string_view otdelNo, std::string_view podName) {
    return contour.CutLink && contour.CutLink->OtdelNo == otdelNo &&
           (podName.empty() || contour.CutLink->PodName == podName);
}

// Calls visit for every element record of an undo action, inside groups too.
template <class Visit> void ForEachRecord(tundoaction* action, Visit&& visit) {
    if (auto* group = dynamic_cast<tundogroup*>(action)) {
        for (tbaseobject* member : group->Members().Items())
            ForEachRecord(static_cast<tundoaction*>(member), visit);
    } else if (auto* record = dynamic_cast<tundoitem*>(action)) {
        visit(*record);
    }
}

// Calls visit for every element an undo action holds outside the document (what undo of a
// deletion brings back).
template <class Visit> void ForEachHeldElement(tundoaction* action, Visit&& visit) {
    ForEachRecord(action, [&](tundoitem& record) {
        if (!record.InDoc) visit(record.Element);
    });
}

} // namespace

int32_t tafile::OtdelCount() const {
    return Otdels->Count();
}

int32_t tafile::PodCount() const {
    int32_t n = 0;
    for (tbaseobject* item : Otdels->Items())
        for (const tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            ++n;
    return n;
}

bool tafile::FindOtdelTrimmed(std::string_view number, totdel*& otdel) {
    const std::string key = Left(number, 10);
    // A trimmed number never begins or ends with a blank.
    if (!key.empty() && (key.front() == ' ' || key.back() == ' ')) return false;
    // A number that trims to the key is the key with blanks around it. Blanks in front leave
    // its place in the order (RightKey10) as it is, blanks behind do not: each count of them
    // is one place to look, and of the compartments found the first in order is the answer.
    int32_t first = -1;
    for (std::string candidate = key; candidate.size() <= 10; candidate += ' ') {
        int32_t index = 0;
        if (!Otdels->Search(candidate, index) || TrimSpaces(Otdels->At(index)->Number) != key) continue;
        if (first < 0 || index < first) first = index;
    }
    if (first < 0) return false;
    otdel = Otdels->At(first);
    return true;
}

bool tafile::FindPodInOtdel(std::string_view name, const totdel& otdel, tcontour*& contour) {
    const std::string key = Trimmed10(name);
    for (tcontour* c = otdel.Pods; c; c = c->Next) {
        if (TrimSpaces(c->Name) != key) continue;
        contour = c;
        return true;
    }
    return false;
}

bool tafile::FindPod(std::string_view otdelNo, std::string_view podName, tcontour*& contour) {
    totdel* otdel = nullptr;
    return FindOtdel(Trimmed10(otdelNo), otdel) && FindPodInOtdel(podName, *otdel, contour);
}

bool tafile::FindPodTrimmed(std::string_view otdelNo, std::string_view podName, tcontour*& contour) {
    totdel* otdel = nullptr;
    return FindOtdelTrimmed(Left(otdelNo, 10), otdel) && FindPodInOtdel(podName, *otdel, contour);
}

std::unique_ptr<totdel> tafile::DeleteOtdel(std::string_view number) {
    totdel* otdel = nullptr;
    if (!FindOtdel(TrimSpaces(number), otdel)) return nullptr;
    // The caller owns the compartment from here and may free it with its contours. When an
    // undo record refers to it or to a contour of it, nothing done before can be undone.
    bool referred = false;
    for (int32_t i = 0; i < Undo->Count() && !referred; ++i)
        ForEachRecord(Undo->ActionAt(i), [&](tundoitem& record) {
            const auto* contour = dynamic_cast<const tcontour*>(record.Element);
            referred = referred || record.Element == otdel || (contour && contour->Owner == otdel);
        });
    if (referred) Undo->Clear();
    Otdels->AtDelete(OtdelIndex(otdel));
    // Nothing of the document may keep pointing into the compartment once it is gone, and
    // its boundary lines no longer bound its contours.
    ForgetElement(otdel);
    for (tcontour* c = otdel->Pods; c; c = c->Next) {
        for (const tlineref* ref = c->Lines; ref; ref = ref->Next)
            ref->Line->RemoveContour(c);
        DropInnerRefs(c);
    }
    Saved = 0;
    return std::unique_ptr<totdel>(otdel);
}

bool tafile::RestoreOtdel(std::unique_ptr<totdel>& otdel) {
    if (!otdel) return false;
    otdel->Owner = this;
    otdel->Tables = this;
    if (Otdels->Insert(otdel.get()) < 0) return false;
    totdel* held = otdel.release();
    for (tcontour* c = held->Pods; c; c = c->Next)
        ContourRelinkLines(*c);
    RelinkInnerPods(held->Pods, true);
    Saved = 0;
    return true;
}

bool tafile::RenameOtdel(std::string_view oldNumber, std::string_view newNumber) {
    totdel* otdel = nullptr;
    if (!FindOtdel(oldNumber, otdel)) return false;
    const std::string number = Trimmed10(newNumber);
    // A compartment of the new number would refuse the re-insertion and lose this one.
    for (tbaseobject* item : Otdels->Items())
        if (item != otdel && RightKey10(static_cast<totdel*>(item)->Number) == RightKey10(number)) return false;
    const std::string old = otdel->Number;
    Otdels->AtDelete(OtdelIndex(otdel));
    otdel->Number = number;
    Otdels->Insert(otdel);
    // The contours carry the number (areas are read by it, labels show it), and the links
    // of cut-outs and lines name their sub-compartment by it.
    for (tcontour* c = otdel->Pods; c; c = c->Next)
        c->OtdelNo = number;
    for (tbaseobject* item : Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            if (HasCutLinkTo(*c, old, {})) c->CutLink->OtdelNo = number;
    auto relinkCut = [&](tcontour& c) {
        if (HasCutLinkTo(c, old, {})) c.CutLink->OtdelNo = number;
    };
    auto relinkLine = [&](tline& line) {
        if (line.PodLink && line.PodLink->OtdelNo == old) line.PodLink->OtdelNo = number;
    };
    for (tlinechain& chain : LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            relinkLine(*line);
    // Deleted elements that undo brings back name the compartment by its new number too.
    for (int32_t i = 0; i < Undo->Count(); ++i)
        ForEachHeldElement(Undo->ActionAt(i), [&](tmapobject* element) {
            if (auto* line = dynamic_cast<tline*>(element)) relinkLine(*line);
            if (auto* contour = dynamic_cast<tcontour*>(element)) relinkCut(*contour);
            if (auto* held = dynamic_cast<totdel*>(element))
                for (tcontour* c = held->Pods; c; c = c->Next)
                    relinkCut(*c);
        });
    Saved = 0;
    RedrawOwnerWindow(Owner);
    return true;
}

bool tafile::RenamePod(std::string_view otdelNo, std::string_view oldName, std::string_view newName,
                       std::string_view newOtdelNo) {
    tcontour* contour = nullptr;
    if (!FindPod(otdelNo, oldName, contour)) return false;
    totdel* otdel = OtdelOfPod(contour);
    UnlinkPod(contour, false);
    contour->Name = Trimmed10(newName);
    InsertPodInOtdel(otdel, contour);
    RedrawOwnerWindow(Owner);
    return true;
}

void tafile::GotoOtdelPod(std::string_view otdelNo, std::string_view podName, bool force) {
    const std::string number = TrimSpaces(otdelNo);
    const std::string name = TrimSpaces(podName);
    if (!name.empty()) {
        if (!CurPod || !CurOtdel || TrimSpaces(CurPod->Name) != name || TrimSpaces(CurOtdel->Number) != number) {
            tcontour* contour = nullptr;
            CurPod = FindPod(number, name, contour) ? contour : nullptr;
        }
        if (CurPod) ShowInOwnerWindow(Owner, number, name, force);
        return;
    }
    if (!CurOtdel || TrimSpaces(CurOtdel->Number) != number) {
        totdel* otdel = nullptr;
        (void)FindOtdel(number, otdel);
    }
    if (CurOtdel) ShowInOwnerWindow(Owner, number, {}, force);
}

void tafile::LinkInnerPods() {
    // Only the cadastral fills paint a sub-compartment with its holes left out.
    if (!AnyCadMapActive()) return;
    for (tbaseobject* item : Otdels->Items()) {
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next) {
            if (!c->CutLink) continue;
            tcontour* outer = nullptr;
            if (!FindPod(c->CutLink->OtdelNo, c->CutLink->PodName, outer)) continue;
            if (!outer->InnerContours) outer->InnerContours = std::make_unique<tnofreecollection>(2, 2);
            if (outer->InnerContours->IndexOf(c) < 0) outer->InnerContours->Insert(c);
        }
    }
}

void tafile::RebuildInnerPods() {
    // Only a sub-compartment that a cut-out names can hold inner contours: the others, nearly
    // all of a map, keep none rather than an empty list each.
    totdel* current = CurOtdel;
    for (tbaseobject* item : Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next) {
            if (c->InnerContours) c->InnerContours->DeleteAll();
            tcontour* outer = nullptr;
            if (!c->CutLink || !FindPod(c->CutLink->OtdelNo, c->CutLink->PodName, outer)) continue;
            if (!outer->InnerContours) outer->InnerContours = std::make_unique<tnofreecollection>(2, 2);
        }
    CurOtdel = current;
    LinkInnerPods();
}

void tafile::DropInnerRefs(const tcontour* contour) {
    for (tbaseobject* item : Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            if (c->InnerContours) c->InnerContours->Delete(const_cast<tcontour*>(contour));
}

void tafile::RelinkInnerPods(tcontour* contour, bool chain) {
    // Compared as addresses only: an entry may name a contour that no longer exists.
    auto held = [this](const tbaseobject* entry) {
        for (tbaseobject* item : Otdels->Items())
            for (const tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
                if (static_cast<const tbaseobject*>(c) == entry) return true;
        return false;
    };
    for (tcontour* c = contour; c; c = chain ? c->Next : nullptr) {
        if (!c->InnerContours) continue;
        for (int32_t i = c->InnerContours->Count() - 1; i >= 0; --i)
            if (!held(c->InnerContours->At(i))) c->InnerContours->AtDelete(i);
    }
    totdel* current = CurOtdel;
    LinkInnerPods();
    CurOtdel = current;
}

void tafile::CalcAreas(bool write) {
    // The rows whose areas cannot be written (deleted by another program, a full disk) are
    // one warning for the pass, not a box for each sub-compartment.
    const DbReportGroup reports(mtWarning);
    // 1. Map areas; the net area starts as the map area.
    for (tbaseobject* item : Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            c->AreaValid = c->CalcArea() ? 1 : 0;

    // 2. A cut-out part is taken off the part of its enclosing sub-compartment that holds it.
    for (tbaseobject* item : Otdels->Items()) {
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next) {
            if (!c->CutLink) continue;
            tcontour* outer = nullptr;
            if (!FindPod(c->CutLink->OtdelNo, c->CutLink->PodName, outer)) continue;
            const bool morePartsFollow = outer->Next && outer->Next->Name == outer->Name;
            if (c == outer || !morePartsFollow) {
                outer->Area -= c->GrossArea;
                continue;
            }
            // The containment tests need current bounds and inner points, which the contours
            // of a map just read or edited need not have yet.
            c->CalcBounds();
            outer->CalcBounds();
            if (ContourInsideContour(*c, *outer)) {
                outer->Area -= c->GrossArea;
                continue;
            }
            for (tcontour* part = outer->Next; part && part->Name == outer->Name; part = part->Next) {
                part->CalcBounds();
                if (!ContourInsideContour(*c, *part)) continue;
                part->Area -= c->GrossArea;
                break;
            }
        }
    }

    // 3. The net areas of the parts of each sub-compartment, summed, go to the inventory.
    tpodtable* table = PodTable;
    const bool store = write && table && table->HasEnterprise();
    for (tbaseobject* item : Otdels->Items()) {
        auto* otdel = static_cast<totdel*>(item);
        for (tcontour* first = otdel->Pods; first;) {
            tcontour* c = first;
            double sum = 0;
            if (store && first->CutLink) {
                std::string otdelOut, podOut;
                const std::string wantOtdel = OemToAnsiStr(first->CutLink->OtdelNo);
                const std::string wantPod = OemToAnsiStr(first->CutLink->PodName);
                if (!table->CutOrigin(otdel->Number, first->Name, otdelOut, podOut)) otdelOut = podOut = {};
                if (TrimSpaces(otdelOut) != TrimSpaces(wantOtdel) || TrimSpaces(podOut) != TrimSpaces(wantPod))
                    table->SetCutOrigin(otdel->Number, first->Name, wantOtdel, wantPod);
            }
            for (; c && c->Name == first->Name; c = c->Next)
                sum += c->Area;
            if (store) {
                double stored = 0;
                if (!table->StoredArea(otdel->Number, first->Name, stored)) stored = 0;
                if (std::fabs(sum - stored) > 1) table->StorePodArea(otdel->Number, first->Name, sum);
            }
            first = c;
        }
    }

    // 4. A road or ride that forms a sub-compartment takes its strip off that sub-compartment.
    for (tlinechain& chain : LineChains) {
        for (tline* line = chain.Head; line; line = line->Next) {
            if (!line->PodLink) continue;
            tcontour* pod = nullptr;
            if (FindPod(line->PodLink->OtdelNo, line->PodLink->PodName, pod))
                pod->Area -= static_cast<float>(line->Length() * line->Value);
        }
    }
}

void tafile::CalcContourShapes() {
    for (tbaseobject* item : Otdels->Items()) {
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next) {
            PumpMessages();
            ContourLabelPoint(*c, c->Bounds);
            c->BoundsDirty = 0;
        }
    }
}

} // namespace qm
