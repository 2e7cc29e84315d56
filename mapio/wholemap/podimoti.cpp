/*
 * Fills the parcel-share table by intersecting each sub-compartment contour with the cadastral
 * parcels collected from the document. The parcels are gathered and sorted once; then the
 * compartments are walked in order, and each contour's shares are built up in a list of its own
 * and handed to the table in one call. The table is emptied before any of this, so the old rows
 * are gone even when the run ends early with a failed write.
 */
#include "mapio/wholemap/podimoti.h"

#include "core/codepage.h"
#include "core/collection.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadident.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "db/forest/parceltables.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/contourgroup.h"
#include "map/elements/contourops.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/tablelinks.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

namespace {

// Accepts a null progress, so the callers below need no test of their own.
void Lines(tfeedback* progress, std::string_view line1, std::string_view line2) {
    if (progress) progress->SetLines(line1, line2);
}

// The EKATTE code of the territory a parcel belongs to; empty when unknown.
std::string TerritoryOf(const tcontour& parcel) {
    // The cast gives null both for a parcel without a group and for a group of another kind, so
    // either ends in the empty code.
    const auto* group = dynamic_cast<const tcadgroup*>(parcel.Group);
    return group && group->Territory ? group->Territory->Code : std::string();
}

} // namespace

Status IntersectPodImoti(tafile& doc, tfeedback* progress) {
    if (!doc.Gs || !doc.Gs->poim) return {1, W1251("Таблицата на имотите в подотделите не е отворена.")};
    tpoimdbfile& table = *doc.Gs->poim;
    std::string line1 = W1251("Сортиране на имотите"), line2;
    Lines(progress, line1, line2);
    if (progress) progress->Reset(doc.Otdels->Count());
    table.Empty();

    // The parcels by the left edge of their bounds; a sub-compartment looks only at those
    // that begin left of its right edge.
    std::vector<tcontour*> parcels;
    if (std::unique_ptr<tcollection> found = doc.CollectCadObjects(1))
        for (tbaseobject* item : found->Items())
            parcels.push_back(static_cast<tcontour*>(item));
    // The early break in the parcel loop below relies on this order.
    std::stable_sort(parcels.begin(), parcels.end(),
                     [](const tcontour* a, const tcontour* b) { return a->Bounds.Left < b->Bounds.Left; });

    line1 = W1251("Пресичане на подотдели");
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        totdel& otdel = *doc.Otdels->At(i);
        if (progress) progress->SetPos(i);
        line2 = W1251("Отдел ") + OemToAnsiStr(otdel.Number);
        Lines(progress, line1, line2);
        if (otdel.Number.find('*') != std::string::npos) continue;
        for (tcontour* pod = otdel.Pods; pod; pod = pod->Next) {
            line2 = W1251("\tПодотдел ") + OemToAnsiStr(otdel.Number) + "/" + TrimSpaces(OemToAnsiStr(pod->Name));
            Lines(progress, line1, line2);
            tpoimlist shares;
            // The area is computed only when it is still zero, but the bounds are computed each
            // time, since both tests in the parcel loop depend on them.
            if (pod->Area == 0) pod->CalcArea();
            pod->CalcBounds();
            const float right = pod->Bounds.Right;
            for (tcontour* parcel : parcels) {
                // With a right edge of 500 and parcels beginning at 120, 480 and 510, the third
                // ends the loop, as each later one begins at 510 or beyond.
                if (parcel->Bounds.Left > right) break;
                // The order covers left edges only, so a parcel lying wholly to the left, above or
                // below still has to be dropped here.
                if (!parcel->Bounds.Overlaps(pod->Bounds)) continue;
                Lines(progress, W1251("Имот ") + FormatCadIdStr(parcel->Name, 0, true), line2);
                double area = 0;
                try {
                    ContourIntersectionArea(*pod, *parcel, area);
                } catch (const std::exception&) {
                    // One parcel that cannot be intersected does not end the run.
                    ShowMsgOk(TrimSpaces(parcel->Name));
                    continue;
                }
                // Tested on the double, before the area is narrowed to float: 0.99 is dropped, 1.0
                // is kept.
                if (area < 1.0) continue;
                tpodrec podRow;
                doc.Gs->GetPod(otdel.Number, pod->Name, true, podRow);
                tparcelrow parcelRow;
                // Without a group or its table parcelRow keeps its initial values, and the share
                // is still recorded.
                if (parcel->Group && parcel->Group->Table)
                    parcel->Group->Table->FindImot(parcel->Name, parcel->CadCode, parcelRow);
                auto* share = new tpoimrec;
                share->Init(TerritoryOf(*parcel), StrToInt64Trim(parcel->Name), static_cast<float>(area), otdel.Number,
                            pod->Name, parcelRow.Vs, podRow.vs, parcelRow.Vt, podRow.vt);
                if (shares.Insert(share) < 0) delete share; // the same parcel twice
            }
            // Called for a contour with no shares too.
            Status written = table.PutParcels(otdel.Number, pod->Name, shares);
            if (!written.ok()) return written;
        }
    }
    return {};
}

} // namespace qm
