/*
 * Sets up both groups of thematic maps, then the nomenclature, whose message it returns.
 */
#include "map/forest/mapstartup.h"

#include "map/cadastre/cadmaps.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"

namespace qm {

std::string InitMapModel() {
    InitCadMaps();
    BuildOrdinalMaps();
    return InitNomenclatureUnit();
}

} // namespace qm
