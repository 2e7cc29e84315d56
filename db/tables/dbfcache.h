// The open-table cache: the table objects that are open, the one opened (or touched)
// longest ago first. At most MaxOpenTables are open at once; opening one more closes the
// first. The cache never frees a table object; a closed object reopens itself on its next
// row operation. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace qm {

class tdbfile;

class tdbfilecache {
public:
    static constexpr int MaxOpenTables = 20;

    tdbfilecache();
    ~tdbfilecache(); // CloseAll
    tdbfilecache(const tdbfilecache&) = delete;
    tdbfilecache& operator=(const tdbfilecache&) = delete;

    // Appends an opened table; one already held moves to the end instead.
    void Add(tdbfile* table);
    // Moves a held table to the end; nothing when it is not held.
    void Touch(tdbfile* table);
    // Takes a held table out; nothing when it is not held.
    void Remove(tdbfile* table);
    // Closes the tables held longest while n more would exceed MaxOpenTables.
    void MakeRoom(int n);
    // Closes every held table, the last first, and empties the list.
    void CloseAll();

    int HeldCount() const { return static_cast<int>(items_.size()); }
    tdbfile* At(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    bool Holds(const tdbfile* table) const;

private:
    std::vector<tdbfile*> items_;
};

// The one cache of the program: made at start-up by the first routine that needs it and
// destroyed at the end. None before and after.
extern tdbfilecache* DbfCache;

// Makes DbfCache when it does not exist yet.
void MakeDbfCache();
// Destroys DbfCache (closing every table it holds) and sets it to none.
void FreeDbfCache();

} // namespace qm
