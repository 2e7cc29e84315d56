/*
 * These tests check the pointer tree's order, balance and ownership of its items. Num items write
 * their value to a log when destroyed, which shows what the tree disposed of and when. NumTree
 * supplies the comparison, and InOrder walks the whole tree, checking the stored balances on the
 * way, so its result can be compared with an expected list.
 */
#include "core/ptrtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace qm;

namespace {

// The value logged is the one held at destruction, so an item edited after its insertion logs the
// new value.
struct Num : tbaseobject {
    Num(int v, std::vector<int>* logTo = nullptr) : value(v), log(logTo) {}
    ~Num() override {
        if (log) log->push_back(value);
    }
    int value;
    std::vector<int>* log;
};

class NumTree : public tptrtree {
public:
    int Compare(const tbaseobject* key, const tbaseobject* item) override {
        const int a = static_cast<const Num*>(key)->value;
        const int b = static_cast<const Num*>(item)->value;
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

class KeepingTree : public NumTree {
public:
    // Done must run here: once a base class destructor is running, virtual calls no longer reach
    // this FreeItem, and the items may be stack objects that must not be deleted.
    ~KeepingTree() override { Done(); }
    void FreeItem(tbaseobject* item) override { KeepItem(item); }
};

int Value(const tptrnode* n) {
    return static_cast<const Num*>(n->item)->value;
}

// Checks order and balance factors; returns the height and appends the values in order.
int CheckAvl(const tptrnode* n, std::vector<int>& values) {
    if (!n) return 0;
    const int hl = CheckAvl(n->left, values);
    values.push_back(Value(n));
    const int hr = CheckAvl(n->right, values);
    // Balance is right height minus left height: a leaf has 0, a node with a single leaf on its
    // right has 1.
    EXPECT_EQ(n->balance, hr - hl) << "at " << Value(n);
    return 1 + std::max(hl, hr);
}

std::vector<int> InOrder(const tptrtree& t) {
    std::vector<int> values;
    CheckAvl(t.Root(), values);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    return values;
}

} // namespace

TEST(PtrTree, InsertSearchDelete) {
    std::vector<int> freed;
    NumTree t;
    for (int v : {1, 2, 3})
        t.Insert(new Num(v, &freed));
    ASSERT_EQ(Value(t.Root()), 2); // one single rotation
    EXPECT_EQ(t.Root()->balance, 0);

    // Insert destroys dup because an equal item is held, so dup must not be used afterwards; the
    // returned pointer is the one to keep.
    auto* dup = new Num(2, &freed);
    tbaseobject* held = t.Insert(dup);
    EXPECT_EQ(held, t.Root()->item);
    EXPECT_EQ(freed, (std::vector<int>{2})); // the new equal item was disposed

    Num key(3);
    tbaseobject* found = nullptr;
    EXPECT_TRUE(t.Search(&key, found));
    EXPECT_EQ(static_cast<Num*>(found)->value, 3);
    Num absent(7);
    found = nullptr;
    EXPECT_FALSE(t.Search(&absent, found));
    EXPECT_EQ(found, nullptr);

    // Deleting the root of three nodes: the former left item moves up.
    Num rootKey(2);
    tbaseobject* removed = nullptr;
    EXPECT_TRUE(t.Delete(&rootKey, removed));
    EXPECT_EQ(Value(t.Root()), 1);
    EXPECT_EQ(InOrder(t), (std::vector<int>{1, 3}));
    EXPECT_EQ(freed.size(), 1u); // Delete does not dispose
    delete removed;
    EXPECT_FALSE(t.Delete(&rootKey, removed));
}

TEST(PtrTree, StaysBalancedUnderRandomInsertsAndDeletes) {
    // The fixed seed makes every run repeat the same sequence.
    std::mt19937 rng(7);
    NumTree t;
    std::vector<int> held;
    for (int round = 0; round < 4000; ++round) {
        const int v = static_cast<int>(rng() % 500);
        // held is a sorted model of the tree, and present must be read before the operation
        // changes either of them.
        const bool present = std::binary_search(held.begin(), held.end(), v);
        if (rng() % 3 != 0) {
            t.Insert(new Num(v));
            if (!present) held.insert(std::lower_bound(held.begin(), held.end(), v), v);
        } else {
            Num key(v);
            tbaseobject* item = nullptr;
            EXPECT_EQ(t.Delete(&key, item), present);
            if (present) {
                delete item;
                held.erase(std::lower_bound(held.begin(), held.end(), v));
            }
        }
        if (round % 97 == 0) {
            ASSERT_EQ(InOrder(t), held) << "round " << round;
        }
    }
    EXPECT_EQ(InOrder(t), held);
}

TEST(PtrTree, OwnershipAndRebuild) {
    std::vector<int> freed;
    // Declared before the tree, so they outlive it; the tree holds only pointers to them.
    Num a(1, &freed), b(2, &freed);
    {
        KeepingTree keep;
        keep.Insert(&a);
        keep.Insert(&b);
        Num twin(1, &freed);
        EXPECT_EQ(keep.Insert(&twin), &a); // kept: the twin survives untouched
    }
    EXPECT_EQ(freed, (std::vector<int>{1})); // only the stack twin, at its own scope end

    freed.clear();
    {
        NumTree t;
        std::vector<Num*> items;
        for (int v : {10, 20, 30, 40, 50}) {
            items.push_back(new Num(v, &freed));
            t.Insert(items.back());
        }
        // Keys edited in place: 40 now equals 10 and 50 sorts first.
        items[3]->value = 10;
        // The values are now 10, 20, 30, 10, 5, no longer in tree order, so a Search before
        // Rebuild could take the wrong branch.
        items[4]->value = 5;
        t.Rebuild();
        EXPECT_EQ(InOrder(t), (std::vector<int>{5, 10, 20, 30}));
        EXPECT_EQ(freed, (std::vector<int>{10})); // one of the two tens went to FreeItem
        freed.clear();
    }
    // Sorted first, so the check does not depend on the order in which the tree destroys its
    // items.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<int>{5, 10, 20, 30}));
}
