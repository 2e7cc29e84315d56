/*
 * Checks a doubly and a singly linked circular list through their calls and through the raw next
 * and prev pointers. Nodes of the first log their letter when destroyed, so the order in which the
 * list disposes what it still holds can be read as a string.
 */
#include "core/ringlist.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

namespace {

struct Node : tdringnode {
    Node(char n, std::string* logTo) : name(n), log(logTo) {}
    ~Node() override { *log += name; }
    char name;
    std::string* log;
};

std::string Forward(const tdringlist& l) {
    std::string s;
    // The ring is closed, so this loop ends only because Next returns null after the last node.
    for (const tdringnode* n = l.First(); n; n = l.Next(n))
        s += static_cast<const Node*>(n)->name;
    return s;
}

std::string Backward(const tdringlist& l) {
    std::string s;
    for (const tdringnode* n = l.Last(); n; n = l.Prev(n))
        s += static_cast<const Node*>(n)->name;
    return s;
}

} // namespace

TEST(RingList, LinksStayConsistentBothWays) {
    std::string disposed;
    Node* b = nullptr;
    {
        tdringlist l;
        auto* a = new Node('A', &disposed);
        b = new Node('B', &disposed);
        auto* c = new Node('C', &disposed);
        l.Append(a);
        EXPECT_EQ(a->next, a);
        EXPECT_EQ(a->prev, a);
        l.Append(b);
        l.Append(c);
        EXPECT_EQ(l.Next(c), nullptr); // closed ring, but no next after the last
        EXPECT_EQ(c->next, a);
        EXPECT_EQ(l.Count(), 3);

        EXPECT_EQ(l.Remove(b), b);
        EXPECT_EQ(a->next, c);
        EXPECT_EQ(c->prev, a);
        std::string strayLog;
        Node stray('S', &strayLog);
        EXPECT_EQ(l.Remove(&stray), &stray); // not in the list: unchanged

        // Inserting after keeps the backward links too.
        l.InsertAfter(a, b);
        auto* d = new Node('D', &disposed);
        l.InsertAfter(c, d); // after the last: becomes the last
        EXPECT_EQ(Forward(l), "ABCD");
        EXPECT_EQ(Backward(l), "DCBA");
        EXPECT_EQ(l.Last(), d);
        EXPECT_EQ(a->prev, d);

        // From ABCD this takes out a middle node, the last and the first, leaving C alone in the
        // ring.
        l.Remove(b);
        l.Remove(d);
        l.Remove(a);
        EXPECT_EQ(Forward(l), "C");
        EXPECT_EQ(Backward(l), "C");
        l.Remove(c);
        EXPECT_TRUE(l.IsEmpty());
        EXPECT_EQ(l.First(), nullptr);
        l.Append(a);
        l.Append(c);
        // A removed node belongs to the test again, so D is deleted by hand, before the list goes
        // out of scope and disposes A and C.
        delete d;
    }
    EXPECT_EQ(disposed, "DAC"); // the list disposed what it still held, first to last
    delete b;
}

TEST(RingList, SinglyLinked) {
    tringlist l;
    tringnode nodes[3];
    for (tringnode& n : nodes)
        l.Append(&n);
    EXPECT_EQ(l.First(), &nodes[0]);
    // Removing the last node must move Last back to nodes[1] and point its next at nodes[0], which
    // closes the ring again.
    EXPECT_EQ(l.Remove(&nodes[2]), &nodes[2]);
    EXPECT_EQ(l.Last(), &nodes[1]);
    EXPECT_EQ(nodes[1].next, &nodes[0]);
    l.Remove(&nodes[0]);
    l.Remove(&nodes[1]);
    EXPECT_TRUE(l.IsEmpty());
}
