#include "core/pointindex.h"

#include "core/avlbalance.h"
#include "core/pointregistry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace qm {

// The tree as the rebalancing steps see it.
struct PointIndexNodes {
    tpointindex& index;
    tpointindex::tnode N(int32_t n) { return index.N(n); }
    static int32_t& L(const tpointindex::tnode& n) { return n.left; }
    static int32_t& R(const tpointindex::tnode& n) { return n.right; }
};

namespace {

// Pages of the two node stores, the largest a page can be for their records.
constexpr uint16_t LinksPageSize = 0xFFF8;
constexpr uint16_t BalancesPageSize = 0xFFFF;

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

// A coordinate as an unsigned key whose order is that of CompareCoordinates: a float's bits
// turned so that unsigned order is numeric order, -0 as +0 (they are equal) and every NaN as
// the largest key (after every number, equal to each other).
uint32_t OrderedBits(float v) {
    if (std::isnan(v)) return 0xFFFFFFFFu;
    if (v == 0) v = 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// A position as its two ordered coordinate keys, and the point's number: 12 bytes, so that
// the keys of millions of points take three quarters of the room a 64-bit key would.
struct tsortkey {
    uint32_t x;
    uint32_t y;
    int32_t n;
};

bool Before(const tsortkey& a, const tsortkey& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.n < b.n;
}

// Sorts by position, then number, in place. The keys are spread by x over the range x covers
// into at most 65 536 buckets: one counting pass, then each key swapped straight to its
// bucket (no second array), and each bucket, small enough to stay in the cache, is sorted on
// its own.
void SortKeys(std::span<tsortkey> keys) {
    constexpr uint32_t Buckets = uint32_t(1) << 16;
    if (keys.size() < 4096) {
        std::sort(keys.begin(), keys.end(), Before);
        return;
    }
    uint32_t low = UINT32_MAX, high = 0;
    for (const tsortkey& k : keys) {
        low = std::min(low, k.x);
        high = std::max(high, k.x);
    }
    int shift = 0;
    while (((high - low) >> shift) >= Buckets)
        ++shift;
    const auto bucket = [low, shift](const tsortkey& k) { return (k.x - low) >> shift; };
    const size_t used = size_t(bucket({high, 0, 0})) + 1;
    std::vector<uint32_t> start(used + 1, 0);
    for (const tsortkey& k : keys)
        ++start[bucket(k) + 1];
    for (size_t b = 1; b <= used; ++b)
        start[b] += start[b - 1];
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t b = 0; b < used; ++b)
        while (next[b] < start[b + 1]) {
            // The key at the bucket's next free place goes where it belongs, and the key it
            // displaces after it, until one belongs here.
            tsortkey k = keys[next[b]];
            for (uint32_t kb = bucket(k); kb != b; kb = bucket(k))
                std::swap(k, keys[next[kb]++]);
            keys[next[b]++] = k;
        }
    for (size_t b = 0; b < used; ++b)
        if (start[b + 1] - start[b] > 1) std::sort(keys.begin() + start[b], keys.begin() + start[b + 1], Before);
}

} // namespace

tpointindex::tpointindex(const tpointregistry& registry)
    : registry_(registry), links_(LinksPageSize, sizeof(tlinks), "pointlinks"),
      balances_(BalancesPageSize, 1, "pointbal") {}

void tpointindex::SetKey(int32_t i) {
    const tpointrec& rec = registry_.Rec(i);
    key_ = i;
    keyX_ = rec.x;
    keyY_ = rec.y;
}

void tpointindex::Reserve(int32_t n) {
    const tlinks none;
    const int8_t level = 0;
    while (links_.Count() <= n) {
        links_.Append(&none);
        balances_.Append(&level);
    }
}

int tpointindex::CompareKey(int32_t j) const {
    const tpointrec& b = registry_.Rec(j);
    return ComparePositions(keyX_, keyY_, b.x, b.y);
}

int32_t tpointindex::InsertPoint(int32_t i) {
    Reserve(i);
    SetKey(i);
    int32_t held = i;
    InsertAt(root_, held);
    return held;
}

// Links the node of the key below link. Node records never move, so link may refer into a
// node while the stores grow.
bool tpointindex::InsertAt(int32_t& link, int32_t& held) {
    if (link < 0) {
        const tnode node = N(key_);
        node.left = node.right = -1;
        node.balance = 0;
        link = key_;
        return true;
    }
    PointIndexNodes t{*this};
    const tnode node = N(link);
    // Large trees are bound by memory latency: fetch both children while the key is compared.
    for (const int32_t child : {node.left, node.right})
        if (child >= 0) {
            __builtin_prefetch(registry_.RecPtr(child));
            __builtin_prefetch(links_.RecPtr(child));
        }
    const int c = CompareKey(link);
    if (c < 0) return InsertAt(node.left, held) && avl::Grew<avl::Left>(t, link);
    if (c > 0) return InsertAt(node.right, held) && avl::Grew<avl::Right>(t, link);
    held = link;
    return false;
}

bool tpointindex::DeletePoint(int32_t i) {
    if (root_ < 0) return false;
    SetKey(i);
    bool found = false;
    DeleteAt(root_, found);
    return found;
}

bool tpointindex::DeleteAt(int32_t& link, bool& found) {
    if (link < 0) return false;
    PointIndexNodes t{*this};
    const tnode node = N(link);
    const int c = CompareKey(link);
    if (c < 0) return DeleteAt(node.left, found) && avl::Shrank<avl::Left>(t, link);
    if (c > 0) return DeleteAt(node.right, found) && avl::Shrank<avl::Right>(t, link);
    found = true;
    if (node.left < 0 || node.right < 0) {
        link = node.left >= 0 ? node.left : node.right;
        return true;
    }
    // Two children: a node belongs to its point, so the in-order predecessor's node takes
    // this node's place, links and balance (no item moves between nodes).
    int32_t moved = -1;
    const bool shrank = DetachRightmost(node.left, moved);
    const tnode into = N(moved);
    into.left = node.left;
    into.right = node.right;
    into.balance = node.balance;
    link = moved;
    return shrank && avl::Shrank<avl::Left>(t, link);
}

// Takes the rightmost node of the subtree at link out of it; node is its number.
bool tpointindex::DetachRightmost(int32_t& link, int32_t& node) {
    const tnode n = N(link);
    if (n.right >= 0) {
        PointIndexNodes t{*this};
        return DetachRightmost(n.right, node) && avl::Shrank<avl::Right>(t, link);
    }
    node = link;
    link = n.left;
    return true;
}

int32_t tpointindex::BuildRange(std::span<const int32_t> sorted, int& height) {
    if (sorted.empty()) {
        height = 0;
        return -1;
    }
    const size_t mid = sorted.size() / 2;
    int hl = 0, hr = 0;
    const int32_t left = BuildRange(sorted.first(mid), hl);
    const int32_t right = BuildRange(sorted.subspan(mid + 1), hr);
    const int32_t n = sorted[mid];
    const tnode node = N(n);
    node.left = left;
    node.right = right;
    node.balance = static_cast<int8_t>(hr - hl);
    height = 1 + std::max(hl, hr);
    return n;
}

void tpointindex::Rebuild(tpointregistry& registry) {
    root_ = -1;
    // The own points' positions are copied once and sorted as plain keys, so that the sort
    // never reaches into the store. A page's records lie one after another: each is read
    // without the division finding a record by its number makes.
    const int32_t count = registry.Count();
    const int32_t perPage = registry.RecordsPerPage();
    std::vector<tsortkey> own;
    own.reserve(static_cast<size_t>(count));
    for (int32_t first = 0; first < count; first += perPage) {
        const tpointrec* rec = &registry.Rec(first);
        for (int32_t n = first, end = std::min(count, first + perPage); n < end; ++n, ++rec)
            if (rec->link < 0) own.push_back({OrderedBits(rec->x), OrderedBits(rec->y), n});
    }
    SortKeys(own);
    // Of the points sharing a position the first (lowest number) stays; the others link to it.
    std::vector<int32_t> unique;
    unique.reserve(own.size());
    const tsortkey* kept = nullptr;
    for (const tsortkey& k : own) {
        if (kept && kept->x == k.x && kept->y == k.y) {
            tpointrec rec = registry.Rec(k.n);
            rec.link = kept->n;
            registry.Put(k.n, &rec);
        } else {
            unique.push_back(k.n);
            kept = &k;
        }
    }
    // The keys go before the nodes are made: they are the larger.
    std::vector<tsortkey>().swap(own);
    if (count > 0) Reserve(count - 1);
    int height = 0;
    root_ = BuildRange(unique, height);
}

} // namespace qm
