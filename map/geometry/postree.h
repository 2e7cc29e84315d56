// Point elements (conventional signs, photo points) kept in an AVL tree ordered by their
// position: x first, then y, compared exactly. Drawing walks such a tree in order and skips
// the subtrees left and right of the view.
//
// The tree does not own its elements (their chains do). Each filed element knows its tree
// (Tree), so that moving it takes it out and files it again under its new position, and a
// destroyed element leaves the tree. A tree holds one element per position: an element
// whose position another one already holds is not filed, and one moved onto such a
// position leaves the tree. Main thread only.
#pragma once

#include "core/ptrtree.h"
#include "core/realcanvas.h"

namespace qm {

// Exact order of two coordinates in which a NaN (readers refuse one; an element may still
// be given one) sorts after every number and equals only another NaN: the order stays
// total, so the tree never takes such a key for every element nor loses its nodes.
inline int ComparePosCoord(float a, float b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    const bool aNaN = a != a;
    return aNaN == (b != b) ? 0 : aNaN ? 1 : -1;
}

// 0 for the same element; otherwise by X (smaller first), then by Y (smaller first); 0
// when both are equal.
template <class T> int ComparePointPos(const T& a, const T& b) {
    if (&a == &b) return 0;
    const int x = ComparePosCoord(a.X, b.X);
    return x != 0 ? x : ComparePosCoord(a.Y, b.Y);
}

// T has the fields X, Y (singles) and Tree (tpostree<T>*, null while not filed).
template <class T> class tpostree : public tptrtree {
public:
    tpostree() = default;
    // Leaves the elements: they stay alive and forget the tree.
    ~tpostree() override {
        Forget(Root());
        Done();
    }

    int Compare(const tbaseobject* key, const tbaseobject* item) override {
        return ComparePointPos(*static_cast<const T*>(key), *static_cast<const T*>(item));
    }
    void FreeItem(tbaseobject*) override {}

    // Files e; false, with e left out, when another element holds its position. An
    // element filed in another tree leaves that one first.
    bool Add(T* e) {
        if (e->Tree == this) return true;
        if (e->Tree) e->Tree->Remove(e);
        if (Insert(e) != e) return false;
        e->Tree = this;
        return true;
    }
    // Takes e out; nothing when it is not filed here.
    void Remove(T* e) {
        if (e->Tree != this) return;
        tbaseobject* held = nullptr;
        Delete(e, held);
        e->Tree = nullptr;
    }
    // Sets the position of e, filing it again under the new one when it was filed here.
    // Returns whether e is filed here afterwards.
    bool Move(T* e, float x, float y) {
        const bool filed = e->Tree == this;
        Remove(e);
        e->X = x;
        e->Y = y;
        return filed && Add(e);
    }

private:
    static void Forget(const tptrnode* node) {
        if (!node) return;
        Forget(node->left);
        Forget(node->right);
        static_cast<T*>(node->item)->Tree = nullptr;
    }
};

// The in-order walk of a position tree that draws what may be visible: the left subtree
// only when the node's X is not left of the canvas's clip rectangle, the right subtree only
// when it is not right of it. Nothing when stop is set; the canvas's interrupt test is
// asked at every node and stops the walk; visit(element) is not called once stop or the
// canvas's interrupt flag is set.
template <class T, class F> void WalkPosTree(const tptrnode* node, bool& stop, trealcanvas& canvas, F&& visit) {
    if (!node || stop || canvas.CheckInter()) return;
    T* e = static_cast<T*>(node->item);
    // Written so that a node without a number for X (sorted last) still leads left.
    if (!(e->X < canvas.ClipRect.Left)) WalkPosTree<T>(node->left, stop, canvas, visit);
    if (stop || canvas.Inter()) return;
    visit(*e);
    if (e->X <= canvas.ClipRect.Right) WalkPosTree<T>(node->right, stop, canvas, visit);
}

} // namespace qm
