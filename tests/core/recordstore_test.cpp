#include "core/engine.h"
#include "core/indextree.h"
#include "core/pagememory.h"
#include "core/recordstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace qm;

namespace {

struct Rec16 {
    int32_t a, b, c, d;
};

int32_t AppendValue(trecordstore& s, int32_t v) {
    const Rec16 r{v, v, v, v};
    return s.Append(&r);
}

// The same through the inlined append readers use.
int32_t AppendValueInline(trecordstore& s, int32_t v) {
    return s.AppendRecord(Rec16{v, v, v, v});
}

int32_t ValueAt(const trecordstore& s, int32_t n) {
    Rec16 r{};
    s.Get(n, &r);
    return r.b;
}

} // namespace

TEST(RecordStore, PagesAndAddressing) {
    trecordstore s(0x7F00, 16, "points");
    EXPECT_EQ(s.RecordsPerPage(), 2032);
    for (int32_t i = 0; i < 2032; ++i)
        ASSERT_EQ(AppendValue(s, i), i);
    EXPECT_EQ(s.PageCount(), 1); // record 2031 is the last of page 0
    EXPECT_EQ(AppendValue(s, 2032), 2032);
    EXPECT_EQ(s.PageCount(), 2);
    EXPECT_EQ(ValueAt(s, 2031), 2031);
    EXPECT_EQ(ValueAt(s, 2032), 2032);

    // Records never move while the store grows.
    const std::byte* first = s.RecPtr(0);
    for (int32_t i = 0; i < 5000; ++i)
        AppendValue(s, i);
    EXPECT_EQ(s.RecPtr(0), first);

    const Rec16 r{7, 7, 7, 7};
    s.Put(5, &r);
    EXPECT_EQ(ValueAt(s, 5), 7);
    const int32_t count = s.Count();
    s.Put(count, &r); // does not extend the store
    s.Put(-1, &r);
    EXPECT_EQ(s.Count(), count);
}

TEST(RecordStore, BadRecordNumbersAreProgrammingErrors) {
    trecordstore empty(0x7F00, 16, "e");
    Rec16 r{};
    EXPECT_THROW(empty.Get(0, &r), RecordStoreError);
    trecordstore s(0x7F00, 16, "s");
    AppendValue(s, 1);
    for (int32_t n : {-1, 1, 1000000})
        EXPECT_THROW(s.RecPtr(n), RecordStoreError) << n;
    EXPECT_THROW(trecordstore(16, 17, "big"), RecordStoreError);
    EXPECT_THROW(trecordstore(16, 0, "zero"), RecordStoreError);
}

TEST(RecordStore, AppendBeyondThePageLimitIsRefused) {
    trecordstore s(16, 16, "one a page"); // one record per page: the limit is 100000 records
    for (int32_t i = 0; i < trecordstore::PageLimit; ++i)
        AppendValue(s, i);
    EXPECT_THROW(AppendValue(s, -5), RecordStoreError);
    EXPECT_EQ(s.Count(), trecordstore::PageLimit);
    EXPECT_EQ(ValueAt(s, 0), 0); // nothing was written over record 0
    EXPECT_EQ(s.Name(), "one a page");
}

TEST(RecordStore, FreeListRecyclesRecords) {
    EXPECT_EQ(trecordstore::InitFreeList(0xFF00, 3, "tiny"), nullptr);
    auto s = trecordstore::InitFreeList(0xFF00, 16, "a very long name");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name(), "a very lon");
    for (int32_t i = 0; i < 12; ++i)
        AppendValue(*s, i);
    s->FreeRec(5);
    s->FreeRec(9);
    s->FreeRec(12); // out of range: ignored
    const Rec16 r{100, 100, 100, 100};
    EXPECT_EQ(s->AllocRec(&r), 9);
    EXPECT_EQ(s->AllocRec(&r), 5);
    EXPECT_EQ(s->AllocRec(&r), 12);
    EXPECT_EQ(s->FreeHead(), -1);

    // A store without a free list never recycles.
    trecordstore plain(0x7F00, 16, "plain");
    AppendValue(plain, 1);
    plain.FreeRec(0);
    EXPECT_EQ(ValueAt(plain, 0), 1);
    EXPECT_EQ(plain.AllocRec(&r), 1);
}

// Taking another store's records: whole pages when the taker ends on a page boundary (the
// records keep their addresses), copies otherwise; either way the numbers continue and the
// giver is left empty. A store of another shape, one with a free list, or a count past the
// limit is refused with nothing moved.
TEST(RecordStore, TakeRecordsMovesPagesOrCopies) {
    for (const int32_t already : {0, 2032, 2032 * 2, 700}) {
        SCOPED_TRACE(already);
        trecordstore taker(0x7F00, 16, "taker"), giver(0x7F00, 16, "giver");
        for (int32_t i = 0; i < already; ++i)
            AppendValue(taker, i);
        for (int32_t i = 0; i < 5000; ++i)
            AppendValue(giver, 100000 + i);
        const std::byte* firstGiven = giver.RecPtr(0);
        EXPECT_EQ(taker.TakeRecords(giver), already);
        EXPECT_EQ(giver.Count(), 0);
        EXPECT_EQ(giver.PageCount(), 0);
        ASSERT_EQ(taker.Count(), already + 5000);
        EXPECT_EQ(taker.RecPtr(already) == firstGiven, already % 2032 == 0);
        for (int32_t i = 0; i < taker.Count(); ++i)
            ASSERT_EQ(ValueAt(taker, i), i < already ? i : 100000 + i - already) << i;
        // Appending goes on after the taken records, also inside a partly filled last page.
        EXPECT_EQ(AppendValue(taker, -3), already + 5000);
        EXPECT_EQ(ValueAt(taker, already + 4999), 104999);
        EXPECT_EQ(ValueAt(taker, already + 5000), -3);
        // The emptied giver takes records again from its first number.
        EXPECT_EQ(AppendValue(giver, 9), 0);
    }

    trecordstore points(0x7F00, 16, "points"), other(0x7F00, 8, "other"), full(16, 16, "full");
    AppendValue(points, 1);
    EXPECT_THROW(points.TakeRecords(other), RecordStoreError);
    EXPECT_THROW(points.TakeRecords(points), RecordStoreError);
    auto freeList = trecordstore::InitFreeList(0x7F00, 16, "free");
    AppendValue(*freeList, 2);
    EXPECT_THROW(points.TakeRecords(*freeList), RecordStoreError);
    EXPECT_EQ(freeList->Count(), 1);
    for (int32_t i = 0; i < trecordstore::PageLimit; ++i)
        AppendValue(full, i);
    trecordstore one(16, 16, "one");
    AppendValue(one, 7);
    EXPECT_THROW(full.TakeRecords(one), RecordStoreError);
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(full.Count(), trecordstore::PageLimit);
}

// Stores of many megabytes take their pages from large blocks: records keep their values and
// addresses and no two pages overlap, through taking another store's pages (with room left
// in either's current block or in neither), giving back the unused room, and growing on.
TEST(RecordStore, LargeStoresKeepEveryRecordThroughTakingReleasingAndGrowing) {
    constexpr int32_t PerPage = 2032; // 16-byte records in pages of 0x7F00 bytes
    const auto pagesDoNotOverlap = [](const trecordstore& s) {
        std::vector<const std::byte*> pages;
        for (int32_t n = 0; n < s.Count(); n += s.RecordsPerPage())
            pages.push_back(s.RecPtr(n));
        std::sort(pages.begin(), pages.end());
        for (size_t i = 1; i < pages.size(); ++i)
            if (pages[i] - pages[i - 1] < s.PageSize()) return false;
        return true;
    };
    for (const int32_t already : {0, PerPage * 100, PerPage * 129, PerPage * 80 + 700}) {
        for (const bool release : {false, true}) {
            SCOPED_TRACE(already);
            SCOPED_TRACE(release);
            trecordstore taker(0x7F00, 16, "taker"), giver(0x7F00, 16, "giver");
            for (int32_t i = 0; i < already; ++i)
                AppendValue(taker, i);
            for (int32_t i = 0; i < PerPage * 150 + 17; ++i)
                AppendValue(giver, 1000000 + i);
            if (release) {
                taker.ReleaseUnused();
                giver.ReleaseUnused();
            }
            const std::byte* first = taker.Count() > 0 ? taker.RecPtr(0) : nullptr;
            const int32_t given = giver.Count();
            EXPECT_EQ(taker.TakeRecords(giver), already);
            // More than a block's worth again, and a fill of copies across pages and blocks.
            for (int32_t i = 0; i < PerPage * 70; ++i)
                ASSERT_EQ(AppendValueInline(taker, 5000000 + i), already + given + i);
            const Rec16 filler{-7, -7, -7, -7};
            taker.AppendCopies(PerPage * 40 + 5, &filler);
            if (release) taker.ReleaseUnused();
            AppendValue(taker, 42);

            ASSERT_EQ(taker.Count(), already + given + PerPage * 110 + 6);
            if (first) {
                EXPECT_EQ(taker.RecPtr(0), first);
            }
            EXPECT_TRUE(pagesDoNotOverlap(taker));
            int32_t n = 0;
            for (int32_t i = 0; i < already; ++i, ++n)
                ASSERT_EQ(ValueAt(taker, n), i) << n;
            for (int32_t i = 0; i < given; ++i, ++n)
                ASSERT_EQ(ValueAt(taker, n), 1000000 + i) << n;
            for (int32_t i = 0; i < PerPage * 70; ++i, ++n)
                ASSERT_EQ(ValueAt(taker, n), 5000000 + i) << n;
            for (int32_t i = 0; i < PerPage * 40 + 5; ++i, ++n) {
                Rec16 r{};
                taker.Get(n, &r);
                ASSERT_TRUE(r.a == -7 && r.b == -7 && r.c == -7 && r.d == -7) << n;
            }
            EXPECT_EQ(ValueAt(taker, n), 42);
            // The emptied giver grows again on its own.
            for (int32_t i = 0; i < PerPage * 80; ++i)
                ASSERT_EQ(i % 2 ? AppendValue(giver, i) : AppendValueInline(giver, i), i);
            EXPECT_EQ(ValueAt(giver, PerPage * 80 - 1), PerPage * 80 - 1);
            EXPECT_TRUE(pagesDoNotOverlap(giver));
        }
    }
}

// A vector in large memory holds what a plain one does, below a block and across several.
TEST(LargeMemory, VectorsOfEverySizeHoldTheirElements) {
    for (const size_t count : {size_t(0), size_t(1), size_t(1000), size_t(524288), size_t(1500001)}) {
        SCOPED_TRACE(count);
        tlargevector<uint32_t> v(count);
        for (size_t i = 0; i < count; ++i)
            v[i] = uint32_t(i * 2654435761u);
        v.push_back(7);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(v[i], uint32_t(i * 2654435761u)) << i;
        EXPECT_EQ(v.back(), 7u);
    }
}

TEST(RecordStore, LiveStoresAreListed) {
    const size_t before = Engine().RecordStores.size();
    {
        trecordstore s(0x7F00, 16, "listed");
        ASSERT_EQ(Engine().RecordStores.size(), before + 1);
        EXPECT_EQ(Engine().RecordStores.back(), &s);
    }
    EXPECT_EQ(Engine().RecordStores.size(), before);
}

namespace {

// Indexes positions of a vector of ints; logs the items handed to FreeItem.
class IntIndex : public tindextree {
public:
    explicit IntIndex(const std::vector<int>& from) : values(from) {}
    ~IntIndex() override { Done(); }
    int Compare(int32_t i, int32_t j) override { return Order(values[i], values[j]); }
    int CompareKey(int32_t j) override { return Order(values[key], values[j]); }
    void FreeItem(int32_t item) override { freed.push_back(item); }
    static int Order(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

    const std::vector<int>& values;
    std::vector<int32_t> freed;
};

int CheckAvl(const tindextree& t, int32_t n, const std::vector<int>& values, std::vector<int>& out) {
    if (n < 0) return 0;
    const tindexnode& node = t.Node(n);
    const int hl = CheckAvl(t, node.left, values, out);
    out.push_back(values[node.item]);
    const int hr = CheckAvl(t, node.right, values, out);
    EXPECT_EQ(node.balance, hr - hl);
    return 1 + std::max(hl, hr);
}

std::vector<int> InOrder(const tindextree& t, const std::vector<int>& values) {
    std::vector<int> out;
    CheckAvl(t, t.Root(), values, out);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    return out;
}

} // namespace

TEST(IndexTree, RotationsDuplicatesAndRootDeletion) {
    const std::vector<int> values{1, 2, 3, 0, 2, 5};
    IntIndex t(values);
    for (int32_t i : {0, 1, 2})
        EXPECT_EQ(t.Insert(i), i);
    EXPECT_EQ(t.Node(t.Root()).item, 1); // 1, 2, 3 in order: one single rotation

    EXPECT_EQ(t.Insert(4), 1); // the equal item already held
    EXPECT_EQ(t.freed, (std::vector<int32_t>{4}));

    t.Insert(3);
    t.Insert(5);
    EXPECT_EQ(InOrder(t, values), (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_TRUE(t.Delete(1));            // the root, with two children
    EXPECT_EQ(t.Node(t.Root()).item, 0); // the largest smaller item moved up
    EXPECT_EQ(InOrder(t, values), (std::vector<int>{0, 1, 3, 5}));
    EXPECT_FALSE(t.Delete(1));
    EXPECT_EQ(t.freed.size(), 1u); // Delete does not hand the item to FreeItem
}

TEST(IndexTree, StaysBalancedAndRecyclesNodes) {
    std::vector<int> values(3000);
    std::mt19937 rng(11);
    for (int& v : values)
        v = static_cast<int>(rng() % 1000);
    trecordstore* nodes = nullptr;
    int32_t nodesUsed = 0;
    {
        IntIndex t(values);
        nodes = &t.NodeStore();
        std::vector<int> held;
        for (int32_t i = 0; i < 3000; ++i) {
            const int v = values[i];
            const bool present = std::binary_search(held.begin(), held.end(), v);
            if (rng() % 3 != 0) {
                t.Insert(i);
                if (!present) held.insert(std::lower_bound(held.begin(), held.end(), v), v);
            } else {
                EXPECT_EQ(t.Delete(i), present);
                if (present) held.erase(std::lower_bound(held.begin(), held.end(), v));
            }
            if (i % 101 == 0) {
                ASSERT_EQ(InOrder(t, values), held) << i;
            }
        }
        EXPECT_EQ(InOrder(t, values), held);
        nodesUsed = nodes->Count();
        t.freed.clear();
        t.Done();
        EXPECT_EQ(t.freed.size(), held.size()); // every item went to FreeItem
    }
    // The shared node store outlives the tree; a new tree reuses the freed nodes.
    IntIndex again(values);
    EXPECT_EQ(&again.NodeStore(), nodes);
    for (int32_t i = 0; i < 100; ++i)
        again.Insert(i);
    EXPECT_EQ(nodes->Count(), nodesUsed);
}
