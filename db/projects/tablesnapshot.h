// The dBASE tables of a project folder as they stood before an operation that rewrites
// many of them (the ZEM import), so that a failed one leaves them as they were. Each table
// is copied beside itself under a temporary name (core/filehelpers.h); putting them back
// renames every copy over its table, which needs no room on the disk (a full disk is one
// way such an operation fails), and removes the tables made since. Main thread only.
#pragma once

#include "core/result.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

class ttablesnapshot {
public:
    ttablesnapshot() = default;
    ~ttablesnapshot(); // removes the copies still there
    ttablesnapshot(const ttablesnapshot&) = delete;
    ttablesnapshot& operator=(const ttablesnapshot&) = delete;

    // Copies every ".dbf" file of the folder (UTF-8 path) except those whose names (without
    // folder) are in `except`, compared without regard to case. Fails, with the copies made
    // so far removed, when one cannot be written; the message (Windows-1251) names the file
    // and the reason.
    Status Take(const std::string& folder, const std::vector<std::string>& except = {});
    // Copies only the tables of the folder named in `only` (names without folder, compared
    // without regard to case); Restore removes those of them made since and leaves every
    // other table of the folder alone.
    Status TakeOnly(const std::string& folder, const std::vector<std::string>& only);
    // Puts every table back as it was when taken and removes the tables made since (but
    // those in `except`); the copies are gone afterwards. Fails, naming the first table
    // that could not be put back, when a rename fails; the others are put back all the same.
    Status Restore();
    // Drops the copies: the tables stay as they are now.
    void Discard();

private:
    // Whether a table of that name (without folder) is one this snapshot looks after.
    bool Selected(const std::string& name) const;
    Status TakeSelected(const std::string& folder, const std::vector<std::string>& names, bool only);

    std::string folder_;
    std::vector<std::string> listed_;                       // lower case
    bool onlyListed_ = false;                               // the listed tables are the only ones, not the exceptions
    std::vector<std::pair<std::string, std::string>> kept_; // table, copy (UTF-8 paths)
};

} // namespace qm
