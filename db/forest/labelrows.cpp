/*
 * Answers label queries from a copy of one compartment's rows per table. Both public methods first
 * call RowsOf, which reloads the copy when the compartment or the table's generation differs, and
 * then FirstOf, which searches the rows now loaded. The two tables share the cached keys but keep
 * their own rows and position.
 */
#include "db/forest/labelrows.h"

#include "db/forest/keys.h"

#include "core/codepage.h"
#include "platform/dbase/dbfvalue.h"

namespace qm {

template <class Row, class Table>
const std::vector<Row>& tlabelrows::RowsOf(tcompartment<Row>& kept, Table& table, std::string_view otdel) {
    // keyed_ makes the first call derive a key even for an empty text, which would otherwise equal
    // the initial otdelText_.
    if (!keyed_ || otdel != otdelText_) {
        otdelText_ = otdel;
        otdelKey_ = OtdelKey(otdel);
        keyed_ = true;
    }
    if (kept.generation != 0 && kept.generation == table.Generation() && kept.otdelKey == otdelKey_) return kept.rows;
    table.GetOtdelLabelRows(otdel, kept.rows);
    // Taken after the read: an open on the way may have found the file changed.
    kept.generation = table.Generation();
    kept.otdelKey = otdelKey_;
    kept.next = 0;
    return kept.rows;
}

template <class Row> size_t tlabelrows::FirstOf(const tcompartment<Row>& kept, std::string_view pod) {
    if (pod != podText_ || podKey_.empty()) {
        podText_ = pod;
        podKey_ = DbfTrimRight(PodKey(OemToAnsiStr(pod)));
    }
    const std::vector<Row>& rows = kept.rows;
    const size_t n = rows.size();
    for (size_t k = 0; k < n; ++k) {
        // The search wraps round once: with n = 5 and next = 3 it tries 3, 4, 0, 1, 2. When next
        // equals n it starts at 0.
        size_t i = kept.next + k < n ? kept.next + k : kept.next + k - n;
        if (rows[i].pod != podKey_) continue;
        // The first of its rows, as a key search finds it.
        while (i > 0 && rows[i - 1].pod == podKey_)
            --i;
        return i;
    }
    return n;
}

bool tlabelrows::PodRow(tpodbfile& po, std::string_view otdel, std::string_view pod, tpodlabelrow& row) {
    const std::vector<tpodlabelkeyrow>& rows = RowsOf(po_, po, otdel);
    const size_t at = FirstOf(po_, pod);
    if (at == rows.size()) {
        row = {};
        return false;
    }
    row = rows[at].row;
    po_.next = at + 1;
    return true;
}

void tlabelrows::SpeciesRows(tdvdbfile& dv, std::string_view otdel, std::string_view pod,
                             std::vector<tdvlabelrow>& rows) {
    rows.clear();
    const std::vector<tdvlabelkeyrow>& kept = RowsOf(dv_, dv, otdel);
    size_t at = FirstOf(dv_, pod);
    // FirstOf has just set podKey_, which this loop compares with; without a match it returned the
    // end, so rows stays empty.
    for (; at < kept.size() && kept[at].pod == podKey_; ++at)
        InsertByNumber(rows, kept[at].row);
    dv_.next = at;
}

} // namespace qm
