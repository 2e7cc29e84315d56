#include "core/pointindex.h"

#include "core/avlbalance.h"
#include "core/pagememory.h"
#include "core/pointregistry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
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
// Made without a value: the sort's array of millions of keys is written once, by its
// bucket pass, not cleared first.
struct tsortkey {
    tsortkey() {}
    tsortkey(uint32_t kx, uint32_t ky, int32_t kn) : x(kx), y(ky), n(kn) {}
    uint32_t x;
    uint32_t y;
    int32_t n;
};

uint64_t Position(const tsortkey& k) {
    return uint64_t(k.x) << 32 | k.y;
}

// Calls visit(record, number) for each own point of the registry in number order. A page's
// records lie one after another: each is read without the division finding a record by its
// number makes.
template <class Visit> void ForEachOwn(const tpointregistry& registry, Visit&& visit) {
    const int32_t count = registry.Count();
    const int32_t perPage = registry.RecordsPerPage();
    for (int32_t first = 0; first < count; first += perPage) {
        const int32_t end = std::min(count, first + perPage);
        const tpointrec* rec = &registry.Rec(first);
        const tpointrec* const last = rec + (end - 1 - first);
        for (int32_t n = first; n < end; ++n, ++rec) {
            // A kilobyte ahead: the processor's own fetching ahead stops at each small page.
            __builtin_prefetch(rec + std::min<std::ptrdiff_t>(64, last - rec));
            if (rec->link < 0) visit(*rec, n);
        }
    }
}

// The buckets the keys are first spread into by x: about one for every 4 points (at most
// 2^20), each an equal share of the range low..high (that of the finite x, or of those
// sampled), so that on a map of evenly spread points a bucket is small enough to sort in the
// cache. A bucket follows x's order: x below the range (minus infinity among them) goes
// first, beyond it (plus infinity and no number among them) last, as OrderedBits orders them.
class txbuckets {
public:
    static constexpr size_t MostBuckets = size_t(1) << 20;

    txbuckets(float low, float high, size_t points)
        : count_(std::clamp<size_t>(points / 4, 1, MostBuckets)), low_(low),
          scale_(high > low ? double(count_ - 1) / (double(high) - double(low)) : 0) {}

    size_t Count() const { return count_; }
    size_t Of(float x) const {
        if (x < low_) return 0;
        // Every step is monotonic, so x's order holds; no number and beyond the range go last.
        const double at = (double(x) - double(low_)) * scale_;
        return at < double(count_ - 1) ? size_t(at) : count_ - 1;
    }

private:
    size_t count_;
    float low_;
    double scale_;
};

// Sorts keys written in number order by position; equal positions keep that order, so the
// lowest number comes first. A bucket of an evenly spread map holds a few keys, which an
// insertion sort orders without the set-up a general sort costs. A crowded bucket (the
// vertices of a boundary running along y share a narrow strip of x) is spread again into
// equal shares of the range its keys cover, x first and y once x is one value, and each share
// is sorted the same way: every split parts the smallest key from the largest, so each share
// is smaller than its bucket, and the range shrinks by the number of shares at each step. A
// strip of a few x values is spread by x and y in one step.
class tbucketsorter {
public:
    void Sort(tsortkey* begin, tsortkey* end) {
        const size_t n = size_t(end - begin);
        if (n <= 32) {
            InsertionSort(begin, end);
            return;
        }
        uint32_t xlo = begin->x, xhi = begin->x, ylo = begin->y, yhi = begin->y;
        for (const tsortkey* k = begin + 1; k < end; ++k) {
            xlo = std::min(xlo, k->x);
            xhi = std::max(xhi, k->x);
            ylo = std::min(ylo, k->y);
            yhi = std::max(yhi, k->y);
        }
        if (xlo == xhi && ylo == yhi) return; // one position, already in number order
        const size_t shares = std::min<size_t>(n / 4, 4096);
        const auto scaled = [](uint32_t offset, double scale, size_t count) {
            return std::min(size_t(double(offset) * scale), count - 1);
        };
        const uint64_t columns = uint64_t(xhi - xlo) + 1;
        if (xlo == xhi) {
            const double scale = double(shares) / (double(yhi - ylo) + 1);
            Spread(begin, end, shares, [&](const tsortkey& k) { return scaled(k.y - ylo, scale, shares); });
        } else if (columns <= shares / 2 && ylo != yhi) {
            // A few x values (a strip along y, at the float's resolution): a grid of one
            // column of shares per x, each spreading its keys by y, so that one pass does what
            // a spread by x and then by y within each x would do.
            const size_t rows = shares / size_t(columns);
            const double scale = double(rows) / (double(yhi - ylo) + 1);
            Spread(begin, end, size_t(columns) * rows,
                   [&](const tsortkey& k) { return size_t(k.x - xlo) * rows + scaled(k.y - ylo, scale, rows); });
        } else {
            const double scale = double(shares) / (double(xhi - xlo) + 1);
            Spread(begin, end, shares, [&](const tsortkey& k) { return scaled(k.x - xlo, scale, shares); });
        }
    }

private:
    static void InsertionSort(tsortkey* begin, tsortkey* end) {
        for (tsortkey* i = begin + 1; i < end; ++i) {
            const tsortkey k = *i;
            tsortkey* j = i;
            for (; j > begin && Position(*(j - 1)) > Position(k); --j)
                *j = *(j - 1);
            *j = k;
        }
    }

    // Moves the keys into `shares` shares by share(key), a share number that never falls as
    // the position grows, keeping their order within a share, and sorts each share. The
    // caller's share puts the smallest and the largest key apart, so every share is smaller
    // than the keys; if rounding ever failed that, the general sort takes them.
    template <class Share> void Spread(tsortkey* begin, tsortkey* end, size_t shares, Share share) {
        const size_t n = size_t(end - begin);
        std::vector<uint32_t> next(shares + 1, 0);
        for (const tsortkey* k = begin; k < end; ++k)
            ++next[share(*k) + 1];
        if (std::find(next.begin(), next.end(), uint32_t(n)) != next.end()) {
            std::sort(begin, end, [](const tsortkey& a, const tsortkey& b) {
                const uint64_t pa = Position(a), pb = Position(b);
                return pa != pb ? pa < pb : a.n < b.n;
            });
            return;
        }
        for (size_t s = 1; s <= shares; ++s)
            next[s] += next[s - 1];
        if (scratch_.size() < n) scratch_.resize(n);
        for (const tsortkey* k = begin; k < end; ++k)
            scratch_[next[share(*k)]++] = *k;
        std::copy(scratch_.begin(), scratch_.begin() + std::ptrdiff_t(n), begin);
        // Each share's place now ends where the next one begins.
        tsortkey* from = begin;
        for (size_t s = 0; s < shares; ++s) {
            tsortkey* const to = begin + next[s];
            Sort(from, to);
            from = to;
        }
    }

    std::vector<tsortkey> scratch_;
};

// The range of x the buckets share out and about how many own points there are: from every
// record of a small registry, from every 64th of a large one, which saves a whole pass over
// its records. Points beyond a sampled range go to the first or last bucket, which the bucket
// sort spreads again: the range only decides how well the keys spread, never their order.
struct tsample {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    size_t own = 0;
};

tsample SampleOwn(const tpointregistry& registry) {
    const int32_t count = registry.Count();
    const int32_t step = count >= (1 << 16) ? 64 : 1;
    tsample sample;
    for (int32_t n = 0; n < count; n += step) {
        const tpointrec& rec = registry.Rec(n);
        if (rec.link >= 0) continue;
        if (std::isfinite(rec.x)) {
            sample.low = std::min(sample.low, rec.x);
            sample.high = std::max(sample.high, rec.x);
        }
        sample.own += size_t(step);
    }
    return sample;
}

// The own points sorted by position, then number, with every own point that shares a position
// with a lower-numbered one linked to it; returns the numbers of the points that stay. The keys
// are spread into buckets by x, written straight from the registry into their bucket's place
// (the points of a line lie near each other, so the writes stay in a few buckets at a time).
// Equal positions share a bucket, so each bucket, small enough to stay in the cache, is sorted
// and its equal neighbours linked on its own. The registry is read twice in order (the sizes
// of the buckets, then the keys), which costs less than one pass of random moves over the keys.
tlargevector<int32_t> SortedUniqueOwn(tpointregistry& registry) {
    const tsample sample = SampleOwn(registry);
    const txbuckets buckets(sample.low, sample.high, sample.own);
    std::vector<uint32_t> next(buckets.Count() + 1, 0);
    ForEachOwn(registry, [&](const tpointrec& rec, int32_t) { ++next[buckets.Of(rec.x) + 1]; });
    for (size_t b = 1; b <= buckets.Count(); ++b)
        next[b] += next[b - 1];
    const size_t own = next[buckets.Count()];
    tlargevector<tsortkey> keys(own);
    ForEachOwn(registry, [&](const tpointrec& rec, int32_t n) {
        keys[next[buckets.Of(rec.x)]++] = tsortkey(OrderedBits(rec.x), OrderedBits(rec.y), n);
    });
    tlargevector<int32_t> unique;
    unique.reserve(own);
    // Each bucket's place now ends where the next one begins.
    tsortkey* const first = keys.data();
    tsortkey* begin = first;
    tbucketsorter sorter;
    for (size_t b = 0; b < buckets.Count(); ++b) {
        tsortkey* const end = first + next[b];
        sorter.Sort(begin, end);
        for (const tsortkey* k = begin; k < end;) {
            unique.push_back(k->n);
            const uint64_t at = Position(*k);
            for (++k; k < end && Position(*k) == at; ++k)
                registry.Link(k->n, unique.back());
        }
        begin = end;
    }
    return unique;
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
    if (links_.Count() > n) return;
    const int32_t more = n + 1 - links_.Count();
    links_.AppendCopies(more, &none);
    balances_.AppendCopies(more, &level);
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

// The subtree of sorted[lo, hi) has its middle, sorted[(lo + hi) / 2], at its root and the two
// halves below it; its height is the bit width of its size. The ranges wait on a stack (at most
// one per level) rather than in recursive calls.
int32_t tpointindex::LinkBalanced(std::span<const int32_t> sorted) {
    if (sorted.empty()) return -1;
    struct trange {
        size_t lo, hi;
    };
    const auto middle = [&](size_t lo, size_t hi) { return lo < hi ? sorted[lo + (hi - lo) / 2] : -1; };
    std::vector<trange> pending{{0, sorted.size()}};
    while (!pending.empty()) {
        const auto [lo, hi] = pending.back();
        pending.pop_back();
        const size_t mid = lo + (hi - lo) / 2;
        const tnode node = N(sorted[mid]);
        node.left = middle(lo, mid);
        node.right = middle(mid + 1, hi);
        node.balance = static_cast<int8_t>(std::bit_width(hi - mid - 1) - std::bit_width(mid - lo));
        if (mid + 1 < hi) pending.push_back({mid + 1, hi});
        if (lo < mid) pending.push_back({lo, mid});
    }
    return middle(0, sorted.size());
}

void tpointindex::Rebuild(tpointregistry& registry) {
    root_ = -1;
    // A rebuild follows a whole file's points: the stores are as large as they will be for
    // now, and the room kept for more goes back before the sort takes its own.
    registry.ReleaseUnused();
    // The own points' positions are sorted as plain keys, so that the sort never reaches
    // into the store.
    const tlargevector<int32_t> unique = SortedUniqueOwn(registry);
    const int32_t count = registry.Count();
    if (count > 0) Reserve(count - 1);
    root_ = LinkBalanced(unique);
    links_.ReleaseUnused();
    balances_.ReleaseUnused();
}

} // namespace qm
