/*
 * Turns scale denominators into index ranges by a first-match search of an ascending table.
 */
#include "core/scalerange.h"

#include "core/engine.h"

namespace qm {

uint8_t ScaleIndex(float denominator) {
    // A denominator of 12000 passes 10000 at index 9 and stops at 25000, giving 10.
    for (uint8_t i = 0; i < 20; ++i)
        if (MapScales[i] >= denominator) return i;
    return 20;
}

void SetScaleRange(tscalerange& range, float smallest, float largest) {
    range.Low = ScaleIndex(smallest);
    range.High = ScaleIndex(largest);
}

void InitDefaultScaleRanges() {
    for (size_t kind = 0; kind < DefaultScaleLimits.size(); ++kind)
        SetScaleRange(Engine().DefaultScaleRanges[kind], 0, DefaultScaleLimits[kind]);
}

} // namespace qm
