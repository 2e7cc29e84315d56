// `tpointregistry`: the vertices of one map document. Each point is a 16-byte record of a
// "points" store; an index orders the points of their own by x, then y. A point added at
// exactly the position of an indexed point is linked to it instead of being indexed, so
// every element ending there shares one vertex: moving it moves them all, and reading any
// linked record yields the shared position. Equality is exact (float ==; a coordinate that
// is not a number sorts after every number and equals only another one). Records are only
// appended; merges are permanent. Main thread only; the const operations only read, so a
// drawing worker may read while nothing writes.
//
// Coordinates are world units (single precision, offsets from the document's reference
// point). A point number outside 0..Count()-1 raises RecordStoreError.
#pragma once

#include "core/geometry.h"
#include "core/pointindex.h"
#include "core/recordstore.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

struct tpointrec {
    float x = 0;
    float y = 0;
    int32_t link = -1; // -1: a point of its own; else the record it is merged into
    int32_t data = 0;  // the caller's value
};
static_assert(sizeof(tpointrec) == 16);

// Bytes of a page of the points store: a store of tpointrec made with this page size can hand
// its records to a registry whole (trecordstore::TakeRecords).
inline constexpr uint16_t PointPageSize = 0x7F00;

class tpointregistry : public trecordstore {
public:
    tpointregistry();
    ~tpointregistry() override;

    // Appends {x, y, -1, data} and indexes it, or links it to the equal indexed point.
    // Returns the new record's number either way, so a line's vertices are consecutive.
    int32_t AddPoint(float x, float y) { return AddPointData(x, y, 0); }
    int32_t AddPointData(float x, float y, int32_t data);

    // Record n as stored (its link not followed).
    const tpointrec& Rec(int32_t n) const { return *reinterpret_cast<const tpointrec*>(RecPtr(n)); }
    // The number of the own point reached from n through the links.
    int32_t OwnPoint(int32_t n) const {
        while (Rec(n).link >= 0)
            n = Rec(n).link;
        return n;
    }
    // The position of the own point reached from n.
    void GetPoint(int32_t n, float& x, float& y) const {
        const tpointrec& r = Rec(OwnPoint(n));
        x = r.x;
        y = r.y;
    }
    tsinglepoint GetPoint(int32_t n) const {
        const tpointrec& r = Rec(OwnPoint(n));
        return {r.x, r.y};
    }
    void GetPointData(int32_t n, float& x, float& y, int32_t& data) const;
    // Calls visit(tsinglepoint) with the position of every number first..last in order (both
    // inside 0..Count()-1): GetPoint's positions, the records read page by page rather than
    // each found by its number.
    template <class Visit> void ForEachPosition(int32_t first, int32_t last, Visit&& visit) const;
    // Sets the data of the own point reached from n.
    void SetData(int32_t n, int32_t data);
    // Moves the own point reached from n; landing on another indexed point merges it there.
    // Returns the number of the point merged (the own point that moved), -1 when none.
    int32_t MovePoint(int32_t n, float x, float y);
    // What the latest MovePoint returned (-1 before any).
    int32_t LastMerged() const { return lastMerged_; }
    // Parts record p from the point it is linked to (an own point just moves) and makes it a
    // point of its own at (x, y), with every record linked to p; landing on an indexed point
    // merges it there. Returns p when it merged, -1 otherwise.
    int32_t UnmergePoint(int32_t p, float x, float y);
    // Links record n to the own point held, which stands at the very same position (a merge
    // the index found), so no number reads another position.
    void Link(int32_t n, int32_t held) { MutableRec(n).link = held; }
    // Records are written through the operations above, which keep Generation.
    void Put(int32_t n, const void* buffer) = delete;

    // A number that changes whenever a point number of this registry may read another
    // position than before (a point moved, merged, parted, or moved by a whole-map pass) and
    // that no other registry has ever had. What a line keeps of its vertices between
    // drawings holds while it stays the same. Appending points leaves it alone: no number
    // read before reads anew.
    uint64_t Generation() const { return generation_; }

    // Walks the index over the strip rect.Left <= x <= rect.Right, left subtrees first,
    // calling visit(const tpointrec&, int32_t number, bool& stop) for every node reached.
    // Nodes outside the strip are reached too (their subtrees may hold points inside) and
    // y is not tested: the callback tests the point itself. The walk ends when visit sets
    // stop or when the caller's stop flag (any byte-like flag, read before every step) is
    // non-zero.
    template <class StopFlag, class Visit>
    void VisitInRect(const StopFlag& callerStop, const tsinglerect& rect, Visit&& visit) const;

    // Calls callback(tpointrec&, bool& stop) for every own point in number order; when it
    // returns true the record's x, y and data are written back. Ends when stop is set.
    // When a position changed the index is made anew afterwards, so that merging and the
    // spatial queries follow the new positions.
    template <class Callback> void ForEachUnique(Callback&& callback);

    // The indexed point nearest to (qx, qy) strictly nearer than distance. On success
    // distance is lowered to its distance, n is its number and x, y its position; otherwise
    // n is -1 and distance, x and y are untouched.
    bool FindNearest(float qx, float qy, float& distance, int32_t& n, float& x, float& y) const;

    tpointindex& Index() { return *index_; }
    const tpointindex& Index() const { return *index_; }

private:
    tpointrec& MutableRec(int32_t n) { return *reinterpret_cast<tpointrec*>(RecPtr(n)); }

    // Takes a number no registry has had.
    void Changed();

    std::unique_ptr<tpointindex> index_;
    int32_t lastMerged_ = -1;
    uint64_t generation_ = 0;
};

// Trivial routines the cadastral code passes where a conversion or store is expected.
inline int32_t IntIdentity(int32_t n) {
    return n;
}
inline void StoreIntValue(int32_t n, int32_t /*ignored*/, int32_t& target) {
    target = n;
}

template <class StopFlag, class Visit>
void tpointregistry::VisitInRect(const StopFlag& callerStop, const tsinglerect& rect, Visit&& visit) const {
    std::vector<int32_t> pending;
    pending.reserve(64);
    if (index_->Root() >= 0) pending.push_back(index_->Root());
    bool stop = false;
    while (!callerStop && !pending.empty()) {
        const tindexnode node = index_->Node(pending.back());
        pending.pop_back();
        const tpointrec point = Rec(node.item);
        visit(point, node.item, stop);
        if (stop) return;
        if (node.right >= 0 && point.x <= rect.Right) pending.push_back(node.right);
        // A node whose x is not a number sorts after every number: its left subtree may
        // still hold points of the strip.
        if (node.left >= 0 && !(point.x < rect.Left)) pending.push_back(node.left);
    }
}

template <class Visit> void tpointregistry::ForEachPosition(int32_t first, int32_t last, Visit&& visit) const {
    if (last < first) return;
    (void)Rec(first);
    (void)Rec(last);
    const int32_t perPage = RecordsPerPage();
    for (int32_t n = first; n <= last;) {
        const tpointrec* rec = &Rec(n);
        for (const int32_t end = std::min(last + 1, (n / perPage + 1) * perPage); n < end; ++n, ++rec) {
            const tpointrec& own = rec->link < 0 ? *rec : Rec(OwnPoint(rec->link));
            visit(tsinglepoint{own.x, own.y});
        }
    }
}

template <class Callback> void tpointregistry::ForEachUnique(Callback&& callback) {
    bool moved = false;
    bool stop = false;
    for (int32_t n = 0; n < Count() && !stop; ++n) {
        if (Rec(n).link >= 0) continue;
        tpointrec point = Rec(n);
        if (!callback(point, stop)) continue;
        tpointrec& stored = MutableRec(n);
        moved = moved || point.x != stored.x || point.y != stored.y;
        stored.x = point.x;
        stored.y = point.y;
        stored.data = point.data;
    }
    if (moved) {
        Changed();
        index_->Rebuild(*this);
    }
}

} // namespace qm
