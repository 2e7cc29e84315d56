/*
 * Checks the undo history by giving it actions that write everything done to them into a journal.
 * A test compares both the names left in the history and the exact order of undo, redo and
 * disposal entries. The histories and groups own the raw pointers handed to Add, so a disposal
 * shows up as an "x" entry. The journal belongs to the fixture and outlives the histories local to
 * a test, whose destructors still write into it.
 */
#include "core/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace {

// Logs "u<name>", "r<name>" and "x<name>" (disposed) into a shared journal.
struct LoggedAction : tundoaction {
    LoggedAction(std::string n, std::vector<std::string>& logTo) : name(std::move(n)), log(logTo) {}
    ~LoggedAction() override { log.push_back("x" + name); }
    void Undo() override { log.push_back("u" + name); }
    void Redo() override { log.push_back("r" + name); }
    std::string name;
    std::vector<std::string>& log;
};

class UndoHistory : public ::testing::Test {
protected:
    void AddAll(tundohistory& h, std::initializer_list<const char*> names) {
        for (const char* n : names)
            h.Add(new LoggedAction(n, log));
    }
    static std::vector<std::string> Names(const tundohistory& h) {
        std::vector<std::string> names;
        // The cast holds only for histories filled with LoggedAction directly; an entry that is a
        // tundogroup must not be read this way.
        for (int32_t i = 0; i < h.Count(); ++i)
            names.push_back(static_cast<LoggedAction*>(h.ActionAt(i))->name);
        return names;
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(UndoHistory, DepthDropsTheOldest) {
    tundohistory h(3);
    AddAll(h, {"A", "B", "C", "D"});
    EXPECT_EQ(Names(h), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(h.Current(), 2);
    // D arrives at a full history of three, so A is disposed. Adding calls neither Undo nor Redo,
    // which is why "xA" is the whole journal.
    EXPECT_EQ(log, (std::vector<std::string>{"xA"}));

    // A smaller depth waits for the next Add, which then trims to make room.
    tundohistory five(0);
    AddAll(five, {"1", "2", "3", "4", "5"});
    five.SetDepth(2);
    EXPECT_EQ(five.Count(), 5);
    // Add returns the index of the new action. With a depth of 2 the actions 1 to 4 go, 5 moves to
    // index 0 and 6 lands at 1.
    EXPECT_EQ(five.Add(new LoggedAction("6", log)), 1);
    EXPECT_EQ(Names(five), (std::vector<std::string>{"5", "6"}));

    // A negative depth counts as no limit instead of emptying the history forever.
    tundohistory negative(-1);
    EXPECT_EQ(negative.Depth(), tundohistory::NoLimit);
}

TEST_F(UndoHistory, AddAfterUndoDisposesTheRedoTailNewestFirst) {
    tundohistory h(0);
    AddAll(h, {"A", "B", "C"});
    EXPECT_FALSE(h.CanRedo()); // right after an add
    EXPECT_FALSE(h.Redo());
    EXPECT_TRUE(h.Undo());
    EXPECT_TRUE(h.Undo());
    EXPECT_EQ(h.Current(), 0);
    EXPECT_TRUE(h.CanRedo());
    EXPECT_TRUE(h.Redo());
    EXPECT_TRUE(h.Undo());
    log.clear();
    // The cursor stands on A at index 0, so C and B form the redo tail and D takes index 1.
    EXPECT_EQ(h.Add(new LoggedAction("D", log)), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"xC", "xB"}));
    EXPECT_EQ(Names(h), (std::vector<std::string>{"A", "D"}));

    EXPECT_TRUE(h.Undo());
    EXPECT_TRUE(h.Undo());
    EXPECT_FALSE(h.Undo()); // nothing left to undo
    EXPECT_EQ(h.Current(), -1);
    log.clear();
    h.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"xD", "xA"}));
    EXPECT_EQ(h.Current(), -1);
    EXPECT_FALSE(h.Undo());
}

TEST_F(UndoHistory, UndoAndRedoCallTheActions) {
    tundohistory h(0);
    AddAll(h, {"A", "B"});
    h.Undo();
    h.Undo();
    h.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"uB", "uA", "rA"}));
}

TEST_F(UndoHistory, DropOldestKeepsTheCursorOnItsAction) {
    tundohistory h(0);
    AddAll(h, {"A", "B", "C"});
    h.Undo(); // current on B
    h.DropOldest();
    // B moves from index 1 to 0 when A goes, and the cursor moves with it.
    EXPECT_EQ(h.Current(), 0);
    log.clear();
    h.Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"uB"}));
    h.DropOldest(); // B was undone: nothing done is left
    EXPECT_EQ(h.Current(), -1);
    EXPECT_EQ(Names(h), (std::vector<std::string>{"C"}));
}

TEST_F(UndoHistory, GroupUndoesBackwardsRedoesForwardsAndOwnsItsMembers) {
    {
        auto* group = new tundogroup(200);
        for (const char* n : {"1", "2", "3"})
            group->Add(new LoggedAction(n, log));
        tundohistory h(0);
        h.Add(group);
        h.Undo();
        h.Redo();
        EXPECT_EQ(log, (std::vector<std::string>{"u3", "u2", "u1", "r1", "r2", "r3"}));
        log.clear();
    }
    // Leaving the block destroys the history, which disposes the group and through it the members,
    // in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"x1", "x2", "x3"}));
}
