// The table side of creating, renumbering and deleting compartments and sub-compartments:
// the four inventory tables of a project (code + "o.dbf", the sub-compartment table, code +
// "co.dbf", code + "dv.dbf") change together. Each sequence first checks that every table
// it changes can be written, then runs its statements with the tables kept on the disk
// until the last one is written (db/projects/tablesbefore.h): when one fails, the tables
// are put back from their copies and the message names the table; the next open puts back
// a sequence the program did not live to finish. Inside a command that keeps the tables
// already (a delete of all search results), that command puts them back.
//
// Keys are the stored ones (OTDEL right-aligned to 5, POD to 8: db/forest/keys.h); texts
// Windows-1251; the folder a file-system path with a trailing '/'. Main thread only.
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The project the statements run on.
struct tinventory {
    std::string folder;  // the project folder (the map file's)
    std::string code;    // the organisation code
    std::string poTable; // the sub-compartment table's own name ("ABPO.DBF")

    std::string OTable() const { return code + "o.dbf"; }
    std::string CoTable() const { return code + "co.dbf"; }
    std::string DvTable() const { return code + "dv.dbf"; }
};

// Why the compartment and sub-compartment numbers of a new or renumbered sub-compartment
// cannot key a row: an empty key (nothing typed, or a compartment without a digit) would
// make a record that no form or map contour can name. Ok when both keys are usable.
Status CheckPodNumbers(std::string_view otdel, std::string_view pod);
// `podexists`: the sub-compartment table has the key.
bool PodExists(const tinventory& inv, std::string_view otdel, std::string_view pod);
// The compartment table has the number.
bool OtdelExists(const tinventory& inv, std::string_view otdel);
// The sub-compartment numbers of a compartment.
std::vector<std::string> PodsOfOtdel(const tinventory& inv, std::string_view otdel);

// The fields a new sub-compartment row gets 0 in; the others stay empty.
const std::vector<std::string>& NewPodZeroFields();
// The fields a new compartment row of the compartment form gets 0 in.
const std::vector<std::string>& NewOtdelZeroFields();

// Deletes the sub-compartment's rows from po, co and dv.
Status DeletePodRows(const tinventory& inv, std::string_view otdel, std::string_view pod);
// Gives the rows of the sub-compartment in po, co and dv the new key.
Status RenamePodRows(const tinventory& inv, std::string_view oldOtdel, std::string_view oldPod,
                     std::string_view newOtdel, std::string_view newPod);
// The renumbering as the message of the next open names it, when the program did not live
// to finish it (db/projects/tablesbefore.h: each of these sequences keeps its tables).
std::string RenamePodCommand(std::string_view oldOtdel, std::string_view oldPod, std::string_view newOtdel,
                             std::string_view newPod);
// Deletes the compartment's rows from po, co, dv and o.
Status DeleteOtdelRows(const tinventory& inv, std::string_view otdel);
// Gives the compartment's rows in o, po, co and dv the new number.
Status RenameOtdelRows(const tinventory& inv, std::string_view oldOtdel, std::string_view newOtdel);
// The failure of a table change that the map was to follow once it succeeded: the message
// adds that the map is as it was.
Status MapLeftAsItWas(const Status& failure);

// Whether renumbering a compartment with sub-compartments is refused: the new number holds
// one of its sub-compartment numbers already (the rows would merge).
bool OtdelRenumberClashes(const tinventory& inv, std::string_view oldOtdel, std::string_view newOtdel);

} // namespace qm
