// `tpointindex`: the index of a point registry's own points, a balanced (AVL) search tree
// ordered by x, then y. Its nodes run parallel to the registry's records: node n is the node
// of point n, so a node needs no item and no free list, only its two links (8 bytes) and its
// balance (1 byte). A point merged into another keeps an unused node. Main thread only; the
// const operations only read.
#pragma once

#include "core/indextree.h"
#include "core/recordstore.h"

#include <cstdint>
#include <span>

namespace qm {

class tpointregistry;
struct tpointrec;

class tpointindex {
public:
    explicit tpointindex(const tpointregistry& registry);
    tpointindex(const tpointindex&) = delete;
    tpointindex& operator=(const tpointindex&) = delete;

    // Enters point i; returns the equal point already indexed, or i.
    int32_t InsertPoint(int32_t i);
    // Removes the point equal to point i; true when found.
    bool DeletePoint(int32_t i);
    // Makes the index anew from the registry's own points. Own points that now share a
    // position are merged into the lowest-numbered of them.
    void Rebuild(tpointregistry& registry);

    // The root's node (its point's number), -1 when empty.
    int32_t Root() const { return root_; }
    // Node n as a tree node: its links, balance, and item n.
    tindexnode Node(int32_t n) const {
        const tlinks& l = Links(n);
        tindexnode node;
        node.left = l.left;
        node.right = l.right;
        node.item = n;
        node.balance = Balance(n);
        return node;
    }

    // The bytes the pages of its nodes take.
    int64_t NodeBytes() const {
        return int64_t(links_.PageCount()) * links_.PageSize() + int64_t(balances_.PageCount()) * balances_.PageSize();
    }

    // The merging tolerance the cadastral map file stores and reads back. Merging itself
    // is exact.
    float Tolerance = 0.01f;

private:
    struct tlinks {
        int32_t left = -1;  // node number, -1 for none
        int32_t right = -1; // node number, -1 for none
    };
    // A node as the rebalancing steps see it, in the two stores.
    struct tnode {
        int32_t& left;
        int32_t& right;
        int8_t& balance;
    };
    friend struct PointIndexNodes;

    const tlinks& Links(int32_t n) const { return *reinterpret_cast<const tlinks*>(links_.RecPtr(n)); }
    int8_t Balance(int32_t n) const { return *reinterpret_cast<const int8_t*>(balances_.RecPtr(n)); }
    tnode N(int32_t n) {
        tlinks& l = *reinterpret_cast<tlinks*>(links_.RecPtr(n));
        return {l.left, l.right, *reinterpret_cast<int8_t*>(balances_.RecPtr(n))};
    }
    // Nodes exist up to point n.
    void Reserve(int32_t n);
    // Point i becomes the key.
    void SetKey(int32_t i);
    // The point being inserted or removed against point j by x, then y; exact.
    int CompareKey(int32_t j) const;
    bool InsertAt(int32_t& link, int32_t& held);
    bool DeleteAt(int32_t& link, bool& found);
    bool DetachRightmost(int32_t& link, int32_t& node);
    // Links the sorted points, without equal neighbours, into a perfectly balanced tree;
    // returns its root.
    int32_t LinkBalanced(std::span<const int32_t> sorted);

    const tpointregistry& registry_;
    trecordstore links_;
    trecordstore balances_;
    int32_t root_ = -1;
    int32_t key_ = -1;          // the point being inserted or removed
    float keyX_ = 0, keyY_ = 0; // its position
};

} // namespace qm
