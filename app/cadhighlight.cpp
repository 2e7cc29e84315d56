/*
 * Looks remembered map and contour pointers up in the lists of maps now attached to the documents,
 * and gives a pointer back, or says yes, only when such a list still holds it.
 */
#include "app/cadhighlight.h"

#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/elements/contour.h"
#include "map/elements/contourgroup.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"

namespace qm {

tafilec* CurrentCadMap(tafile& doc) {
    auto* maps = dynamic_cast<tafilecs*>(doc.CadFiles.get());
    if (!maps || maps->Count() == 0) return nullptr;
    // FoundCadFile counts only while it is in the list; a null or detached one falls through to
    // the second loop.
    for (int32_t i = 0; i < maps->Count(); ++i)
        if (maps->Item(i) == doc.FoundCadFile) return doc.FoundCadFile;
    for (int32_t i = 0; i < maps->Count(); ++i)
        if (maps->Item(i)->FoundContour) return maps->Item(i);
    return nullptr;
}

bool CadContourAlive(const tafilecollection& files, const tafilec* map, const tcontour* contour) {
    if (!map || !contour) return false;
    for (int32_t d = 0; d < files.Count(); ++d) {
        const auto* maps = dynamic_cast<const tafilecs*>(files.Doc(d)->CadFiles.get());
        for (int32_t i = 0; maps && i < maps->Count(); ++i) {
            if (maps->Item(i) != map) continue;
            if (!maps->Visible(*map)) return false;
            bool found = false;
            // ForEachGroup is not stopped by a hit; the !found test just makes the later groups
            // skip their contours.
            map->ForEachGroup([&](tzeml&, tcadgroup& group) {
                for (tcontour* c = group.First(); c && !found; c = NextInGroup(*c))
                    found = c == contour;
            });
            return found;
        }
    }
    return false;
}

} // namespace qm
