// The undo history of a document or canvas: owned undo actions in order with a cursor,
// undone and redone step by step within a depth limit, and undo groups that bundle many
// actions into one step. Main thread only.
#pragma once

#include "core/collection.h"

#include <cstdint>

namespace qm {

// One recorded change. Redo performs it again on the state before it; Undo reverses it
// on the state after it. The destructor releases whatever the action owns.
class tundoaction : public tbaseobject {
public:
    virtual void Redo() = 0;
    virtual void Undo() = 0;
};

// The items are owned tundoaction objects, oldest first. current is the index of the last
// action done (the next to undo), -1 when nothing can be undone; the actions after it are
// the redo tail.
class tundohistory : public tcollection {
public:
    static constexpr int32_t NoLimit = 0x1FFFFFFF;

    // depth <= 0 means no practical limit.
    explicit tundohistory(int32_t depth);

    int32_t Current() const { return current_; }
    int32_t Depth() const { return depth_; }
    tundoaction* ActionAt(int32_t index) const { return static_cast<tundoaction*>(At(index)); }

    // Disposes the redo tail (newest first), drops the oldest actions while the history is
    // at its depth, appends the action (the history owns it from here) and makes it current.
    // Returns current.
    int32_t Add(tundoaction* action);
    // Undoes the current action and steps back; false when nothing can be undone.
    bool Undo();
    // Steps forward and redoes that action; false when there is nothing to redo.
    bool Redo();
    bool CanUndo() const { return current_ >= 0; }
    bool CanRedo() const { return current_ < Count() - 1; }
    // Disposes every action, newest first.
    void Clear();
    // Takes effect at the next Add. n <= 0 means no practical limit.
    void SetDepth(int32_t n);
    // Disposes the oldest action; current follows the actions that moved down.
    void DropOldest();

private:
    int32_t current_ = -1;
    int32_t depth_ = NoLimit;
};

// Many actions undone and redone as one step; the group owns its members.
class tundogroup : public tundoaction {
public:
    explicit tundogroup(int32_t limit) : members_(limit, 200) {}

    // Appends a member; the group owns it from here.
    void Add(tundoaction* action) { members_.Insert(action); }
    const tcollection& Members() const { return members_; }

    // Last member to first.
    void Undo() override;
    // First member to last.
    void Redo() override;

private:
    tcollection members_;
};

} // namespace qm
