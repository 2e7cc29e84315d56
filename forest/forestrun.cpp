/*
 * Holds one shared object, which a reset overwrites in place.
 */
#include "forest/forestrun.h"

namespace qm {

tforestrun& ForestRun() {
    static tforestrun run;
    return run;
}

void ResetForestRun() {
    ForestRun() = tforestrun{};
}

} // namespace qm
