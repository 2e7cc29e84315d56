/*
 * Keeps each ring through last_ alone: its next is the first node, so both ends are reached
 * without a walk. The doubly linked list lets the base methods set the next links, then repairs
 * the prev links around the change.
 */
#include "core/ringlist.h"

namespace qm {

tringlist::~tringlist() {
    // The first node's predecessor is the last; the links of disposed nodes do not matter.
    while (last_) {
        tringnode* first = last_->next;
        // Unlinking reads the node's next, so it must come before the delete.
        Unlink(last_, first);
        delete first;
    }
}

int32_t tringlist::Count() const {
    int32_t n = 0;
    for (const tringnode* node = First(); node; node = Next(node))
        ++n;
    return n;
}

void tringlist::Append(tringnode* node) {
    if (!last_) {
        node->next = node;
    } else {
        node->next = last_->next;
        last_->next = node;
    }
    last_ = node;
}

void tringlist::InsertAfter(tringnode* after, tringnode* node) {
    node->next = after->next;
    after->next = node;
    if (after == last_) last_ = node;
}

// Walks from the last node, so finding a predecessor, and with it Remove, takes time proportional
// to the list's length.
tringnode* tringlist::PredecessorOf(const tringnode* node) const {
    if (!last_) return nullptr;
    tringnode* p = last_;
    do {
        if (p->next == node) return p;
        p = p->next;
    } while (p != last_);
    return nullptr;
}

tringnode* tringlist::Remove(tringnode* node) {
    if (tringnode* pred = PredecessorOf(node)) Unlink(pred, node);
    return node;
}

// Leaves node->next as it was; tdringlist::Remove still reads it afterwards.
void tringlist::Unlink(tringnode* pred, tringnode* node) {
    if (pred == node) { // the only node
        last_ = nullptr;
        return;
    }
    pred->next = node->next;
    if (node == last_) last_ = pred;
}

void tdringlist::Append(tringnode* node) {
    auto* d = static_cast<tdringnode*>(node);
    // Read before the base Append moves last_.
    tdringnode* oldLast = Last();
    tringlist::Append(node);
    d->prev = oldLast ? oldLast : d;
    First()->prev = d;
}

void tdringlist::InsertAfter(tringnode* after, tringnode* node) {
    auto* d = static_cast<tdringnode*>(node);
    tringlist::InsertAfter(after, node);
    d->prev = static_cast<tdringnode*>(after);
    // After an insert at the end, d->next is the first node, whose prev must name the new last.
    static_cast<tdringnode*>(d->next)->prev = d;
}

tringnode* tdringlist::Remove(tringnode* node) {
    tringnode* pred = PredecessorOf(node);
    if (!pred) return node;
    Unlink(pred, node);
    if (pred != node) static_cast<tdringnode*>(node->next)->prev = static_cast<tdringnode*>(pred);
    return node;
}

} // namespace qm
