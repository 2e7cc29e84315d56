// The checks of a forest map against itself and against its inventory. Every problem
// becomes a row of the map's error table; each check first deletes the codes it writes, so
// running it again replaces its own results only.
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/eventpump.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/errtable.h"
#include "db/checks/zemfields.h"
#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/contourgroup.h"
#include "map/elements/contourops.h"
#include "map/elements/otdel.h"
#include "map/forest/checkgeom.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace qm {

namespace {

// Progress through an optional feedback object.
struct tcheckprogress {
    tfeedback* feedback;
    std::string title;

    void Start(const char* utf8Title, int32_t max) {
        title = W1251(utf8Title);
        if (!feedback) return;
        feedback->Reset(max);
        feedback->SetLines(title, {});
    }
    // False once the stop request has come: the check ends before the compartment, with
    // the rows of the compartments before it written.
    bool Step(int32_t index, std::string_view otdelNo) {
        if (feedback) {
            feedback->SetLines(title, OemToAnsiStr(otdelNo));
            feedback->SetPos(index);
            return !feedback->Stopped();
        }
        PumpMessages();
        return true;
    }
};

// Hectares to one decimal, a half away from zero, as a figure of a table prints.
double ShownHectares(double hectares) {
    return std::isfinite(hectares) ? RoundHalfAway(hectares, 1) : 0;
}

bool HasStar(std::string_view name) {
    return name.find('*') != std::string_view::npos;
}

// The error record of a map sub-compartment: keys of its numbers in Windows-1251.
terrrec PodError(int32_t code, std::string_view otdelNo, std::string_view podName) {
    return terrrec(code, OtdelKeyOfMap(otdelNo), PodKeyOfMap(podName), 0, 0, 0, 0, 0, {}, {});
}

void SetOther(terrrec& rec, std::string_view otdelNo, std::string_view podName) {
    rec.otdel1 = OtdelKeyOfMap(otdelNo).substr(0, 5);
    rec.pod1 = PodKeyOfMap(podName).substr(0, 8);
}

// The end of the run of parts named as first.
tcontour* RunEnd(tcontour* first) {
    tcontour* c = first;
    while (c && c->Name == first->Name)
        c = c->Next;
    return c;
}

// A check that fails inside one compartment is reported with the place and the engine's
// own words, and the check goes on with the next compartment.
void ShowFailure(const std::exception& e, const std::string& where) {
    ShowMsgOk(W1251("Проверката на ") + where + W1251(" спря с грешка: ") + e.what());
}

// Whether a part of the enclosing sub-compartment (its first part, then the parts that
// follow it in order) holds the cut-out contour. A sub-compartment of one part that does
// not hold it is reported like one of several parts: that is the mistake the check is for.
bool EnclosingPartHolds(const tcontour& contour, const tcontour& first) {
    if (&contour == &first || ContourInsideContour(contour, first)) return true;
    for (const tcontour* part = first.Next; part && part->Name == first.Name; part = part->Next)
        if (ContourInsideContour(contour, *part)) return true;
    return false;
}

// Walks the tree in order up to the first entry that starts right of limit.
template <class Visit> bool WalkTree(const tptrnode* node, float limit, Visit&& visit) {
    if (!node) return true;
    if (!WalkTree(node->left, limit, visit)) return false;
    auto* entry = static_cast<tcontourtreeentry*>(node->item);
    if (entry->Contour->Bounds.Left > limit) return false;
    visit(entry->Contour);
    for (tcontour* other : entry->Others)
        visit(other);
    return WalkTree(node->right, limit, visit);
}

} // namespace

int32_t tafile::ContourNumber(const tcontour* contour) const {
    int32_t n = 0;
    for (tbaseobject* item : Otdels->Items())
        for (const tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next) {
            ++n;
            if (c == contour) return n;
        }
    return 0;
}

int32_t tafile::CheckMap(tfeedback* progress) {
    const tfilenameparts map = SplitFileName(FileName);
    if (ZemFile.empty()) ZemFile = map.name + map.extension;
    // A bare name lies beside the map; a name with a folder stands as it is.
    const tfilenameparts zem = SplitFileName(ZemFile);
    Terrdbfile errors;
    errors.Init(zem.folder.empty() ? map.folder + ZemFile : ZemFile);
    CalcContourShapes();
    if (RunChecks(progress, errors)) {
        CheckCompositionAreas(progress, errors);
        CheckExchangeValues(progress, errors);
    }
    return errors.LiveCount();
}

bool tafile::RunChecks(tfeedback* progress, Terrdbfile& errors) {
    // The checks read the tables through the copies the labels keep (ProjectArea): they are
    // read again when the files changed since this process last looked, another program's
    // new file renamed into place included, so that the checks judge the tables as they are
    // now and not as the last drawing found them.
    if (PodTable) PodTable->LookAtDisk();
    for (void (tafile::*check)(tfeedback*, Terrdbfile&) :
         {&tafile::CheckInnerContours, &tafile::CheckContoursAndAreas, &tafile::CheckDatabase,
          &tafile::CheckDistantParts, &tafile::CheckPodIntersections}) {
        (this->*check)(progress, errors);
        if (progress && progress->Stopped()) return false;
    }
    return true;
}

void tafile::CheckInnerContours(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Вътрешни контури", OtdelCount());
    errors.DeleteCode(117);
    errors.DeleteCode(118);
    for (int32_t i = 0; i < OtdelCount(); ++i) {
        totdel* otdel = Otdels->At(i);
        if (!p.Step(i, TrimSpaces(otdel->Number))) return;
        tcontour* c = otdel->Pods;
        try {
            for (; c; c = c->Next) {
                if (!c->CutLink) continue;
                const tpodlink& link = *c->CutLink;
                tcontour* outer = nullptr;
                if (!FindPodTrimmed(link.OtdelNo, link.PodName, outer) && !FindPod(link.OtdelNo, link.PodName, outer)) {
                    terrrec rec = PodError(118, otdel->Number, c->Name);
                    SetOther(rec, link.OtdelNo, link.PodName);
                    errors.Add(rec);
                    continue;
                }
                if (EnclosingPartHolds(*c, *outer)) continue;
                terrrec rec = PodError(117, otdel->Number, c->Name);
                SetOther(rec, link.OtdelNo, link.PodName);
                errors.Add(rec);
            }
        } catch (const std::exception& e) {
            ShowFailure(e, OemToAnsiStr(otdel->Number) + "/" + (c ? OemToAnsiStr(c->Name) : std::string()) + " " +
                               std::to_string(ContourNumber(c)));
        }
    }
}

void tafile::CheckContoursAndAreas(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Проверка на контурите", OtdelCount());
    errors.DeleteCode(112);
    errors.DeleteCode(222);
    errors.DeleteCode(116);
    for (int32_t i = 0; i < OtdelCount(); ++i) {
        totdel* otdel = Otdels->At(i);
        if (!p.Step(i, otdel->Number)) return;
        for (tcontour* c = otdel->Pods; c; c = c->Next) {
            if (c->CalcArea()) continue;
            terrrec rec = PodError(112, otdel->Number, c->Name);
            rec.ipara = ContourNumber(c);
            errors.Add(rec);
        }
    }

    CalcAreas(false);

    p.Start("Проверка на площите", OtdelCount());
    tpodtable* table = PodTable;
    for (int32_t i = 0; i < OtdelCount(); ++i) {
        totdel* otdel = Otdels->At(i);
        if (!p.Step(i, otdel->Number)) return;
        for (tcontour* first = otdel->Pods; first;) {
            tcontour* end = RunEnd(first);
            double sum = 0;
            for (tcontour* c = first; c != end; c = c->Next)
                sum += c->Area;
            double larea = 0;
            if (!table || !table->ProjectArea(otdel->Number, first->Name, larea)) larea = 0;
            if (!HasStar(first->Name)) {
                // The map area as the inventory shows it: hectares to one decimal of the
                // whole square metres its row holds (AREA). It and the project area are
                // rounded as the tables hold them, not from a product or a quotient, and the
                // message shows what was compared.
                const double shown = ShownHectares(std::nearbyint(sum) / 10000);
                if (std::fabs(larea - shown) > 0.11) {
                    terrrec rec = PodError(222, otdel->Number, first->Name);
                    rec.ipara = static_cast<int32_t>(std::llround(ShownHectares(larea) * 10));
                    rec.rpara = shown;
                    errors.Add(rec);
                }
                const std::string trimmed = TrimSpaces(first->Name);
                if (!trimmed.empty() && static_cast<unsigned char>(trimmed[0]) > 96 && larea > Nom().MaxPodArea) {
                    terrrec rec = PodError(116, otdel->Number, first->Name);
                    rec.rpara = larea;
                    errors.Add(rec);
                }
            }
            // Only a row the inventory already has takes the map's area: a sub-compartment
            // that exists only on the map gets no row here. A row whose area the map still
            // gives is left alone: its XA may hold the tenth the equalisation gave it, which
            // a rounding of the same area would undo.
            double stored = 0;
            if (table && !(table->StoredArea(otdel->Number, first->Name, stored) && std::fabs(stored - sum) <= 1))
                table->UpdatePodArea(otdel->Number, first->Name, sum);
            first = end;
        }
    }
}

void tafile::CheckDatabase(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Проверка на базата данни", 0);
    errors.DeleteCode(227);
    errors.DeleteCode(228);
    std::vector<std::pair<std::string, std::string>> rows;
    if (!PodTable || !PodTable->ReadPodKeys(rows)) return;
    std::string previous;
    bool first = true;
    int32_t counter = 0;
    for (const auto& [otdelText, podText] : rows) {
        // Map numbers are MIK; both numbers of the row are compared in that code page.
        const std::string otdelNo = AnsiToOemStr(TrimSpaces(otdelText)).substr(0, 10);
        const std::string podName = AnsiToOemStr(TrimSpaces(podText)).substr(0, 10);
        const bool newOtdel = first || otdelNo != previous;
        first = false;
        if (newOtdel && !p.Step(++counter, otdelNo)) return;
        totdel* otdel = nullptr;
        if (FindOtdelTrimmed(otdelNo, otdel)) {
            tcontour* contour = nullptr;
            if (!HasStar(podName) && !FindPodInOtdel(podName, *otdel, contour))
                errors.Add(terrrec(228, OtdelKey(otdelText), PodKey(podText), 0, 0, 0, 0, 0, {}, {}));
        } else if (newOtdel) {
            errors.Add(terrrec(227, OtdelKey(otdelText), PodKey(podText), 0, 0, 0, 0, 0, {}, {}));
        }
        previous = otdelNo;
    }
}

void tafile::CheckDistantParts(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Oтдалечени подотдели", OtdelCount());
    errors.DeleteCode(113);
    const float limit = Nom().DopuskSame;
    for (int32_t i = 0; i < OtdelCount(); ++i) {
        totdel* otdel = Otdels->At(i);
        if (!p.Step(i, otdel->Number)) return;
        try {
            for (tcontour* first = otdel->Pods; first;) {
                tcontour* end = RunEnd(first);
                if (first->Next != end && !HasStar(first->Name)) {
                    try {
                        for (tcontour* part = first; part != end; part = part->Next) {
                            bool distant = true;
                            for (tcontour* other = first; other != end && distant; other = other->Next)
                                if (other != part && ContourDistance(*part, *other, limit) <= limit) distant = false;
                            if (!distant) continue;
                            terrrec rec = PodError(113, otdel->Number, first->Name);
                            rec.ipara = ContourNumber(first);
                            SetOther(rec, otdel->Number, first->Name);
                            errors.Add(rec);
                        }
                    } catch (const std::exception& e) {
                        ShowFailure(e, OemToAnsiStr(otdel->Number) + "/" + OemToAnsiStr(first->Name));
                    }
                }
                first = end;
            }
        } catch (const std::exception& e) {
            ShowFailure(e, OemToAnsiStr(otdel->Number));
        }
    }
}

void tafile::CheckPodIntersections(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Пресичане на подотдели", OtdelCount());
    errors.DeleteCode(111);
    tcontourtree tree;
    BuildContourTree(*this, tree);

    // Contours cut out of another sub-compartment of their own compartment.
    std::vector<tcontour*> cutOuts;
    for (tbaseobject* item : Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            if (c->CutLink) cutOuts.push_back(c);
    // Whether c lies in a hole of d: c is cut out of d, or lies inside a contour cut out of
    // a sub-compartment of d's name.
    auto inHoleOf = [&](tcontour& c, const tcontour& d) {
        if (!c.CutLink) return false;
        if (c.CutLink->OtdelNo == d.OtdelNo && c.CutLink->PodName == d.Name) return true;
        for (tcontour* q : cutOuts)
            if (q != &c && q->CutLink->PodName == d.Name && q->CutLink->OtdelNo == q->OtdelNo &&
                ContourInsideContour(c, *q))
                return true;
        return false;
    };

    const float minArea = Nom().MinCrossArea;
    for (int32_t i = 0; i < OtdelCount(); ++i) {
        totdel* otdel = Otdels->At(i);
        if (!p.Step(i, otdel->Number)) return;
        for (tcontour* c = otdel->Pods; c; c = c->Next) {
            if (c->Linear) continue;
            std::vector<tcontour*> candidates;
            WalkTree(tree.Root(), c->Bounds.Right, [&](tcontour* d) {
                bool same = false;
                if (d == c || !ContoursOverlap(*c, *d, true, same)) return;
                if (inHoleOf(*c, *d) || inHoleOf(*d, *c)) return;
                candidates.push_back(d);
            });
            std::stable_sort(candidates.begin(), candidates.end(), [](const tcontour* a, const tcontour* b) {
                return RightKey10(a->Name) < RightKey10(b->Name);
            });
            const std::string otdelKey = RightKey10(c->OtdelNo), nameKey = RightKey10(c->Name);
            for (tcontour* d : candidates) {
                const std::string dOtdel = RightKey10(d->OtdelNo);
                if (dOtdel < otdelKey || (dOtdel == otdelKey && RightKey10(d->Name) < nameKey)) continue;
                double overlap = 0;
                PodOverlapArea(*c, *d, overlap, 10);
                if (overlap <= minArea) continue;
                terrrec rec = PodError(111, otdel->Number, c->Name);
                rec.rpara = overlap;
                SetOther(rec, d->OtdelNo, d->Name);
                errors.Add(rec);
            }
        }
    }
}

void tafile::CheckCompositionAreas(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Площи на бъдещия състав", 0);
    constexpr int32_t kComposite = 6;
    const int32_t area = ZemFieldIndex(kComposite, "AREA");
    errors.DeleteCode(
        213, [area](const terrrec& rec) { return rec.table == kComposite && rec.nom == area && rec.line == 0; });
    std::vector<tcompositionexcess> rows;
    if (!PodTable || !PodTable->CompositionOverArea(rows)) return;
    for (const tcompositionexcess& row : rows)
        errors.Add(terrrec(213, row.Otdel, row.Pod, 0, kComposite, row.Number, row.Area, area, {}, {}));
}

void tafile::CheckExchangeValues(tfeedback* progress, Terrdbfile& errors) {
    tcheckprogress p{progress, {}};
    p.Start("Задължителни стойности", 0);
    for (const int32_t code : {220, 221, 223})
        errors.DeleteCode(code, [](const terrrec& rec) { return rec.line == 0; });
    std::vector<tmissingvalue> rows;
    if (!PodTable || !PodTable->MissingExchangeValues(rows)) return;
    for (const tmissingvalue& row : rows)
        errors.Add(terrrec(row.Code, row.Otdel, row.Pod, 0, row.Table, 0, 0, row.Field, {}, {}));
}

} // namespace qm
