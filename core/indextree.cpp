/*
 * Keeps item numbers in an AVL tree by recursing on links, the int32_t fields that hold a child's
 * node number or the root, so a node is attached, replaced or removed by writing through the
 * reference. Insert and Delete set key, which CompareKey weighs against each item on the way down.
 * On the way back, each level's bool says whether the subtree below changed height, and balancing
 * goes on only while it did.
 */
#include "core/indextree.h"

#include "core/avlbalance.h"
#include "core/engine.h"

#include <algorithm>

namespace qm {

// Node access for the shared AVL rotations.
struct IndexNodes {
    tindextree& tree;
    tindexnode& N(int32_t n) { return tree.N(n); }
    static int32_t& L(tindexnode& n) { return n.left; }
    static int32_t& R(tindexnode& n) { return n.right; }
};

namespace {

constexpr uint16_t NodePageSize = 0xFF00;

int32_t NewNode(trecordstore& nodes, int32_t item) {
    tindexnode node;
    node.item = item;
    return nodes.AllocRec(&node);
}

} // namespace

tindextree::tindextree() {
    std::shared_ptr<trecordstore>& shared = Engine().AvlNodes;
    if (!shared) shared = trecordstore::InitFreeList(NodePageSize, sizeof(tindexnode), "avlnode");
    // Each tree keeps its own reference, so the store lives at least as long as the last tree
    // using it.
    nodes_ = shared;
}

tindextree::~tindextree() {
    Done();
}

int32_t tindextree::Insert(int32_t item) {
    key = item;
    int32_t held = item;
    InsertAt(root_, held);
    if (held != item) FreeItem(item);
    return held;
}

// Links a node of the current key below link. Node records never move, so link may refer
// into a node while the store grows.
bool tindextree::InsertAt(int32_t& link, int32_t& held) {
    if (link < 0) {
        link = NewNode(*nodes_, key);
        return true;
    }
    IndexNodes t{*this};
    tindexnode& node = N(link);
    // Large trees are bound by memory latency: fetch both children while the key is compared.
    if (node.left >= 0) __builtin_prefetch(nodes_->RecPtr(node.left));
    if (node.right >= 0) __builtin_prefetch(nodes_->RecPtr(node.right));
    const int c = CompareKey(node.item);
    // The && stops at the first level whose height stayed the same; the ancestors' balances still
    // hold there.
    if (c < 0) return InsertAt(node.left, held) && avl::Grew<avl::Left>(t, link);
    if (c > 0) return InsertAt(node.right, held) && avl::Grew<avl::Right>(t, link);
    held = node.item;
    return false;
}

bool tindextree::Delete(int32_t item) {
    key = item;
    bool found = false;
    DeleteAt(root_, found);
    return found;
}

bool tindextree::DeleteAt(int32_t& link, bool& found) {
    if (link < 0) return false;
    IndexNodes t{*this};
    tindexnode& node = N(link);
    const int c = CompareKey(node.item);
    if (c < 0) return DeleteAt(node.left, found) && avl::Shrank<avl::Left>(t, link);
    if (c > 0) return DeleteAt(node.right, found) && avl::Shrank<avl::Right>(t, link);
    // Kept apart from the return value, which only tells whether the height shrank: an item can be
    // found and removed with the height unchanged.
    found = true;
    if (node.left < 0 || node.right < 0) {
        const int32_t gone = link;
        // With no child this writes -1. The link must be read from node before FreeRec gives up
        // that record.
        link = node.left >= 0 ? node.left : node.right;
        nodes_->FreeRec(gone);
        return true;
    }
    // Two children: the in-order predecessor gives its item to this node.
    return DeleteRightmost(node.left, node.item) && avl::Shrank<avl::Left>(t, link);
}

bool tindextree::DeleteRightmost(int32_t& link, int32_t& item) {
    tindexnode& node = N(link);
    if (node.right >= 0) {
        IndexNodes t{*this};
        return DeleteRightmost(node.right, item) && avl::Shrank<avl::Right>(t, link);
    }
    // item refers into the node DeleteAt found, so that node stays in place and the predecessor's
    // record is freed instead.
    item = node.item;
    const int32_t gone = link;
    link = node.left;
    nodes_->FreeRec(gone);
    return true;
}

void tindextree::Done() {
    const int32_t old = root_;
    // Emptied first, so FreeItem sees an empty tree and a second Done, as from the base
    // destructor, does nothing.
    root_ = -1;
    FreeNodes(old);
}

void tindextree::FreeNodes(int32_t n) {
    if (n < 0) return;
    // A copy, as the record is freed below.
    const tindexnode node = N(n);
    FreeNodes(node.left);
    FreeNodes(node.right);
    FreeItem(node.item);
    nodes_->FreeRec(n);
}

void tindextree::BuildBalanced(std::span<const int32_t> sorted) {
    if (root_ >= 0) throw RecordStoreError("index tree: a balanced build needs an empty tree");
    int height = 0;
    root_ = BuildRange(sorted, height);
}

int32_t tindextree::BuildRange(std::span<const int32_t> sorted, int& height) {
    if (sorted.empty()) {
        height = 0;
        return -1;
    }
    // The left half is equal or one item larger, so balance comes out 0 or -1. Four items split 2
    // and 1 around sorted[2]: heights 2 and 1, balance -1, height 3.
    const size_t mid = sorted.size() / 2;
    int hl = 0, hr = 0;
    tindexnode node;
    node.left = BuildRange(sorted.first(mid), hl);
    node.right = BuildRange(sorted.subspan(mid + 1), hr);
    node.item = sorted[mid];
    node.balance = static_cast<int8_t>(hr - hl);
    height = 1 + std::max(hl, hr);
    // Stored whole, not found again to be filled in.
    return nodes_->AllocRec(&node);
}

} // namespace qm
