#include "core/pointregistry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qm {

namespace {

constexpr uint16_t PointPageSize = 0x7F00;

// Exact comparison of two coordinates. A coordinate that is not a number (a damaged file,
// a failed conversion) sorts after every number and equals only another such coordinate:
// the order stays total, so such a point can never be merged with a real one nor break
// the index.
int CompareCoordinates(float a, float b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    const bool aNaN = std::isnan(a);
    return aNaN == std::isnan(b) ? 0 : aNaN ? 1 : -1;
}

int ComparePositions(float ax, float ay, float bx, float by) {
    const int c = CompareCoordinates(ax, bx);
    return c != 0 ? c : CompareCoordinates(ay, by);
}

// A coordinate as an unsigned integer that sorts as CompareCoordinates: numbers in their
// order with -0 as 0, then every coordinate that is not a number, all alike.
uint32_t SortingKey(float v) {
    if (std::isnan(v)) return UINT32_MAX;
    if (v == 0) v = 0;
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return (u & 0x80000000u) ? ~u : u | 0x80000000u;
}

} // namespace

int tpointindex::Compare(int32_t i, int32_t j) {
    const tpointrec& a = registry_.Rec(i);
    const tpointrec& b = registry_.Rec(j);
    return ComparePositions(a.x, a.y, b.x, b.y);
}

int tpointindex::CompareKey(int32_t j) {
    const tpointrec& b = registry_.Rec(j);
    return ComparePositions(keyPoint_.x, keyPoint_.y, b.x, b.y);
}

int32_t tpointindex::InsertPoint(int32_t i) {
    keyPoint_ = registry_.Rec(i);
    return Insert(i);
}

bool tpointindex::DeletePoint(int32_t i) {
    keyPoint_ = registry_.Rec(i);
    return Delete(i);
}

void tpointindex::Rebuild(tpointregistry& registry) {
    Done();
    // The own points' positions are copied once, as integers in the order of
    // ComparePositions, and sorted in place, so that the sort compares plain integers rather
    // than reaching into the store (or testing for numbers) in every comparison.
    struct tkey {
        uint32_t x, y;
        int32_t n;
        uint64_t Position() const { return uint64_t(x) << 32 | y; }
    };
    std::vector<tkey> own;
    own.reserve(static_cast<size_t>(registry.Count()));
    for (int32_t n = 0; n < registry.Count(); ++n) {
        const tpointrec& rec = registry.Rec(n);
        if (rec.link < 0) own.push_back({SortingKey(rec.x), SortingKey(rec.y), n});
    }
    std::sort(own.begin(), own.end(), [](const tkey& a, const tkey& b) {
        const uint64_t pa = a.Position(), pb = b.Position();
        return pa < pb || (pa == pb && a.n < b.n);
    });
    // Of the points sharing a position the first (lowest number) stays; the others link to it.
    std::vector<int32_t> unique;
    unique.reserve(own.size());
    const tkey* kept = nullptr;
    for (const tkey& k : own) {
        if (kept && kept->Position() == k.Position()) {
            tpointrec rec = registry.Rec(k.n);
            rec.link = kept->n;
            registry.Put(k.n, &rec);
        } else {
            unique.push_back(k.n);
            kept = &k;
        }
    }
    std::vector<tkey>().swap(own);
    BuildBalanced(unique);
}

tpointregistry::tpointregistry() : trecordstore(PointPageSize, sizeof(tpointrec), "points") {
    index_ = std::make_unique<tpointindex>(*this);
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
