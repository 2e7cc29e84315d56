/*
 * Keeps object pointers in one contiguous array, with a separate count and capacity. Insertions go
 * through AtInsert, which asks SetLimit for room when the array is full; removals close the gap
 * and leave the capacity as it is. The sorted variant changes only how a position is found: Search
 * yields an index, and Insert hands it to AtInsert.
 */
#include "core/collection.h"

#include <algorithm>

namespace qm {

tcollection::tcollection(int32_t limit, int32_t delta) : delta_(delta) {
    SetLimit(limit);
}

tcollection::~tcollection() {
    FreeAll();
}

tbaseobject* tcollection::At(int32_t index) const {
    if (index < 0 || index >= count_) throw CollectionError();
    return items_[index];
}

void tcollection::AtPut(int32_t index, tbaseobject* item) {
    if (index < 0 || index >= count_) throw CollectionError();
    items_[index] = item;
}

void tcollection::AtInsert(int32_t index, tbaseobject* item) {
    if (index < 0 || index > count_) throw CollectionError();
    if (count_ == limit_) SetLimit(limit_ + delta_);
    // A delta of 0 or the size cap leaves no room: refuse rather than write past the array.
    if (count_ == limit_) throw CollectionError();
    tbaseobject** items = items_.get();
    // Copying from the back keeps the overlapping ranges from overwriting pointers not yet moved.
    std::copy_backward(items + index, items + count_, items + count_ + 1);
    items[index] = item;
    ++count_;
}

void tcollection::AtDelete(int32_t index) {
    if (index < 0 || index >= count_) throw CollectionError();
    tbaseobject** items = items_.get();
    std::copy(items + index + 1, items + count_, items + index);
    --count_;
}

// The item is unlinked before disposal, so FreeItem sees a collection that no longer holds it.
void tcollection::AtFree(int32_t index) {
    tbaseobject* item = At(index);
    AtDelete(index);
    FreeItem(item);
}

void tcollection::Delete(tbaseobject* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0) AtDelete(index);
}

void tcollection::FreeAll() {
    // Items are read one by one so that a FreeItem that looks at the collection sees it whole.
    for (int32_t i = 0; i < count_; ++i)
        FreeItem(items_[i]);
    count_ = 0;
}

void tcollection::FreeItem(tbaseobject* item) {
    delete item;
}

int32_t tcollection::IndexOf(tbaseobject* item) {
    for (int32_t i = 0; i < count_; ++i)
        if (items_[i] == item) return i;
    return -1;
}

int32_t tcollection::Insert(tbaseobject* item) {
    const int32_t index = count_;
    AtInsert(index, item);
    return index;
}

void tcollection::SetLimit(int32_t n) {
    // A negative or too small n becomes the count, so no held item is cut off.
    n = std::min(std::max(n, count_), MaxLimit);
    if (n == limit_) return;
    std::unique_ptr<tbaseobject*[]> items;
    if (n > 0) {
        items = std::make_unique_for_overwrite<tbaseobject*[]>(static_cast<size_t>(n));
        std::copy(items_.get(), items_.get() + count_, items.get());
    }
    // The old array is replaced only after the new one is filled, so a failed allocation changes
    // nothing.
    items_ = std::move(items);
    limit_ = n;
}

bool tsortedcollection::Search(const void* key, int32_t& index) {
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        // Unsigned halving: lo + hi cannot overflow.
        const int32_t mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
        const int c = Compare(KeyOf(At(mid)), key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Ends the loop, as hi is now mid - 1. With duplicates the search goes on to the
                // left: for key 20 in 10, 20, 20, 30 it hits index 1, then 10 at index 0 sets lo
                // to 1, the first equal key.
                if (!duplicates) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int32_t tsortedcollection::IndexOf(tbaseobject* item) {
    int32_t index = 0;
    if (!Search(KeyOf(item), index)) return -1;
    if (duplicates) {
        // Search gave the first equal key, so scanning forward by identity is enough.
        while (index < Count() && At(index) != item)
            ++index;
    }
    return index < Count() ? index : -1;
}

int32_t tsortedcollection::Insert(tbaseobject* item) {
    int32_t index = 0;
    if (Search(KeyOf(item), index) && !duplicates) return -1;
    AtInsert(index, item);
    return index;
}

} // namespace qm
