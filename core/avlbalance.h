// The rebalancing steps of an AVL tree, shared by the pointer tree, the index tree over a
// record store and the point index. A Tree gives `N(Ref)` (a node, or a value whose fields
// are references into the node), `Ref& L(Node&)` and `Ref& R(Node&)`; a node has an int8_t
// `balance` (right height minus left height). Each step repairs the subtree
// whose link is `link` after one of its sides changed height, and tells how the subtree's
// own height changed. The side is Left (-1) or Right (+1); the mirror cases share code.
#pragma once

#include <cstdint>

namespace qm::avl {

constexpr int Left = -1;
constexpr int Right = 1;

// The child link on side Dir.
template <int Dir, class Tree, class Node> auto& Side(Tree& t, Node& n) {
    if constexpr (Dir < 0)
        return t.L(n);
    else
        return t.R(n);
}

// The subtree on side Dir grew by one. Returns whether the whole subtree grew.
template <int Dir, class Tree, class Ref> bool Grew(Tree& t, Ref& link) {
    auto&& p = t.N(link);
    if (p.balance == -Dir) {
        p.balance = 0;
        return false;
    }
    if (p.balance == 0) {
        p.balance = static_cast<int8_t>(Dir);
        return true;
    }
    const Ref c = Side<Dir>(t, p);
    auto&& cn = t.N(c);
    if (cn.balance == Dir) { // single rotation
        Side<Dir>(t, p) = Side<-Dir>(t, cn);
        Side<-Dir>(t, cn) = link;
        p.balance = 0;
        cn.balance = 0;
        link = c;
        return false;
    }
    const Ref g = Side<-Dir>(t, cn); // double rotation
    auto&& gn = t.N(g);
    Side<-Dir>(t, cn) = Side<Dir>(t, gn);
    Side<Dir>(t, p) = Side<-Dir>(t, gn);
    Side<Dir>(t, gn) = c;
    Side<-Dir>(t, gn) = link;
    p.balance = static_cast<int8_t>(gn.balance == Dir ? -Dir : 0);
    cn.balance = static_cast<int8_t>(gn.balance == -Dir ? Dir : 0);
    gn.balance = 0;
    link = g;
    return false;
}

// The subtree on side Dir shrank by one. Returns whether the whole subtree shrank.
template <int Dir, class Tree, class Ref> bool Shrank(Tree& t, Ref& link) {
    auto&& p = t.N(link);
    if (p.balance == Dir) {
        p.balance = 0;
        return true;
    }
    if (p.balance == 0) {
        p.balance = static_cast<int8_t>(-Dir);
        return false;
    }
    const Ref c = Side<-Dir>(t, p);
    auto&& cn = t.N(c);
    if (cn.balance != Dir) { // single rotation; around a balanced child the height stays
        const bool shrank = cn.balance == -Dir;
        Side<-Dir>(t, p) = Side<Dir>(t, cn);
        Side<Dir>(t, cn) = link;
        p.balance = static_cast<int8_t>(shrank ? 0 : -Dir);
        cn.balance = static_cast<int8_t>(shrank ? 0 : Dir);
        link = c;
        return shrank;
    }
    const Ref g = Side<Dir>(t, cn); // double rotation
    auto&& gn = t.N(g);
    Side<Dir>(t, cn) = Side<-Dir>(t, gn);
    Side<-Dir>(t, p) = Side<Dir>(t, gn);
    Side<-Dir>(t, gn) = c;
    Side<Dir>(t, gn) = link;
    p.balance = static_cast<int8_t>(gn.balance == -Dir ? Dir : 0);
    cn.balance = static_cast<int8_t>(gn.balance == Dir ? -Dir : 0);
    gn.balance = 0;
    link = g;
    return true;
}

} // namespace qm::avl
