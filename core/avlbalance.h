// The rotations of an AVL tree, shared by the pointer tree and the index tree over a
// record store. A Tree gives `Node& N(Ref)` and `Ref& L(Node&)`, `Ref& R(Node&)`; a node
// has an int8_t `balance` (right height minus left height). Each routine repairs the
// subtree whose link is `link` and reports the height change as the AVL algorithms need.
#pragma once

#include <cstdint>

namespace qm::avl {

// The left subtree of link grew by one. Returns whether the subtree's height grew.
template <class Tree, class Ref> bool LeftGrew(Tree& t, Ref& link) {
    auto& p = t.N(link);
    if (p.balance > 0) {
        p.balance = 0;
        return false;
    }
    if (p.balance == 0) {
        p.balance = -1;
        return true;
    }
    const Ref l = t.L(p);
    auto& ln = t.N(l);
    if (ln.balance < 0) { // single right rotation
        t.L(p) = t.R(ln);
        t.R(ln) = link;
        p.balance = 0;
        ln.balance = 0;
        link = l;
    } else { // double rotation
        const Ref r = t.R(ln);
        auto& rn = t.N(r);
        t.R(ln) = t.L(rn);
        t.L(p) = t.R(rn);
        t.L(rn) = l;
        t.R(rn) = link;
        p.balance = rn.balance < 0 ? 1 : 0;
        ln.balance = rn.balance > 0 ? -1 : 0;
        rn.balance = 0;
        link = r;
    }
    return false;
}

// The right subtree of link grew by one. Returns whether the subtree's height grew.
template <class Tree, class Ref> bool RightGrew(Tree& t, Ref& link) {
    auto& p = t.N(link);
    if (p.balance < 0) {
        p.balance = 0;
        return false;
    }
    if (p.balance == 0) {
        p.balance = 1;
        return true;
    }
    const Ref r = t.R(p);
    auto& rn = t.N(r);
    if (rn.balance > 0) { // single left rotation
        t.R(p) = t.L(rn);
        t.L(rn) = link;
        p.balance = 0;
        rn.balance = 0;
        link = r;
    } else { // double rotation
        const Ref l = t.L(rn);
        auto& ln = t.N(l);
        t.L(rn) = t.R(ln);
        t.R(p) = t.L(ln);
        t.R(ln) = r;
        t.L(ln) = link;
        p.balance = ln.balance > 0 ? -1 : 0;
        rn.balance = ln.balance < 0 ? 1 : 0;
        ln.balance = 0;
        link = l;
    }
    return false;
}

// The left subtree of link shrank by one. Returns whether the subtree's height shrank.
template <class Tree, class Ref> bool LeftShrank(Tree& t, Ref& link) {
    auto& p = t.N(link);
    if (p.balance < 0) {
        p.balance = 0;
        return true;
    }
    if (p.balance == 0) {
        p.balance = 1;
        return false;
    }
    const Ref r = t.R(p);
    auto& rn = t.N(r);
    if (rn.balance >= 0) { // single left rotation; around a balanced child the height stays
        const bool shrank = rn.balance > 0;
        t.R(p) = t.L(rn);
        t.L(rn) = link;
        p.balance = shrank ? 0 : 1;
        rn.balance = shrank ? 0 : -1;
        link = r;
        return shrank;
    }
    const Ref l = t.L(rn); // double rotation
    auto& ln = t.N(l);
    t.L(rn) = t.R(ln);
    t.R(p) = t.L(ln);
    t.R(ln) = r;
    t.L(ln) = link;
    p.balance = ln.balance > 0 ? -1 : 0;
    rn.balance = ln.balance < 0 ? 1 : 0;
    ln.balance = 0;
    link = l;
    return true;
}

// The right subtree of link shrank by one. Returns whether the subtree's height shrank.
template <class Tree, class Ref> bool RightShrank(Tree& t, Ref& link) {
    auto& p = t.N(link);
    if (p.balance > 0) {
        p.balance = 0;
        return true;
    }
    if (p.balance == 0) {
        p.balance = -1;
        return false;
    }
    const Ref l = t.L(p);
    auto& ln = t.N(l);
    if (ln.balance <= 0) { // single right rotation; around a balanced child the height stays
        const bool shrank = ln.balance < 0;
        t.L(p) = t.R(ln);
        t.R(ln) = link;
        p.balance = shrank ? 0 : -1;
        ln.balance = shrank ? 0 : 1;
        link = l;
        return shrank;
    }
    const Ref r = t.R(ln); // double rotation
    auto& rn = t.N(r);
    t.R(ln) = t.L(rn);
    t.L(p) = t.R(rn);
    t.L(rn) = l;
    t.R(rn) = link;
    p.balance = rn.balance < 0 ? 1 : 0;
    ln.balance = rn.balance > 0 ? -1 : 0;
    rn.balance = 0;
    link = r;
    return true;
}

} // namespace qm::avl
