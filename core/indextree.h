// `tindextree`: a balanced (AVL) search tree whose nodes are 16-byte records of one node
// store shared by every index tree of the program ("avlnode", with a free list), and whose
// items are record numbers of another store. Descendants order the items through
// CompareKey, which compares the current key (set by Insert and Delete) with an item.
// Main thread only.
#pragma once

#include "core/baseobject.h"
#include "core/recordstore.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qm {

struct tindexnode {
    int32_t left = -1;  // node number, -1 for none
    int32_t right = -1; // node number, -1 for none
    int32_t item = 0;   // record number in the indexed store
    int8_t balance = 0; // -1 left subtree one higher, 0 equal, +1 right one higher
    uint8_t reserved[3] = {};
};
static_assert(sizeof(tindexnode) == 16);

class tindextree : public tbaseobject {
public:
    // Joins the shared node store, making it on first use.
    tindextree();
    ~tindextree() override;
    tindextree(const tindextree&) = delete;
    tindextree& operator=(const tindextree&) = delete;

    // Order of two items; for descendants' own use, the tree does not call it.
    virtual int Compare(int32_t item1, int32_t item2) = 0;
    // The current key against an item: -1 before it, 0 equal, 1 after it.
    virtual int CompareKey(int32_t item) = 0;
    // An item leaving the tree through Done, or a refused duplicate. The base keeps it.
    virtual void FreeItem(int32_t item) {}

    // Inserts item (it becomes the key). Returns the item now held for that key: item, or
    // the equal one already in the tree (then item goes to FreeItem).
    int32_t Insert(int32_t item);
    // Removes the node whose item equals item (it becomes the key); true when found. The
    // removed item does not go to FreeItem.
    bool Delete(int32_t item);
    // Releases every node, children before parent, handing each item to FreeItem. The
    // destructor does this, but it cannot reach an override of FreeItem: a descendant that
    // overrides FreeItem calls Done() in its own destructor.
    void Done();

    // Node number of the root, -1 when empty.
    int32_t Root() const { return root_; }
    const tindexnode& Node(int32_t n) const { return *reinterpret_cast<const tindexnode*>(nodes_->RecPtr(n)); }
    trecordstore& NodeStore() const { return *nodes_; }

protected:
    // Fills an empty tree with items already in ascending order without equal neighbours,
    // perfectly balanced.
    void BuildBalanced(std::span<const int32_t> sorted);

    int32_t key = -1; // the item being inserted or removed

private:
    friend struct IndexNodes;
    tindexnode& N(int32_t n) { return *reinterpret_cast<tindexnode*>(nodes_->RecPtr(n)); }
    bool InsertAt(int32_t& link, int32_t& held);
    bool DeleteAt(int32_t& link, bool& found);
    bool DeleteRightmost(int32_t& link, int32_t& item);
    void FreeNodes(int32_t n);
    int32_t BuildRange(std::span<const int32_t> sorted, int& height);

    int32_t root_ = -1;
    std::shared_ptr<trecordstore> nodes_;
};

} // namespace qm
