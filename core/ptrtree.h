// `tptrtree`: a balanced (AVL) search tree of object pointers ordered by a comparison each
// descendant supplies. The tree allocates and releases its nodes; by default it owns its
// items (FreeItem disposes them). Main thread only.
#pragma once

#include "core/baseobject.h"

#include <cstdint>

namespace qm {

struct tptrnode {
    tptrnode* left = nullptr;  // items that sort before
    tptrnode* right = nullptr; // items that sort after
    tbaseobject* item = nullptr;
    int8_t balance = 0; // -1 left subtree one higher, 0 equal, +1 right one higher
};

class tptrtree : public tbaseobject {
public:
    tptrtree() = default;
    ~tptrtree() override;
    tptrtree(const tptrtree&) = delete;
    tptrtree& operator=(const tptrtree&) = delete;

    // Walk from here: left subtree, item, right subtree gives ascending order.
    const tptrnode* Root() const { return root_; }

    // -1 when the key sorts before the item (go left), 0 when equal, 1 when after. The key
    // is the searched key or, on insertion, the new item.
    virtual int Compare(const tbaseobject* key, const tbaseobject* item) = 0;
    // Disposes an item that leaves the tree through Done, Rebuild or a refused insertion.
    // Trees that do not own their items override it with KeepItem.
    virtual void FreeItem(tbaseobject* item) { delete item; }
    static void KeepItem(tbaseobject*) {}

    // Sets item only when found.
    bool Search(const tbaseobject* key, tbaseobject*& item);
    // The item the tree holds for this key: the new one, or the one already held (then the
    // new one goes to FreeItem).
    tbaseobject* Insert(tbaseobject* item);
    // Removes the node of an equal item; the item is not disposed. Sets item only when found.
    bool Delete(const tbaseobject* key, tbaseobject*& item);
    // Re-inserts every item in pre-order after their order has changed; items that now
    // equal one already re-inserted go to FreeItem.
    void Rebuild();
    // Releases every node, children before parent, handing each item to FreeItem. The
    // destructor does this, but it cannot reach an override of FreeItem: a descendant that
    // overrides FreeItem calls Done() in its own destructor.
    void Done();

private:
    bool InsertAt(tptrnode*& link, tbaseobject* item, tbaseobject*& held);
    bool DeleteAt(tptrnode*& link, const tbaseobject* key, tbaseobject*& item, bool& found);
    bool DeleteRightmost(tptrnode*& link, tbaseobject*& item);
    void FreeNodes(tptrnode* node);
    void ReinsertPreOrder(tptrnode* node);

    tptrnode* root_ = nullptr;
};

} // namespace qm
