#include "core/pointbatch.h"

namespace qm {

void tpointbatch::End() {
    const int32_t count = points_.Count();
    const int32_t added = count - first_;
    if (added <= 0) return;
    // A rebuild sorts every point; an insert walks down the tree, several times a point's
    // share of the sort, so inserting pays only for a batch small beside the points before.
    if (int64_t(added) * 8 >= first_) {
        points_.Index().Rebuild(points_);
    } else {
        for (int32_t n = first_; n < count; ++n) {
            const int32_t held = points_.Index().InsertPoint(n);
            if (held != n) points_.Link(n, held);
        }
    }
    first_ = count;
}

} // namespace qm
