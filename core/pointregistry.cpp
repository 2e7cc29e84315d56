#include "core/pointregistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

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

namespace {

// The position as one unsigned key whose order is that of ComparePositions: x in the high
// half, y in the low, each a float's bits turned so that unsigned order is numeric order,
// -0 as +0 (they are equal) and every NaN as the largest key (after every number, equal to
// each other).
uint32_t OrderedBits(float v) {
    if (std::isnan(v)) return 0xFFFFFFFFu;
    if (v == 0) v = 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

struct tsortkey {
    uint64_t position;
    int32_t n;
    bool operator<(const tsortkey& other) const {
        return position < other.position || (position == other.position && n < other.n);
    }
};

// Sorts by position, then number. The keys are spread first by their top 16 bits into
// buckets kept in order (one pass, as a counting sort), and each bucket, small enough to stay
// in the cache, is sorted on its own: far less memory traffic than one sort of the whole.
void SortKeys(std::vector<tsortkey>& keys) {
    constexpr size_t Buckets = size_t(1) << 16;
    if (keys.size() < 4096) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    std::vector<uint32_t> start(Buckets + 1, 0);
    for (const tsortkey& k : keys)
        ++start[(k.position >> 48) + 1];
    for (size_t b = 1; b <= Buckets; ++b)
        start[b] += start[b - 1];
    std::vector<tsortkey> spread(keys.size());
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const tsortkey& k : keys)
        spread[next[k.position >> 48]++] = k;
    for (size_t b = 0; b < Buckets; ++b)
        if (start[b + 1] - start[b] > 1) std::sort(spread.begin() + start[b], spread.begin() + start[b + 1]);
    keys.swap(spread);
}

} // namespace

void tpointindex::Rebuild(tpointregistry& registry) {
    Done();
    // The own points' positions are copied once and sorted as plain keys, so that the sort
    // never reaches into the store.
    std::vector<tsortkey> own;
    own.reserve(static_cast<size_t>(registry.Count()));
    for (int32_t n = 0; n < registry.Count(); ++n) {
        const tpointrec& rec = registry.Rec(n);
        if (rec.link < 0) own.push_back({(uint64_t(OrderedBits(rec.x)) << 32) | OrderedBits(rec.y), n});
    }
    SortKeys(own);
    // Of the points sharing a position the first (lowest number) stays; the others link to it.
    std::vector<int32_t> unique;
    unique.reserve(own.size());
    const tsortkey* kept = nullptr;
    for (const tsortkey& k : own) {
        if (kept && kept->position == k.position) {
            tpointrec rec = registry.Rec(k.n);
            rec.link = kept->n;
            registry.Put(k.n, &rec);
        } else {
            unique.push_back(k.n);
            kept = &k;
        }
    }
    std::vector<tsortkey>().swap(own);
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
