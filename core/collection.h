// Growable arrays of object pointers: the owning `tcollection`, the non-owning
// `tnofreecollection` and the abstract `tsortedcollection` kept in key order with binary
// search. Growth is linear by the delta the user picks; the capacity is exact.
// Main thread only.
//
// Ownership: a `tcollection` owns its items. Its destructor, `AtFree` and `FreeAll` dispose
// items through the virtual `FreeItem`; `AtDelete`, `Delete`, `DeleteAll` and `AtPut` only
// unlink them. A destructor cannot reach an override, so a descendant that overrides
// `FreeItem` calls `FreeAll()` (or `DeleteAll()`) in its own destructor.
#pragma once

#include "core/baseobject.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace qm {

// The one failure the collections report: a bad index, or an insertion into a full
// collection that cannot grow. The collection is left unchanged.
class CollectionError : public std::logic_error {
public:
    CollectionError() : std::logic_error("collection error") {}
};

class tcollection : public tbaseobject {
public:
    static constexpr int32_t MaxLimit = 0x1FFFFFFF;

    tcollection(int32_t limit, int32_t delta);
    ~tcollection() override;
    tcollection(const tcollection&) = delete;
    tcollection& operator=(const tcollection&) = delete;

    int32_t Count() const { return count_; }
    int32_t Limit() const { return limit_; }
    int32_t Delta() const { return delta_; }
    // The items in use, index order.
    std::span<tbaseobject* const> Items() const { return {items_.get(), static_cast<size_t>(count_)}; }

    tbaseobject* At(int32_t index) const;
    // Replaces the item at index; the old one is not disposed.
    void AtPut(int32_t index, tbaseobject* item);
    // index 0..count; items from index on move up one place.
    void AtInsert(int32_t index, tbaseobject* item);
    // Removes without disposing.
    void AtDelete(int32_t index);
    // Removes and disposes through FreeItem.
    void AtFree(int32_t index);
    // Removes the item found by IndexOf without disposing it; nothing when absent.
    void Delete(tbaseobject* item);
    void DeleteAll() { count_ = 0; }
    // Disposes every item, first to last, then count := 0.
    void FreeAll();

    virtual void FreeItem(tbaseobject* item);
    // Linear search by identity; -1 when absent.
    virtual int32_t IndexOf(tbaseobject* item);
    // Appends; returns the new index.
    virtual int32_t Insert(tbaseobject* item);
    // Capacity := n, never below count nor above MaxLimit.
    virtual void SetLimit(int32_t n);

private:
    std::unique_ptr<tbaseobject*[]> items_;
    int32_t count_ = 0;
    int32_t limit_ = 0;
    int32_t delta_ = 0;
};

// A collection of items owned elsewhere: it never disposes what it holds.
class tnofreecollection : public tcollection {
public:
    using tcollection::tcollection;
    ~tnofreecollection() override { DeleteAll(); }
    void FreeItem(tbaseobject*) override {}
};

// Items held in ascending order of KeyOf(item) under Compare. Without duplicates an
// insertion whose key is already held is refused; with duplicates a new item goes before
// the items of equal key. Descendants supply Compare; keys are whatever KeyOf returns.
class tsortedcollection : public tcollection {
public:
    tsortedcollection(int32_t limit, int32_t delta) : tcollection(limit, delta) {}

    bool duplicates = false;

    // Negative, zero or positive as key1 sorts before, equal to or after key2.
    virtual int Compare(const void* key1, const void* key2) = 0;
    // The base key is the item itself.
    virtual const void* KeyOf(tbaseobject* item) { return item; }
    // Binary search: whether an equal key is held; index is the first equal key (with
    // duplicates) or the insertion position that keeps the order.
    virtual bool Search(const void* key, int32_t& index);

    // Without duplicates: the index of the equal key, even when another object holds it.
    // With duplicates: the index of this very item among the equal keys. -1 when absent.
    int32_t IndexOf(tbaseobject* item) override;
    // Inserts at the search position. A refused item (equal key, no duplicates) is neither
    // stored nor disposed: the caller still owns it, and the result is -1. Otherwise the
    // result is the index the item went to.
    int32_t Insert(tbaseobject* item) override;
};

} // namespace qm
