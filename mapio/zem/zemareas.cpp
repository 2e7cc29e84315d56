/*
 * Derives the XA of sub-compartments from their areas in square metres, then the AREA and XA of
 * their compartments. The sub-compartment table is read whole and grouped by compartment key
 * before anything is written; the groups are then equalised and stored, and their totals go to the
 * compartment rows with the same key. Rows are remembered by record number, so writing does not
 * disturb a scan in progress. Sums and comparisons use whole square metres and whole tenths, which
 * keeps them exact.
 */
#include "mapio/zem/zemareas.h"

#include "core/textutil.h"
#include "db/forest/equalrule.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/tables/dbfields.h"
#include "platform/dbase/dbftable.h"

#include <cmath>
#include <map>

namespace qm::zem {

namespace {

struct tpodrow {
    uint32_t recno = 0;
    int64_t squareMetres = 0;
    int64_t tenths = 0; // as stored
};

// Rounded, not truncated: a stored 12.3 may read as 12.2999, which times 10 must still give 123.
int64_t StoredTenths(const DbfTable& t, int field) {
    return std::llround(FieldFloat(t, field) * 10);
}

// Writes XA (and AREA when given) of the row at recno unless it holds them already.
Status WriteRow(DbfTable& t, uint32_t recno, int xaField, int64_t tenths, int areaField = -1,
                int64_t squareMetres = 0) {
    // A record that cannot be reached is passed over and does not count as a failure.
    if (!t.GoTo(recno)) return {};
    // A negative areaField leaves XA alone to decide whether the row is already right.
    if (StoredTenths(t, xaField) == tenths && (areaField < 0 || std::llround(FieldFloat(t, areaField)) == squareMetres))
        return {};
    Status st = BeginRow(t, false);
    if (!st.ok()) return st;
    trowwriter w(t);
    w.Float(xaField, double(tenths) / 10);
    if (areaField >= 0) w.Float(areaField, double(squareMetres));
    return w.Post();
}

} // namespace

Status EqualizeImportedAreas(tgs& gs, std::vector<std::string>& unequalised) {
    // With either table absent or not open nothing is written, and the result is still success.
    if (!gs.po || !gs.O || !gs.po->CheckOpen() || !gs.O->CheckOpen()) return {};
    DbfTable& po = gs.po->Table();
    const int poOtdel = BindField(po, "OTDEL"), poArea = BindField(po, "AREA"), poXa = BindField(po, "XA");
    std::map<std::string, std::vector<tpodrow>> parts; // by compartment key, trimmed
    for (po.First(); po.HasRecord() && !po.Eof(); po.Next())
        parts[TrimSpaces(FieldStr(po, poOtdel))].push_back(
            {po.RecNo(), std::llround(FieldFloat(po, poArea)), StoredTenths(po, poXa)});

    std::map<std::string, std::pair<int64_t, int64_t>> otdelArea; // square metres, tenths
    for (const auto& [otdel, rows] : parts) {
        std::vector<int64_t> squareMetres;
        int64_t sum = 0;
        for (const tpodrow& r : rows) {
            squareMetres.push_back(r.squareMetres);
            sum += r.squareMetres;
        }
        // What the parts add up to: at least a tenth each.
        otdelArea[otdel] = {sum, WholeTenths(squareMetres)};
        std::optional<std::vector<int64_t>> tenths = EqualizedParts(squareMetres);
        if (!tenths) {
            // The parts now keep their own rounding, so the compartment takes the rounding of its
            // total, which need not equal the sum of the parts' tenths.
            otdelArea[otdel].second = SquareMetresToTenths(sum);
            unequalised.push_back(otdel);
            tenths.emplace();
            for (const int64_t a : squareMetres)
                tenths->push_back(PartTenths(a));
        }
        // The tenths stand in the order of rows, since squareMetres was filled from them in that
        // order.
        for (size_t i = 0; i < rows.size(); ++i)
            if (Status st = WriteRow(po, rows[i].recno, poXa, (*tenths)[i]); !st.ok()) return st;
    }

    DbfTable& o = gs.O->Table();
    const int oOtdel = BindField(o, "OTDEL"), oArea = BindField(o, "AREA"), oXa = BindField(o, "XA");
    std::vector<std::pair<uint32_t, std::pair<int64_t, int64_t>>> otdels; // row, square metres and tenths
    for (o.First(); o.HasRecord() && !o.Eof(); o.Next()) {
        const auto sum = otdelArea.find(TrimSpaces(FieldStr(o, oOtdel)));
        // A compartment with no sub-compartment rows is left as it is, not set to zero.
        if (sum != otdelArea.end()) otdels.emplace_back(o.RecNo(), sum->second);
    }
    for (const auto& [recno, area] : otdels)
        if (Status st = WriteRow(o, recno, oXa, area.second, oArea, area.first); !st.ok()) return st;
    return {};
}

} // namespace qm::zem
