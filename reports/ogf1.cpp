/*
 * Sums the sub-compartment areas by land kind and forest kind, stores the sums in a working table
 * and turns them into the printed rows of the form. PrepareOgf1 writes the texts of Ogf1Statements
 * into two query files, walks their sums with WalkSums and sorts them into rows through AddKind;
 * it then rebuilds "BalOGF1.DBF" and returns what it reads back. ComposeOgf1 takes such rows,
 * passes them through the four block filters and adds the footers. Areas are added as whole
 * hundredths, so the sums are exact.
 */
#include "reports/ogf1.h"

#include "reports/reportwork.h"

#include "platform/report/reportnumber.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/filehelpers.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

std::string Slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The sign is set apart first, because a whole part of 0 would lose it: -5 gives m = 5, cents "05"
// and the text "-0.05". The decimal point is fixed, as the text goes into an SQL statement where a
// comma parts the values.
std::string HundredthsText(int64_t h) {
    const bool negative = h < 0;
    const int64_t m = negative ? -h : h;
    std::string cents = std::to_string(m % 100);
    if (cents.size() < 2) cents = "0" + cents;
    return (negative ? "-" : "") + std::to_string(m / 100) + "." + cents;
}

// The area of a forest kind into its slot of a row: kinds 1 to 6 their own, 7 with 2, any
// other (none, as for the non-wooded land kinds) into VG7.
void AddKind(togf1row& row, int vg, int64_t h) {
    if (vg >= 1 && vg <= 6)
        row.vg[size_t(vg - 1)] += h;
    else if (vg == 7)
        row.vg[1] += h;
    else
        row.vg[6] += h;
}

// Walks a "select vp,vg,sum(larea)" query: calls add(vp, vg, hundredths) per row with a
// land kind.
template <typename F> Status WalkSums(const std::string& folder, const std::string& sql, F add) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    while (true) {
        Result<bool> next = q.value().Next();
        if (!next.ok()) return next.status();
        if (!next.value()) return Status();
        const SqlQuery& r = q.value();
        // A group without a land kind has no row to go to and is passed over. A missing forest
        // kind is kept as 0, which AddKind puts into the last slot.
        if (r.IsNull(0)) continue;
        const int vg = r.IsNull(1) ? 0 : int(std::llround(r.Number(1)));
        add(int(std::llround(r.Number(0))), vg, ToHundredths(r.Number(2)));
    }
}

} // namespace

togf1statements Ogf1Statements(const std::string& P, const std::string& G, const std::string& B, const std::string& C) {
    togf1statements s;
    // Folders and the enterprise code are the user's: quoted, an apostrophe doubled.
    s.fileB1 = "select otdel,pod,max(p) from " + SqlQuote(G + "dv.dbf") + "  group by otdel,pod";
    // B has one record for each otdel and pod, so the join cannot repeat a larea and swell the
    // sum. The left join keeps the sub-compartments that have no record in B.
    s.fileC1 = "select tpo.vp,tpo.vg,tpo.larea,tdv.*  from " + SqlQuote(G + "po.dbf") + " tpo " + "left join " +
               SqlQuote(P + B) + " tdv " + "on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod" +
               " where (tpo.otdel not like '%*%') and (tpo.pod not like '%*%')";
    s.sum1 = "select vp,vg,sum(larea) from " + SqlQuote(P + C) + " group by vp,vg";
    // Only a fullness above 0 enters the minimum, so a 0 cannot pass as the least value. Grouping
    // by et as well can give several records for a sub-compartment; fileC3 picks the one with et
    // 2.
    s.fileB2 = "select otdel,pod,et,min(p) from " + SqlQuote(G + "dv.dbf") + " where p>'0'  group by otdel,pod,et";
    const std::string head = "select tpo.vp,tpo.vg,tpo.larea,tdv.*  from " + SqlQuote(G + "po.dbf") + " tpo " +
                             "left join " + SqlQuote(P + B) + " tdv " + "on tpo.otdel=tdv.otdel and tpo.POD=tdv.pod";
    const std::string real = " and (tpo.otdel not like '%*%') and (tpo.pod not like '%*%')";
    // The conditions on the fields of B drop the sub-compartments for which the left join found no
    // record. Such stands are missing from this sum and so end up in row 1 when PrepareOgf1
    // subtracts.
    s.fileC3 = head + " where et='2' and min_OF_p<'4' and (vp='1' or vp='2')" + real;
    s.sum2 = s.sum1;
    return s;
}

// The threshold counts in modes 1 to 3 only. With kOgf1Blocks a land kind passes exactly one
// block: 5 the first, 6 the second, 7 to 9 the third, 10 the fourth. Overlapping blocks would
// count an area twice in the footers.
bool Ogf1FilterAccepts(int mode, int threshold, int vp) {
    switch (mode) {
    case 1:
        return vp < threshold;
    case 2:
        return vp == threshold;
    case 3:
        return vp > threshold;
    case 4:
        return vp >= 7 && vp <= 9;
    default:
        return true;
    }
}

Result<std::vector<togf1row>> PrepareOgf1(const std::string& mapFolder, const std::string& programFolder,
                                          const std::string& code) {
    const std::string F = Slash(mapFolder), P = Slash(programFolder);
    Status st = CheckTableColumns(F, code + "po.dbf", {"OTDEL", "POD", "VP", "VG", "LAREA"});
    if (st.ok()) st = CheckTableColumns(F, code + "dv.dbf", {"OTDEL", "POD", "ET", "P"});
    if (!st.ok()) return st;

    std::map<int, togf1row> rows;
    togf1row stands; // land kinds 1 and 2 by forest kind
    {
        tqueryfiles files(P);
        const std::string B = files.Draw(), C = files.Draw();
        const togf1statements s = Ogf1Statements(P, code, B, C);
        if (!(st = files.Write(B, s.fileB1)).ok() || !(st = files.Write(C, s.fileC1)).ok()) return st;
        // Land kinds above 2, one row each; kind 7 counts with the broadleaved high-stem forest.
        st = WalkSums(F, s.sum1, [&](int vp, int vg, int64_t h) {
            // Kinds 1 and 2 are pooled here and get no rows of their own, since rows 1 and 2 of
            // the form divide them by fullness.
            if (vp == 1 || vp == 2) {
                AddKind(stands, vg, h);
                return;
            }
            togf1row& row = rows[vp];
            row.vp = vp;
            AddKind(row, vg, h);
        });
        if (!st.ok()) return st;
        files.Remove(B);
        files.Remove(C);
        // The stands of land kinds 1 and 2 by the least fullness of their second storey: row 2
        // below 0.4, row 1 the rest, so that a stand without a fullness is not lost.
        if (!(st = files.Write(B, s.fileB2)).ok()) return st;
        if (!(st = files.Write(C, s.fileC3)).ok()) return st;
        togf1row thin;
        thin.vp = 2;
        st = WalkSums(F, s.sum2, [&](int, int vg, int64_t h) { AddKind(thin, vg, h); });
        if (!st.ok()) return st;
        files.Remove(C);
        togf1row dense;
        dense.vp = 1;
        bool any = false;
        // The thin stands are a part of the pooled ones, so the difference is the rest: 100000
        // pooled and 25000 thin leave 75000, that is 750.00 ha. The test looks at the pooled area,
        // so row 1 appears even when all of it is thin.
        for (size_t k = 0; k < dense.vg.size(); ++k) {
            dense.vg[k] = stands.vg[k] - thin.vg[k];
            any = any || stands.vg[k] != 0;
        }
        if (any) rows[1] = dense;
        if (std::any_of(thin.vg.begin(), thin.vg.end(), [](int64_t h) { return h != 0; })) rows[2] = thin;
    }

    // The working table, in the program folder.
    const std::string table = P + "BalOGF1.DBF";
    // The old table goes only after the sums have succeeded, so a failed query leaves the earlier
    // table in place.
    DeleteFileIfExists(P + "BalOGF1.MDX");
    DeleteFileIfExists(table);
    std::string create = "CREATE TABLE " + SqlQuoteName(table) + " (VP NUMERIC(3,0)";
    for (int k = 1; k <= 7; ++k)
        create += ",VG" + std::to_string(k) + " NUMERIC(10,2)";
    create += ")";
    Result<int64_t> made = SqlExecute(P, create);
    if (!made.ok())
        return Status(made.status().code(), W1251("Работната таблица ") + MessageName(table) +
                                                W1251(" не може да бъде създадена: ") + made.status().message());
    for (const auto& [vp, row] : rows) {
        std::string insert =
            "insert into \"BalOGF1.DBF\" (VP,VG1,VG2,VG3,VG4,VG5,VG6,VG7) values (" + std::to_string(vp);
        for (int64_t h : row.vg)
            insert += "," + HundredthsText(h);
        Result<int64_t> done = SqlExecute(P, insert + ")");
        if (!done.ok()) return done.status();
    }

    // Read back in land-kind order, as the table's index gives them.
    Result<SqlQuery> q = SqlQuery::Prepare(P, "select VP,VG1,VG2,VG3,VG4,VG5,VG6,VG7 from \"BalOGF1.DBF\" order by VP");
    if (!q.ok()) return q.status();
    std::vector<togf1row> out;
    while (true) {
        Result<bool> next = q.value().Next();
        if (!next.ok()) return next.status();
        if (!next.value()) break;
        togf1row row;
        row.vp = int(std::llround(q.value().Number(0)));
        for (int k = 0; k < 7; ++k)
            row.vg[size_t(k)] = ToHundredths(q.value().Number(k + 1));
        out.push_back(row);
    }
    return out;
}

// Multiplying before dividing keeps the tenth: 1234 of 10000 gives 1234000 / 10000, rounded to
// 123, that is 12.3 per cent. An empty whole gives 0 and no division.
int64_t ShareTenths(int64_t part, int64_t whole) {
    return whole == 0 ? 0 : DivideRounded(part * 1000, whole);
}

std::vector<togf1line> ComposeOgf1(const std::vector<togf1row>& rows, const std::map<int64_t, std::string>& names,
                                   togf1totals& totals) {
    totals = {};
    // The cells, the footers and the grand total are exact sums, each rounded once when it
    // prints: the form's whole area is the enterprise's, as the balance prints it.
    auto cellsOf = [&](const togf1row& r) {
        // vg[4] and vg[6] have no cell but are in the total, so the five area cells may add up to
        // less than it.
        return std::array<int64_t, 6>{r.vg[0], r.vg[1], r.vg[2], r.vg[3], r.vg[5], r.Total()};
    };
    // This needs a pass of its own before any line is made, because each line divides by the grand
    // total.
    for (const togf1row& r : rows)
        totals.grand += cellsOf(r)[5];
    auto line = [&](std::string label, const std::array<int64_t, 6>& cells, int block, bool footer) {
        togf1line l;
        l.label = std::move(label);
        l.cells = cells;
        l.block = block;
        l.footer = footer;
        l.hasShare = totals.grand != 0;
        l.shareTenths = ShareTenths(cells[5], totals.grand);
        return l;
    };
    auto add = [](std::array<int64_t, 6> a, const std::array<int64_t, 6>& b) {
        for (size_t k = 0; k < 6; ++k)
            a[k] += b[k];
        return a;
    };
    std::vector<togf1line> out;
    for (int b = 0; b < 4; ++b) {
        std::array<int64_t, 6>& sum = totals.blocks[size_t(b)];
        for (const togf1row& r : rows) {
            if (!Ogf1FilterAccepts(kOgf1Blocks[size_t(b)].mode, kOgf1Blocks[size_t(b)].threshold, r.vp)) continue;
            std::string label;
            // Rows 1 and 2 are fullness classes here, so the names of the land kinds do not fit
            // them. A land kind without a name prints with an empty label.
            if (r.vp == 1)
                label = W1251("Ест. пр. 0.4-1.0");
            else if (r.vp == 2)
                label = W1251("Ест. пр. 0.1-0.3");
            else if (auto it = names.find(r.vp); it != names.end())
                label = it->second;
            out.push_back(line(label, cellsOf(r), b + 1, false));
            sum = add(sum, cellsOf(r));
        }
        const auto& S = totals.blocks;
        switch (b) {
        case 0:
            out.push_back(line(W1251("Всичко насаждения:"), S[0], 1, true));
            break;
        case 1:
            // This footer carries the first block along: with 500.00 there and 20.00 in the second
            // block it shows 520.00. The next footer starts afresh with its own block.
            out.push_back(line(W1251("Всичко залесена площ:"), add(S[0], S[1]), 2, true));
            break;
        case 2:
            out.push_back(line(W1251("Всичко незал. дървопр.:"), S[2], 3, true));
            break;
        default:
            out.push_back(line(W1251("Всичко недървопр. площ:"), S[3], 4, true));
            // Every land kind is in one block, so this is the grand total.
            out.push_back(line(W1251("всичко устроена площ:"), add(add(add(S[0], S[1]), S[2]), S[3]), 4, true));
            out.push_back(line(W1251("в тч дъропр. площ:"), add(add(S[0], S[1]), S[2]), 4, true));
            break;
        }
    }
    return out;
}

} // namespace qm
