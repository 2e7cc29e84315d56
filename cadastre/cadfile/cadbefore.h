// What a reading of a cadastral exchange file writes into the folder of its cadastral map,
// kept as it stood before the reading (db/projects/projectswap.h, whose record on the disk
// outlives a kill): the tables of the land territories the file names, the reading's
// scratch tables, its protocol and, for the entries that make a map, the map with its
// backup and settings and the copy of the file. A reading that fails or is stopped puts
// them back, removing what it made, and so does its caller when the step after the reading
// (the map's save) fails; a program killed meanwhile has the next open of a map of that
// folder do it. Only once the map is saved is the new state kept.
//
// Messages are Windows-1251; folders UTF-8. Main thread only.
#pragma once

#include "core/result.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class DbfFolderLock;
class tafilec;
class tprojectswap;

class tcadtablesbefore {
public:
    tcadtablesbefore();
    ~tcadtablesbefore(); // what was neither kept nor put back is put back
    tcadtablesbefore(const tcadtablesbefore&) = delete;
    tcadtablesbefore& operator=(const tcadtablesbefore&) = delete;

    // Begins, before anything in the folder (with its separator) is written: first what an
    // earlier reading or import there that did not finish left is acted on (the user told),
    // then the tables of the territories (EKATTE codes, five digits) and the files (names in
    // the folder) are kept. `source` names the exchange file in the messages. Fails with
    // nothing changed when another program holds the folder or a copy cannot be written;
    // the message names the folder or the file and the reason.
    Status Begin(const std::string& folder, const std::string& source, const std::vector<std::string>& territories,
                 const std::vector<std::string>& files);
    bool Taken() const;
    // Whether the territory's tables in the folder are kept.
    bool Keeps(const std::string& folder, const std::string& ekatte) const;
    // Closes the tables of every territory of the document (may be null), so that nothing
    // holds the files, and puts back everything kept. Fails naming the first file that
    // could not be put back; the others are put back all the same (and the next open of
    // the folder tries again).
    Status Restore(tafilec* doc);
    // The files stay as they are now. When that cannot be recorded, everything is put back
    // and the answer says so (the reading then counts as failed).
    Status Keep(tafilec* doc);

private:
    std::string folder_;
    std::vector<std::string> territories_;
    std::unique_ptr<tprojectswap> swap_;
    std::shared_ptr<DbfFolderLock> lock_;
};

// The tables of a territory a reading writes, scratch tables included (names in the folder).
std::vector<std::string> CadReadingTables(const std::string& ekatte);

// What a message of a failed reading adds once Restore has answered: that the tables are as
// they were, or why one is not (each after ". ").
std::string TablesBackText(const Status& restored);

} // namespace qm
