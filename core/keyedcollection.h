// `tkeyedcollection`: a sorted collection whose key is one field of its items, a text or
// a number, so that a list of files, codes or map names needs no Compare and KeyOf of its
// own. The rules are those of `tsortedcollection` (core/collection.h): binary search,
// equal keys refused unless duplicates are allowed, and then a new item goes before the
// items of its key. The collection owns its items. Main thread only.
//
//   class tzemlcollection : public tkeyedcollection<tzeml, &tzeml::Code> { ... };
#pragma once

#include "core/collection.h"

#include <compare>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace qm {

// The order of keys by their own <=>, as -1, 0 or 1. Texts compare as unsigned bytes, so
// that Cyrillic in Windows-1251 or MIK sorts after Latin whatever the sign of char.
struct tkeyorder {
    template <class Key> int operator()(const Key& a, const Key& b) const {
        const auto c = a <=> b;
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
};

// Items of type T in the order of the field Key (a pointer to a data member of T) under
// Order (a callable giving negative, zero or positive).
template <class T, auto Key, class Order = tkeyorder> class tkeyedcollection : public tsortedcollection {
public:
    using key_type = std::remove_cvref_t<decltype(std::declval<const T&>().*Key)>;

    tkeyedcollection(int32_t limit, int32_t delta, bool allowDuplicates = false) : tsortedcollection(limit, delta) {
        duplicates = allowDuplicates;
    }
    // Frees the items while the collection is still itself.
    ~tkeyedcollection() override { FreeAll(); }

    T* Item(int32_t index) const { return static_cast<T*>(At(index)); }

    using tsortedcollection::Search;
    // Whether an item of that key is held; index as tsortedcollection::Search gives it.
    bool Search(const key_type& key, int32_t& index) { return tsortedcollection::Search(&key, index); }
    // The first item of that key, or none.
    T* Find(const key_type& key) {
        int32_t index = 0;
        return Search(key, index) ? Item(index) : nullptr;
    }

    const void* KeyOf(tbaseobject* item) override { return &(static_cast<const T*>(item)->*Key); }
    int Compare(const void* key1, const void* key2) override {
        return Order{}(*static_cast<const key_type*>(key1), *static_cast<const key_type*>(key2));
    }
};

} // namespace qm
