/*
 * Builds the hint text from a contour's name and area and the inventory or cadastral record looked
 * up for it, and finds the contour to show it for. NearestHintContour asks each document and
 * returns both contour and document, the pair ContourHintText takes. Kind 0 goes to the forest
 * text, other kinds to the cadastral one. A missing table or record only shortens the text.
 */
#include "app/contourhint.h"

#include "core/angles.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadident.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadnom.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"

#include <cmath>

namespace qm {

namespace {

// The name lookups share one signature that fills a long and a short name, so the lookup is passed
// as a function; the code goes in as decimal text.
std::string ShortName(void (*names)(std::string_view, std::string&, std::string&), int32_t code, bool shortOne) {
    std::string name, shortName;
    names(std::to_string(code), name, shortName);
    return TrimSpaces(shortOne ? shortName : name);
}

std::string ForestHint(tafile& doc, tcontour& contour) {
    std::string name;
    contour.GetName(name);
    std::string kinds;
    if (doc.Gs) {
        tpodrec rec;
        if (doc.Gs->GetPod(contour.OtdelNo, contour.Name, true, rec)) {
            const std::string vt = ShortName(GetVtNames, rec.vt, true);
            const std::string vs = ShortName(GetVsNames, rec.vs, true);
            // One found name is enough to show both lines, so the other may be blank.
            if (!vt.empty() || !vs.empty()) kinds = vt + "\n" + vs;
        }
    }
    std::string text = name + "\n" + TrimSpaces(FormatArea(contour.Area));
    if (!kinds.empty()) text += "\n" + kinds;
    return text;
}

std::string CadastreHint(tcontour& contour) {
    std::string name;
    contour.GetName(name);
    auto* group = dynamic_cast<tcadgroup*>(contour.Group);
    if (!group || group->Number < 1 || group->Number > 6) return name;
    std::string kinds;
    tzeml* territory = group->Territory;
    if (group->Number == 1 && territory && IsSgrada(contour) && territory->Tables.sg) {
        tsgrada b;
        if (territory->Tables.sg->ReadSgrada(contour.Name, b)) {
            std::string floors;
            // Floors from etaj and et2: 3 and 0 give "3", 1 and 2 give "1/2", 1 and 0 give
            // nothing.
            if (b.etaj > 1 || b.et2 > 0) floors = std::to_string(b.etaj);
            if (b.et2 > 0) floors += "/" + std::to_string(b.et2);
            kinds = floors + " " + KonstrAbbr(b.const_) + " " + FuncpAbbr(b.funcp);
        }
    } else if (IsImot(contour) && territory && territory->Tables.ke) {
        timot rec;
        if (territory->Tables.ke->FindImot(contour.Name, rec)) {
            std::string ntp, ntpShort;
            int32_t newCode = 0;
            GetNtpNames(std::to_string(rec.ke.ntp), ntp, ntpShort, newCode);
            kinds = W1251("НТП: ") + TrimSpaces(ntpShort) + "\n" + ShortName(GetVsNames, rec.ke.vs, false) + "\n" +
                    ShortName(GetVtNames, rec.ke.vt, false);
        }
    }
    std::string text = TrimSpaces(name + ";" + FormatArea(contour.Area));
    // For a building that was read, kinds holds at least two spaces, so it is trimmed before the
    // test for empty.
    if (!TrimSpaces(kinds).empty()) text += "\n" + kinds;
    return text;
}

} // namespace

std::string ContourHintText(tafile& doc, tcontour& contour) {
    return contour.Kind == 0 ? ForestHint(doc, contour) : CadastreHint(contour);
}

tcontour* NearestHintContour(tafilecollection& files, float x, float y, float maxDistance, tafile*& doc) {
    tcontour* best = nullptr;
    float bestDistance = maxDistance;
    for (int32_t i = 0; i < files.Count(); ++i) {
        tafile* d = files.Doc(i);
        // The search notes the cadastral map it found in; that note is the document's own.
        tafilec* found = d->FoundCadFile;
        tcontour* contour = nullptr;
        totdel* otdel = nullptr;
        const bool hit = d->NearestPod(contour, otdel, x, y);
        // Put back before the test for a miss, so a failed search restores it too.
        d->FoundCadFile = found;
        if (!hit || !contour) continue;
        const float distance = PointDistance(contour->LabelX, contour->LabelY, x, y);
        // Only a greater distance is rejected: a label exactly at maxDistance counts, and of two
        // equal ones the later document wins. doc stays as passed in when nothing is found.
        if (distance > bestDistance) continue;
        bestDistance = distance;
        best = contour;
        doc = d;
    }
    return best;
}

} // namespace qm
