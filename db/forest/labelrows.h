// The rows a map's labels show, read a compartment at a time in the tables' key order.
//
// A map draws its compartments in the order of their numbers and the sub-compartments of
// each in the order of their names, nearly the order of the tables' key "otdel+pod": the
// labels of one compartment ask for rows that lie together. So the rows of the compartment
// asked about are read in one walk from its first row, one key search for the compartment
// in each table instead of one for every label, and each label takes its own from them,
// looked for first after the one taken last. Names the key orders otherwise ("1а" stands
// before "1" in the key and after "10" on the map) are found all the same, a few compares
// later.
//
// What is kept is the rows of one compartment per table, with the write generation of the
// table file they were read at: a write to the file by any path (a form, SQL, a whole-table
// operation, another program once seen) has the next label read them again. Another
// program's write is seen at the first look at the disk (every drawing and every data test
// looks before it reads) or the first open of the table by this process (a search, SQL, a
// form): either reads the new file into the one image that every handle on the path shares,
// the table object read here included, and moves the generation. Compartment numbers and
// sub-compartment names come from the map (MIK). Main thread only.
#pragma once

#include "db/forest/invtables.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tlabelrows {
public:
    // The label row of the sub-compartment as tpodbfile::FindLabelRow reads it; false, with
    // the row cleared, when it has none.
    bool PodRow(tpodbfile& po, std::string_view otdel, std::string_view pod, tpodlabelrow& row);
    // Its tree-species rows as tdvdbfile::GetLabelRows gives them.
    void SpeciesRows(tdvdbfile& dv, std::string_view otdel, std::string_view pod, std::vector<tdvlabelrow>& rows);

private:
    // The rows of one compartment of one table, in key order.
    template <class Row> struct tcompartment {
        uint64_t generation = 0; // of the file at the read; 0: nothing read
        std::string otdelKey;
        std::vector<Row> rows;
        size_t next = 0; // where the next sub-compartment is looked for first
    };
    // The compartment's rows, read again unless they are of the table's file as it is now.
    template <class Row, class Table>
    const std::vector<Row>& RowsOf(tcompartment<Row>& kept, Table& table, std::string_view otdel);
    // The first row under the sub-compartment's key, looked for from kept.next onwards, then
    // from the first row; rows.size() when there is none.
    template <class Row> size_t FirstOf(const tcompartment<Row>& kept, std::string_view pod);

    tcompartment<tpodlabelkeyrow> po_;
    tcompartment<tdvlabelkeyrow> dv_;
    // The keys of the map's texts asked about last (a label asks both tables for one
    // sub-compartment, and a compartment's labels for one compartment): the compartment's
    // key, and the sub-compartment's without trailing blanks, as the rows hold theirs.
    std::string otdelText_, otdelKey_;
    std::string podText_, podKey_;
    bool keyed_ = false;
};

} // namespace qm
