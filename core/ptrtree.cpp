/*
 * Keeps object pointers in a height-balanced binary tree, descending by Compare and repairing the
 * balance on the way back up. The insertion and deletion helpers take the parent's link by
 * reference, so they can attach, replace or drop a node without parent pointers. Their bool result
 * tells whether that subtree's height changed; when it did not, the levels above skip rebalancing.
 */
#include "core/ptrtree.h"

#include "core/avlbalance.h"

namespace qm {

namespace {

// Node access for the shared AVL rotations.
struct PtrNodes {
    static tptrnode& N(tptrnode* n) { return *n; }
    static tptrnode*& L(tptrnode& n) { return n.left; }
    static tptrnode*& R(tptrnode& n) { return n.right; }
};

} // namespace

tptrtree::~tptrtree() {
    Done();
}

bool tptrtree::Search(const tbaseobject* key, tbaseobject*& item) {
    tptrnode* node = root_;
    while (node) {
        const int c = Compare(key, node->item);
        if (c == 0) {
            item = node->item;
            return true;
        }
        node = c < 0 ? node->left : node->right;
    }
    return false;
}

tbaseobject* tptrtree::Insert(tbaseobject* item) {
    // InsertAt changes held only on meeting an equal item. Inserting the very pointer the tree
    // already holds leaves the two the same, so it is not freed while still in use.
    tbaseobject* held = item;
    InsertAt(root_, item, held);
    if (held != item) FreeItem(item);
    return held;
}

bool tptrtree::InsertAt(tptrnode*& link, tbaseobject* item, tbaseobject*& held) {
    if (!link) {
        link = new tptrnode{nullptr, nullptr, item, 0};
        return true;
    }
    PtrNodes t;
    const int c = Compare(item, link->item);
    if (c < 0) return InsertAt(link->left, item, held) && avl::Grew<avl::Left>(t, link);
    if (c > 0) return InsertAt(link->right, item, held) && avl::Grew<avl::Right>(t, link);
    held = link->item;
    return false;
}

bool tptrtree::Delete(const tbaseobject* key, tbaseobject*& item) {
    bool found = false;
    DeleteAt(root_, key, item, found);
    return found;
}

bool tptrtree::DeleteAt(tptrnode*& link, const tbaseobject* key, tbaseobject*& item, bool& found) {
    if (!link) return false;
    PtrNodes t;
    const int c = Compare(key, link->item);
    if (c < 0) return DeleteAt(link->left, key, item, found) && avl::Shrank<avl::Left>(t, link);
    if (c > 0) return DeleteAt(link->right, key, item, found) && avl::Shrank<avl::Right>(t, link);
    found = true;
    // Handed out first, because with two children the predecessor's item overwrites this node's.
    item = link->item;
    tptrnode* node = link;
    // Deleting 5 above 3 and 8, where 3 has a right child 4, skips this branch: 4 moves into 5's
    // node and the node that held 4 is freed.
    if (!node->right || !node->left) {
        link = node->left ? node->left : node->right;
        delete node;
        return true;
    }
    // Two children: the in-order predecessor gives its item to this node.
    return DeleteRightmost(node->left, node->item) && avl::Shrank<avl::Left>(t, link);
}

bool tptrtree::DeleteRightmost(tptrnode*& link, tbaseobject*& item) {
    if (link->right) {
        PtrNodes t;
        return DeleteRightmost(link->right, item) && avl::Shrank<avl::Right>(t, link);
    }
    tptrnode* node = link;
    item = node->item;
    link = node->left;
    delete node;
    return true;
}

void tptrtree::Rebuild() {
    tptrnode* old = root_;
    // Starts an empty tree, so that Insert compares only with items already placed in the new
    // order.
    root_ = nullptr;
    ReinsertPreOrder(old);
}

void tptrtree::ReinsertPreOrder(tptrnode* node) {
    if (!node) return;
    // Links and item are saved before the node is deleted, since the recursion still needs them.
    tptrnode* left = node->left;
    tptrnode* right = node->right;
    tbaseobject* item = node->item;
    delete node;
    Insert(item);
    ReinsertPreOrder(left);
    ReinsertPreOrder(right);
}

void tptrtree::Done() {
    tptrnode* old = root_;
    // Cleared first, so a second Done, such as the destructor's after a descendant's own, finds
    // nothing to free.
    root_ = nullptr;
    FreeNodes(old);
}

void tptrtree::FreeNodes(tptrnode* node) {
    if (!node) return;
    FreeNodes(node->left);
    FreeNodes(node->right);
    FreeItem(node->item);
    delete node;
}

} // namespace qm
