// The line journal of contour building: cuts, lengthened ends and joins taken back give the
// lines, their chains (in order) and the contours using them exactly as they were, also
// part of the way; a document changed otherwise meanwhile is left alone; the lines a join
// took out are freed once kept.
#include "map/forest/linejournal.h"

#include "tests/map/forest/mapdocfixture.h"
#include "tests/map/forest/mapdump.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace qm {
namespace {

using doctest::DocWorld;

class LineJournal : public DocWorld {
public:
    // Sub-compartments 1/1 and 1/2 share the line at x = 100; a free line crosses it; 1/3
    // is made of two lines of one type meeting at (300, 50) and a third.
    void Build() {
        shared = AddLine({{100, 0}, {100, 100}});
        left = AddLine({{100, 100}, {0, 100}, {0, 0}, {100, 0}});
        right = AddLine({{100, 0}, {200, 0}, {200, 100}, {100, 100}});
        a = AddPod("1", "1", {shared, left});
        b = AddPod("1", "2", {right, shared});
        free = AddLine({{50, 50}, {150, 50}}, 4);
        lower = AddLine({{300, 0}, {300, 50}}, 3);
        upper = AddLine({{300, 50}, {300, 100}}, 3);
        rest = AddLine({{300, 100}, {400, 100}, {400, 0}, {300, 0}});
        AddPod("1", "3", {lower, upper, rest});
    }
    // What the journal promises to give back: every element, the order of every chain and
    // each line's list of the contours using it.
    std::string State() const {
        std::ostringstream out;
        out << test::DumpDocument(*doc);
        for (const tafile::tlinechain& chain : doc->LineChains)
            for (const tline* l = chain.Head; l; l = l->Next) {
                out << "#" << l->Number << " (" << l->FirstPoint().x << "," << l->FirstPoint().y << ") used by";
                for (const tlistnode* n = l->Contours; n; n = n->Next)
                    out << " " << n->Element->Name;
                out << (l->Unlinked ? " unlinked" : "") << "\n";
            }
        return out.str();
    }
    // A join as the contour building does it: second leaves its chain, first takes its
    // vertices, the contours keep first only.
    void JoinOnto(tlinejournal& journal, tline& first, tline& second) {
        journal.Join(first, second, [&] {
            doc->UnlinkLine(&second);
            for (int32_t n = second.First + 1; n <= second.Last; ++n)
                first.AppendPoint(second.Vertex(n).x, second.Vertex(n).y);
            first.AbsorbInContours(second);
        });
    }

    tline *shared = nullptr, *left = nullptr, *right = nullptr, *free = nullptr;
    tline *lower = nullptr, *upper = nullptr, *rest = nullptr;
    tcontour *a = nullptr, *b = nullptr;
};

TEST_F(LineJournal, EveryChangeTakenBackGivesTheLinesChainsAndContoursAsTheyWere) {
    struct tcase {
        const char* name;
        std::function<void(LineJournal&, tlinejournal&)> change;
    };
    const tcase cases[] = {
        {"a shared boundary cut where the free line crosses it",
         [](LineJournal& t, tlinejournal& j) {
             ASSERT_TRUE(j.Split(*t.shared, t.shared->First, 100, 50));
             ASSERT_TRUE(j.Split(*t.free, t.free->First, 100, 50));
         }},
        {"a cut part cut again, then the first part",
         [](LineJournal& t, tlinejournal& j) {
             ASSERT_TRUE(j.Split(*t.left, t.left->First + 1, 0, 50));
             tline* second = t.left->Next;
             ASSERT_TRUE(j.Split(*second, second->First + 1, 50, 0));
             ASSERT_TRUE(j.Split(*t.left, t.left->First, 50, 100));
         }},
        {"the free line lengthened at both ends",
         [](LineJournal& t, tlinejournal& j) {
             j.Prepend(*t.free, 45, 50);
             j.Append(*t.free, 155, 50);
         }},
        {"two lines of a contour joined", [](LineJournal& t, tlinejournal& j) { t.JoinOnto(j, *t.lower, *t.upper); }},
        {"a cut, then its part joined back",
         [](LineJournal& t, tlinejournal& j) {
             ASSERT_TRUE(j.Split(*t.rest, t.rest->First + 1, 400, 50));
             t.JoinOnto(j, *t.rest, *t.rest->Next);
         }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        doc = std::make_unique<tafile>(nullptr);
        Build();
        const int32_t lines = Engine().LineSerial;
        const tlinkcounts links = LinkCounts();
        const std::string before = State();
        tlinejournal journal(*doc);
        c.change(*this, journal);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(State(), before);
        EXPECT_TRUE(journal.RollBack(0));
        EXPECT_EQ(State(), before);
        EXPECT_EQ(journal.Mark(), 0u);
        EXPECT_EQ(Engine().LineSerial, lines);
        EXPECT_EQ(LinkCounts().LineRefs, links.LineRefs);
        EXPECT_EQ(LinkCounts().ListNodes, links.ListNodes);
        EXPECT_EQ(a->LineRefCount(), 2);
        EXPECT_NEAR(std::fabs(a->GrossArea), 10000, 1);
    }
}

TEST_F(LineJournal, APartialRollBackKeepsTheEarlierSteps) {
    Build();
    const std::string original = State();
    tlinejournal journal(*doc);
    ASSERT_TRUE(journal.Split(*shared, shared->First, 100, 50));
    const std::string afterCut = State();
    const size_t mark = journal.Mark();
    journal.Append(*free, 155, 50);
    ASSERT_TRUE(journal.Split(*free, free->First, 100, 50));
    EXPECT_TRUE(journal.RollBack(mark));
    EXPECT_EQ(State(), afterCut);
    // The step kept is taken back later as well.
    EXPECT_TRUE(journal.RollBack(0));
    EXPECT_EQ(State(), original);
}

// After a step, the document is changed in a way the journal did not make: it takes
// nothing back (the state stays as it is) and forgets its steps.
TEST_F(LineJournal, ADocumentChangedOtherwiseMeanwhileIsLeftAsItIs) {
    struct tcase {
        const char* name;
        std::function<void(LineJournal&)> meanwhile;
    };
    std::vector<std::unique_ptr<tmapobject>> removed;
    const tcase cases[] = {
        {"the cut line deleted",
         [&](LineJournal& t) {
             // Taken before the removal, which relinks the chain past it.
             tline* made = t.shared->Next;
             ASSERT_TRUE(t.doc->RemoveElement(made));
             removed.emplace_back(made);
         }},
        {"a contour using it deleted",
         [&](LineJournal& t) {
             ASSERT_TRUE(t.doc->RemoveElement(t.a));
             removed.emplace_back(t.a);
         }},
        {"a vertex put into the cut line", [](LineJournal& t) { t.shared->AppendPoint(100, 60); }},
        {"the cut line retyped",
         [](LineJournal& t) {
             t.doc->UnlinkLine(t.shared);
             t.doc->InsertLine(t.shared, 7);
         }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        doc = std::make_unique<tafile>(nullptr);
        Build();
        tlinejournal journal(*doc);
        ASSERT_TRUE(journal.Split(*shared, shared->First, 100, 50));
        c.meanwhile(*this);
        ASSERT_FALSE(HasFatalFailure());
        const std::string now = State();
        EXPECT_FALSE(journal.RollBack(0));
        EXPECT_EQ(State(), now);
        EXPECT_EQ(journal.Mark(), 0u);
    }
    doc.reset();
}

TEST_F(LineJournal, ALineAJoinTookOutIsFreedOnceTheChangesAreKept) {
    Build();
    const int32_t lines = Engine().LineSerial;
    {
        tlinejournal journal(*doc);
        JoinOnto(journal, *lower, *upper);
        EXPECT_FALSE(doc->Holds(upper));
        EXPECT_EQ(Engine().LineSerial, lines);
        journal.Forget();
        EXPECT_EQ(Engine().LineSerial, lines - 1);
        EXPECT_EQ(journal.Mark(), 0u);
    }
    // A journal that ends with a join kept frees that line with itself.
    {
        tlinejournal journal(*doc);
        JoinOnto(journal, *rest, *lower);
    }
    EXPECT_EQ(Engine().LineSerial, lines - 2);
}

} // namespace
} // namespace qm
