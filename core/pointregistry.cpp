#include "core/pointregistry.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>

namespace qm {

tpointregistry::tpointregistry() : trecordstore(PointPageSize, sizeof(tpointrec), "points") {
    index_ = std::make_unique<tpointindex>(*this);
    Changed();
}

void tpointregistry::Changed() {
    // One count for every registry of the process, so that a line moved to another registry
    // never finds the number it kept.
    static std::atomic<uint64_t> generations{0};
    generation_ = generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

tpointregistry::~tpointregistry() {
    index_.reset();
}

int32_t tpointregistry::AddPointData(float x, float y, int32_t data) {
    const tpointrec rec{x, y, -1, data};
    const int32_t n = Append(&rec);
    const int32_t held = index_->InsertPoint(n);
    if (held != n) MutableRec(n).link = held;
    return n;
}

void tpointregistry::GetPointData(int32_t n, float& x, float& y, int32_t& data) const {
    const tpointrec& r = Rec(OwnPoint(n));
    x = r.x;
    y = r.y;
    data = r.data;
}

void tpointregistry::SetData(int32_t n, int32_t data) {
    MutableRec(OwnPoint(n)).data = data;
}

int32_t tpointregistry::MovePoint(int32_t n, float x, float y) {
    lastMerged_ = UnmergePoint(OwnPoint(n), x, y);
    return lastMerged_;
}

int32_t tpointregistry::UnmergePoint(int32_t p, float x, float y) {
    // An own point leaves the index first, so it is never entered twice.
    if (Rec(p).link < 0) index_->DeletePoint(p);
    Changed();
    tpointrec& rec = MutableRec(p);
    rec.x = x;
    rec.y = y;
    rec.link = -1;
    const int32_t held = index_->InsertPoint(p);
    if (held == p) return -1;
    MutableRec(p).link = held;
    return p;
}

bool tpointregistry::FindNearest(float qx, float qy, float& distance, int32_t& n, float& x, float& y) const {
    n = -1;
    float best = distance;
    std::vector<int32_t> pending;
    pending.reserve(64);
    if (index_->Root() >= 0) pending.push_back(index_->Root());
    while (!pending.empty()) {
        const tindexnode& node = index_->Node(pending.back());
        pending.pop_back();
        const tpointrec& p = Rec(node.item);
        const auto d = static_cast<float>(PointDistanceD2(qx, qy, p.x, p.y));
        if (d < best) {
            best = d;
            n = node.item;
        }
        // A subtree on the far side of the query in x is skipped once the gap in x alone
        // reaches the best distance; the near side is pushed last so it is visited first.
        // The gap is taken in double so that rounding never skips a nearer point.
        const double gap = static_cast<double>(qx) - p.x;
        if (p.x < qx) {
            if (node.left >= 0 && gap <= best) pending.push_back(node.left);
            if (node.right >= 0) pending.push_back(node.right);
        } else {
            if (node.right >= 0 && -gap <= best) pending.push_back(node.right);
            if (node.left >= 0) pending.push_back(node.left);
        }
    }
    if (n < 0) return false;
    distance = best;
    x = Rec(n).x;
    y = Rec(n).y;
    return true;
}

} // namespace qm
