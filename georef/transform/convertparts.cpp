/*
 * Keeps one shared set of conversion switches, created on first use.
 */
#include "georef/transform/convertparts.h"

namespace qm {

tconvertparts& ConvertParts() {
    static tconvertparts parts;
    return parts;
}

} // namespace qm
