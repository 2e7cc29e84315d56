// `tpointbatch`: many points added to a registry at once, as a reader of a whole file adds
// them. Each is appended as a point of its own, and the index takes the batch in when it
// ends: one by one when the batch is small beside the points before it, otherwise by one
// rebuild. Either way every new point is linked to the first point at its position, the
// very links AddPoint one by one gives, in a fraction of the time for a large batch.
//
// Until the batch ends its points are neither merged nor indexed: nothing may look them up,
// move them or call AddPoint on the registry meanwhile (reading their positions is fine,
// they sit where their merged points would). The batch ends by End() or when it goes out of
// scope, an exception included, so the points appended before a failure still join the
// index. Main thread only.
#pragma once

#include "core/pointregistry.h"

#include <cstdint>

namespace qm {

class tpointbatch {
public:
    explicit tpointbatch(tpointregistry& points) : points_(points), first_(points.Count()) {}
    ~tpointbatch() { End(); }
    tpointbatch(const tpointbatch&) = delete;
    tpointbatch& operator=(const tpointbatch&) = delete;

    // Appends {x, y, -1, 0}; returns its number.
    int32_t Add(float x, float y) {
        const tpointrec rec{x, y, -1, 0};
        return points_.AppendRecord(rec);
    }
    // Indexes the points added so far; the batch may go on after it.
    void End();

private:
    tpointregistry& points_;
    int32_t first_; // the first point not yet indexed
};

} // namespace qm
