// The tables of a project that one command of the program changes in several writes (the
// equalisation of areas, a group edit, the renumbering or deleting of a compartment or a
// sub-compartment across the inventory tables, a delete of search results), kept on the
// disk in the record of an import (db/projects/projectswap.h) from before the first write
// until the last one is written and flushed. A command that does not finish is put back:
// by its own failure, by an exception that unwinds it, and, when the program does not live
// to finish it, by the next open of the project, which names the command in its message.
// Only the tables named are copied, each with its production index (".MDX") when it has
// one.
//
// A command run inside another one on the same folder (the deletes of one search result
// inside a delete of all of them) takes part in the outer record: its tables must be among
// those the outer command keeps, and the outer command decides what stays. Texts are
// Windows-1251; folders file-system paths. Main thread only.
#pragma once

#include "core/result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class tprojectswap;

class ttablesbefore {
public:
    ttablesbefore();
    ~ttablesbefore(); // neither kept nor put back: the tables are put back (PutBack)
    ttablesbefore(const ttablesbefore&) = delete;
    ttablesbefore& operator=(const ttablesbefore&) = delete;

    // Copies the tables (file names in the folder, found whatever the case of their letters)
    // and writes the record naming the command (one line, as the messages show it:
    // "Изравняване на площите"). Fails, with nothing changed and nothing left behind, when a
    // copy or the record cannot be written (a full disk names the folder).
    [[nodiscard]] Status Begin(const std::string& folder, const std::string& command,
                               const std::vector<std::string>& tables);
    // The tables stay as the command left them: they are flushed to the disk, then the
    // record goes (which needs no room on the disk) and the copies after it. Fails when a
    // table cannot be flushed or the record cannot be removed: nothing is kept then, the
    // command still stands with its tables as written, to be kept again or put back (by
    // PutBack, Abandon or the destructor).
    Status Keep();
    // The tables go back to what they were at Begin; every table of this program open on
    // them reads them again. Fails naming a table that could not be put back (the record
    // stays for the next open).
    Status PutBack();
    // The command failed: its tables are put back, and the failure comes back with what
    // stands said after it (that the tables are as they were, or why one is not). Inside
    // another command, or when none was begun, the failure comes back as it is.
    Status Abandon(const Status& failure);

    bool Active() const { return swap_ != nullptr; }

private:
    void Leave();

    std::unique_ptr<tprojectswap> swap_; // none when not begun or inside another command
    std::string folder_;
    std::string command_;
    bool inside_ = false;
    int unwinding_ = 0; // exceptions in flight when the command began
};

// What the commands put back while an exception unwound them said, after the message of
// whoever caught it (on a line of its own); the message alone when none was. It is told
// once.
std::string WithTablesUnwound(const std::string& message);

// Runs the writes of a command with its tables kept (ttablesbefore): when they succeed and
// the tables are kept, the tables stay; when they fail or cannot be kept, the tables are
// put back and the message says so after the failure's own. A record that cannot be begun
// fails before any write, its message saying that nothing was changed.
Status WriteKeepingTables(const std::string& folder, const std::string& command, const std::vector<std::string>& tables,
                          const std::function<Status()>& write);

} // namespace qm
