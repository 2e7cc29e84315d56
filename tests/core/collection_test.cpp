/*
 * Checks the pointer collections and the stack, above all who disposes an item and when. Tracked
 * items write their key to a log on destruction, so a test can tell an unlinked item from a
 * disposed one and see the order of disposal. IntSorted supplies the key order for the sorted
 * tests, with duplicates switched on or off. Items on the heap pass to an owning collection, while
 * items on the test's own stack must never be left in one.
 */
#include "core/collection.h"
#include "core/stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;

namespace {

// An item that records its disposal in a shared log.
struct Tracked : tbaseobject {
    Tracked(int k, std::vector<int>* logTo) : key(k), log(logTo) {}
    ~Tracked() override {
        if (log) log->push_back(key);
    }
    int key;
    // May be null, for items whose disposal is of no interest. Otherwise the vector must outlive
    // the item, whose destructor appends to it.
    std::vector<int>* log;
};

class IntSorted : public tsortedcollection {
public:
    IntSorted(bool dup) : tsortedcollection(4, 4) { duplicates = dup; }
    // Compares keys only, so two different objects with the same key count as equal. The casts
    // hold only while the collection contains nothing but Tracked items.
    int Compare(const void* a, const void* b) override {
        const int ka = static_cast<const Tracked*>(a)->key;
        const int kb = static_cast<const Tracked*>(b)->key;
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    }
};

std::vector<int> Keys(const tcollection& c) {
    std::vector<int> keys;
    for (tbaseobject* item : c.Items())
        keys.push_back(static_cast<Tracked*>(item)->key);
    return keys;
}

} // namespace

TEST(Collection, InsertDeleteAndBadIndexes) {
    std::vector<int> freed;
    tcollection c(2, 3);
    EXPECT_EQ(c.Limit(), 2);
    for (int k : {1, 2, 3})
        EXPECT_EQ(c.Insert(new Tracked(k, &freed)), k - 1);
    // The third item finds the limit of 2 reached, so the limit grows by delta to 2 + 3 = 5.
    EXPECT_EQ(c.Limit(), 5); // one step of delta 3
    c.AtInsert(0, new Tracked(0, &freed));
    c.AtInsert(c.Count(), new Tracked(4, &freed)); // count appends
    EXPECT_EQ(Keys(c), (std::vector<int>{0, 1, 2, 3, 4}));

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Lives on the stack, which is fine only because the calls below refuse it; an owning
    // collection that took it would later delete it.
    Tracked stray(99, nullptr);
    const Case bad[] = {
        {"At(-1)", [&] { c.At(-1); }},
        {"At(count)", [&] { c.At(c.Count()); }},
        {"AtPut(count)", [&] { c.AtPut(c.Count(), &stray); }},
        {"AtInsert(count+1)", [&] { c.AtInsert(c.Count() + 1, &stray); }},
        {"AtInsert(-1)", [&] { c.AtInsert(-1, &stray); }},
        {"AtDelete(count)", [&] { c.AtDelete(c.Count()); }},
        {"AtFree(-1)", [&] { c.AtFree(-1); }},
    };
    for (const Case& k : bad) {
        try {
            k.call();
            ADD_FAILURE() << k.what << " did not throw";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "collection error") << k.what;
        }
        // A refused call must leave the contents untouched, so the keys are compared after each
        // case.
        EXPECT_EQ(Keys(c), (std::vector<int>{0, 1, 2, 3, 4})) << k.what;
    }

    // AtDelete and Delete only unlink, so the test deletes the item itself, which logs the 4. The
    // Delete in between finds it gone already and does nothing.
    tbaseobject* last = c.At(4);
    c.AtDelete(4); // the last: nothing moves
    c.Delete(last);
    delete last;
    c.Delete(&stray); // absent: nothing happens
    EXPECT_EQ(c.IndexOf(&stray), -1);
    // AtFree unlinks and disposes in one step, which adds the 1 to the log.
    c.AtFree(1);
    EXPECT_EQ(Keys(c), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(freed, (std::vector<int>{4, 1}));

    tbaseobject* replaced = c.At(0);
    c.AtPut(0, new Tracked(7, &freed)); // the old item is not disposed
    EXPECT_EQ(freed.size(), 2u);
    delete replaced;
}

TEST(Collection, CapacityRules) {
    tcollection c(4, 2);
    for (int i = 0; i < 4; ++i)
        c.Insert(new Tracked(i, nullptr));
    EXPECT_EQ(c.Limit(), 4);
    c.Insert(new Tracked(4, nullptr));
    EXPECT_EQ(c.Limit(), 6);
    c.SetLimit(0); // never below count
    // Five items are held, so a request for 0 is raised to 5.
    EXPECT_EQ(c.Limit(), 5);
    c.SetLimit(8);
    EXPECT_EQ(c.Limit(), 8);
    EXPECT_EQ(Keys(c), (std::vector<int>{0, 1, 2, 3, 4}));

    // A full collection with delta 0 cannot grow: the insertion is refused, nothing lost.
    tcollection fixed(1, 0);
    fixed.Insert(new Tracked(0, nullptr));
    // The refused item still belongs to the caller, here the stack frame.
    Tracked extra(1, nullptr);
    EXPECT_THROW(fixed.Insert(&extra), CollectionError);
    EXPECT_EQ(fixed.Count(), 1);
}

TEST(Collection, OwnershipOnDisposal) {
    std::vector<int> freed;
    {
        tcollection owning(4, 4);
        for (int k : {5, 6, 7})
            owning.Insert(new Tracked(k, &freed));
        owning.FreeAll();
        EXPECT_EQ(freed, (std::vector<int>{5, 6, 7})); // index order
        owning.Insert(new Tracked(8, &freed));
    }
    EXPECT_EQ(freed.back(), 8); // the destructor disposes what is left

    freed.clear();
    // Declared outside the block, so that both collections are gone before the log is checked. The
    // log is declared earlier still, because the two destructors write to it at the end of the
    // test.
    Tracked a(1, &freed), b(2, &freed);
    {
        tcollection unlinked(2, 2);
        unlinked.Insert(&a);
        // DeleteAll empties the collection without disposing, so its destructor finds nothing to
        // delete.
        unlinked.DeleteAll();
        tnofreecollection refs(2, 2);
        refs.Insert(&a);
        refs.Insert(&b);
        refs.FreeAll();
        // An item is left in on purpose: the destructor must spare it too, not just FreeAll.
        refs.Insert(&a);
    }
    EXPECT_TRUE(freed.empty());
}

TEST(SortedCollection, WithoutDuplicates) {
    std::vector<int> freed;
    IntSorted s(false);
    for (int k : {5, 1, 3})
        s.Insert(new Tracked(k, &freed));
    EXPECT_EQ(Keys(s), (std::vector<int>{1, 3, 5}));

    Tracked twin(3, &freed);
    EXPECT_EQ(s.Insert(&twin), -1); // refused, not disposed: still the caller's
    EXPECT_EQ(s.Count(), 3);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(s.IndexOf(&twin), 1); // the position of the equal key, another object

    Tracked probe(4, nullptr);
    int32_t index = -1;
    EXPECT_FALSE(s.Search(&probe, index));
    // A failed search yields the insertion position: 4 belongs between 3 and 5, at index 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(s.IndexOf(&probe), -1);
    twin.log = nullptr;
}

TEST(SortedCollection, WithDuplicates) {
    IntSorted s(true);
    std::vector<Tracked*> threes;
    for (int k : {1, 3, 9, 3, 3}) {
        auto* t = new Tracked(k, nullptr);
        if (k == 3) threes.push_back(t);
        s.Insert(t);
    }
    Tracked key(3, nullptr);
    int32_t index = -1;
    EXPECT_TRUE(s.Search(&key, index));
    EXPECT_EQ(index, 1); // the first of the three

    auto* fourth = new Tracked(3, nullptr);
    EXPECT_EQ(s.Insert(fourth), 1); // before the equal ones
    EXPECT_EQ(s.At(1), fourth);
    EXPECT_EQ(s.IndexOf(fourth), 1);
    // Each new 3 goes in at index 1 and pushes the earlier ones on, so the first of the original
    // three has moved from 1 to 4.
    EXPECT_EQ(s.IndexOf(threes[0]), 4); // inserted first, so pushed to the end of the run
    // With duplicates allowed, IndexOf looks for the object itself within the run of equal keys;
    // without them, the equal key was enough.
    EXPECT_EQ(s.IndexOf(&key), -1);     // equal key but not held
    EXPECT_EQ(Keys(s), (std::vector<int>{1, 3, 3, 3, 3, 9}));
}

TEST(Stack, PushPopNeverDisposes) {
    std::vector<int> freed;
    Tracked a(1, &freed), b(2, &freed);
    {
        tstack s;
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_EQ(s.Pop(), nullptr);
        s.Push(&a);
        s.Push(&b);
        EXPECT_EQ(s.Pop(), &b);
        // Puts b back, so that the stack is destroyed while it holds both items.
        s.Push(&b);
    }
    EXPECT_TRUE(freed.empty());
}
