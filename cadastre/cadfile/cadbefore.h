// The tables of the land territories a reading of a cadastral exchange file writes, as they
// stood before it (db/projects/tablesnapshot.h): a reading that fails or is stopped puts
// them back, removing the tables it made, and so does its caller when the step after the
// reading (the map's save) fails. Otherwise they stay as the reading left them.
//
// Messages are Windows-1251; folders UTF-8. Main thread only.
#pragma once

#include "core/result.h"

#include <map>
#include <memory>
#include <string>

namespace qm {

class tafilec;
class ttablesnapshot;

class tcadtablesbefore {
public:
    tcadtablesbefore();
    ~tcadtablesbefore(); // the tables stay as they are
    tcadtablesbefore(const tcadtablesbefore&) = delete;
    tcadtablesbefore& operator=(const tcadtablesbefore&) = delete;

    // Copies the tables of the territory (EKATTE code, five characters) in the folder (with
    // its separator), once per territory and folder; the message of a failure names the
    // table that could not be copied.
    Status Take(const std::string& folder, const std::string& ekatte);
    // Closes the tables of every territory of the document (may be null), so that nothing
    // holds the files, and puts back every table taken. Fails naming the first table that
    // could not be put back; the others are put back all the same.
    Status Restore(tafilec* doc);
    // The tables stay as they are now.
    void Keep();
    bool Taken() const { return !kept_.empty(); }

private:
    std::map<std::string, std::unique_ptr<ttablesnapshot>> kept_; // by folder + code
};

// What a message of a failed reading adds once Restore has answered: that the tables are as
// they were, or why one is not (each after ". ").
std::string TablesBackText(const Status& restored);

} // namespace qm
