// Circular linked lists of node objects: `tringlist` (singly linked) and `tdringlist`
// (doubly linked). The ring is closed (the last node links to the first) but Next of the
// last node and Prev of the first are nullptr. A list owns the nodes it holds and
// disposes them when it is destroyed; Remove only unlinks. Main thread only.
#pragma once

#include "core/baseobject.h"

#include <cstdint>

namespace qm {

class tringnode : public tbaseobject {
public:
    tringnode* next = nullptr;
};

class tdringnode : public tringnode {
public:
    tdringnode* prev = nullptr;
};

class tringlist : public tbaseobject {
public:
    tringlist() = default;
    ~tringlist() override;
    tringlist(const tringlist&) = delete;
    tringlist& operator=(const tringlist&) = delete;

    bool IsEmpty() const { return last_ == nullptr; }
    tringnode* Last() const { return last_; }
    tringnode* First() const { return last_ ? last_->next : nullptr; }
    // nullptr after the last node.
    tringnode* Next(const tringnode* node) const { return node == last_ ? nullptr : node->next; }
    int32_t Count() const;

    // The node becomes the last; the list owns it from here.
    virtual void Append(tringnode* node);
    // Links node after `after` (which must be in the list); the list owns it from here.
    virtual void InsertAfter(tringnode* after, tringnode* node);
    // Unlinks the node and returns it, not disposed; a node not in the list is returned
    // unchanged.
    virtual tringnode* Remove(tringnode* node);

protected:
    // The predecessor of node in the ring; nullptr when node is not in the list.
    tringnode* PredecessorOf(const tringnode* node) const;
    // Takes node, whose predecessor is pred, out of the ring.
    void Unlink(tringnode* pred, tringnode* node);

    tringnode* last_ = nullptr;
};

// Holds tdringnode objects only.
class tdringlist : public tringlist {
public:
    tdringnode* Last() const { return static_cast<tdringnode*>(last_); }
    tdringnode* First() const { return static_cast<tdringnode*>(tringlist::First()); }
    tdringnode* Next(const tdringnode* node) const { return static_cast<tdringnode*>(tringlist::Next(node)); }
    // nullptr before the first node.
    tdringnode* Prev(const tdringnode* node) const { return node == First() ? nullptr : node->prev; }

    void Append(tringnode* node) override;
    void InsertAfter(tringnode* after, tringnode* node) override;
    tringnode* Remove(tringnode* node) override;
};

} // namespace qm
