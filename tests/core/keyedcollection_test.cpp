#include "core/keyedcollection.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace {

// An item with a text and a number key that records its disposal.
struct Named : tbaseobject {
    Named(std::string n, int32_t c, std::vector<std::string>* freedTo = nullptr)
        : name(std::move(n)), code(c), freed(freedTo) {}
    ~Named() override {
        if (freed) freed->push_back(name);
    }
    std::string name;
    int32_t code;
    std::vector<std::string>* freed;
};

using tbyname = tkeyedcollection<Named, &Named::name>;
using tbycode = tkeyedcollection<Named, &Named::code>;

// Numbers right-aligned in 4 characters, as compartment numbers are ordered.
struct tright4order {
    int operator()(const std::string& a, const std::string& b) const {
        const auto pad = [](const std::string& s) { return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s; };
        return pad(a).compare(pad(b));
    }
};

template <class C> std::vector<std::string> Names(const C& c) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < c.Count(); ++i)
        names.push_back(c.Item(i)->name);
    return names;
}

} // namespace

// Texts sort as unsigned bytes: Cyrillic (0xC0 and up in Windows-1251) after Latin, numbers
// by value with negatives first, and a given order wins over both.
TEST(KeyedCollection, ItemsFollowTheOrderOfTheirKey) {
    tbyname byName(2, 2);
    for (const char* utf8 : {"бор", "Бук", "ела", "a", "", "Z"})
        byName.Insert(new Named(W1251(utf8), 0));
    std::vector<std::string> expected;
    for (const char* utf8 : {"", "Z", "a", "Бук", "бор", "ела"})
        expected.push_back(W1251(utf8));
    EXPECT_EQ(Names(byName), expected);

    tbycode byCode(2, 2);
    for (int32_t code : {3, -5, 0, 2147483647, -2147483647 - 1})
        byCode.Insert(new Named(std::to_string(code), code));
    EXPECT_EQ(Names(byCode), (std::vector<std::string>{"-2147483648", "-5", "0", "3", "2147483647"}));

    tkeyedcollection<Named, &Named::name, tright4order> right(2, 2);
    for (const char* number : {"10", "2", "100", "9"})
        right.Insert(new Named(number, 0));
    EXPECT_EQ(Names(right), (std::vector<std::string>{"2", "9", "10", "100"}));
}

TEST(KeyedCollection, EqualKeysAreRefusedOrKeptBeforeTheirEquals) {
    std::vector<std::string> freed;
    {
        tbycode once(2, 2);
        ASSERT_EQ(once.Insert(new Named("first", 7, &freed)), 0);
        auto refused = std::make_unique<Named>("second", 7, &freed);
        EXPECT_EQ(once.Insert(refused.get()), -1); // the caller still owns it
        EXPECT_EQ(once.Count(), 1);
        ASSERT_NE(once.Find(7), nullptr);
        EXPECT_EQ(once.Find(7)->name, "first");
        EXPECT_EQ(once.Find(8), nullptr);
        int32_t index = -1;
        EXPECT_FALSE(once.Search(8, index));
        EXPECT_EQ(index, 1); // where an 8 would go
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"second", "first"}));

    tbycode many(2, 2, true);
    for (const char* name : {"a", "b", "c"})
        many.Insert(new Named(name, 7));
    many.Insert(new Named("low", 1));
    EXPECT_EQ(Names(many), (std::vector<std::string>{"low", "c", "b", "a"}));
    EXPECT_EQ(many.Find(7)->name, "c");
    EXPECT_EQ(many.IndexOf(many.Item(3)), 3); // this very item among its equals
}
