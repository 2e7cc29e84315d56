// Values of the inventory forms that live for the whole run (the compartment shown last and
// the geographic-coordinates switch are in the engine context, core/engine.h). Tests put
// them back with ResetForestRun(). Main thread only.
#pragma once

#include <cstdint>

namespace qm {

struct tforestrun {
    // The sub-compartment form's active page, last used in the full layout (every page) and
    // in the reduced layout (three pages hidden).
    int32_t FullLayoutPage = 0;
    int32_t ReducedLayoutPage = 0;
};

tforestrun& ForestRun();
void ResetForestRun();

} // namespace qm
