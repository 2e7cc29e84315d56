/*
 * Fills the tables of ОГФ 2, ОГФ 3 and ОГФ 6 with one SQL statement for each queried cell.
 * PrepareDvPoAll must run first: it joins the sub-compartments, their tree records and the tree
 * names into "dvpoall.dbf", which the cell statements read. FillOgf2 and FillOgf3 share
 * FillOgf23Values, which goes down the row definitions, asks QueryRow for the queried rows and
 * derives the summary rows. FillOgf6 has its own loop over forest kinds and fullness. Sums are
 * kept as whole numbers, and the first failing cell stops a fill with its row and class in the
 * message.
 */
#include "reports/ogf236.h"

#include "reports/reportwork.h"

#include "platform/report/reportnumber.h"
#include "platform/sql/sqlquery.h"
#include "platform/sql/sqlsession.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/textutil.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm {

namespace {

// The name has no folder, so the folder passed along with a statement must be the map folder,
// where PrepareDvPoAll creates the table.
const std::string kDvPoAll = "\"dvpoall.dbf\"";

std::string Slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The SQL of one fill: every cell's statement runs in it, and the working table is read
// once and stays open with the lookup tags SQLite asked for until the fill ends, however
// it ends. Made when the fill starts, so it reads the tables as they are then.
class tfillsession {
public:
    tfillsession() { session_.KeepTablesOpen(); }
    SqlSession& get() { return session_; }

private:
    SqlSession session_;
};

// The value of "suma" of the first record; none when no record comes back.
Result<std::optional<double>> CellValue(SqlSession& session, const std::string& folder, const std::string& sql) {
    // The tick is optional and comes before each cell statement, so it runs many times in one
    // fill.
    if (OgfBusy().tick) OgfBusy().tick();
    Result<SqlQuery> q = SqlQuery::Prepare(session, folder, sql);
    if (!q.ok()) return q.status();
    Result<bool> row = q.value().Next();
    if (!row.ok()) return row.status();
    // A grouped statement returns no record when nothing matches, while an ungrouped sum returns
    // one even then. Callers leave the cell at 0 when there is no record.
    if (!row.value()) return std::optional<double>();
    // Looked up by name, because "suma" is the first column or the second, depending on whether
    // the statement selects DV or p before it.
    const int c = q.value().ColumnIndex("suma");
    if (c < 0) return Status(1, W1251("Заявката не връща колоната suma."));
    return std::optional<double>(q.value().Number(c));
}

std::string ClassName(int form, int column) {
    if (column == 0) return W1251("общо");
    if (form == 3 && column == 9) return W1251("надлесни");
    return W1251("клас ") + RomanNumeral(column);
}

Status CellFailure(int form, int row, const std::string& label, int column, const Status& st) {
    // A code of 0 is raised to 1, so that the wrapped failure cannot read as success.
    return Status(st.code() ? st.code() : 1, W1251("ОГФ") + std::to_string(form) + W1251(", ред ") +
                                                 std::to_string(row) + " \"" + label + "\", " +
                                                 ClassName(form, column) + ": " + st.message());
}

// A class is 20 wide: column 3 gives 41 to 60. ОГФ 2 uses this rule for all its classes. ОГФ 3
// counts only records with et 2 in columns 1 to 8, lets the first class begin at 0 and leaves the
// eighth open above 141; its column 9 takes the records with et 1 whatever their W.
std::string ClassTerm(int form, int column) {
    const int low = 20 * column - 19, high = 20 * column;
    if (form == 2) return " ((W>=" + std::to_string(low) + ") AND (W<=" + std::to_string(high) + "))";
    if (column == 9) return " (et=1) ";
    if (column == 1) return " (((W>=0) AND (W<=20)) and (et=2)) ";
    if (column == 8) return " (((W>=141)) and (et=2)) ";
    return " (((W>=" + std::to_string(low) + ") AND (W<=" + std::to_string(high) + ")) and (et=2)) ";
}

// Values of a row of ОГФ 2 or ОГФ 3 as the statements give them (hundredths or m3).
Status QueryRow(SqlSession& session, const std::string& folder, int form, int number, const togfrowdef& def,
                togf23values& out) {
    out.fill(0);
    // The total and eight classes for ОГФ 2; ОГФ 3 has the column for et 1 besides. The unused
    // last value of ОГФ 2 stays 0.
    const size_t n = form == 2 ? 9 : 10;
    const std::string label = W1251(def.label);
    auto run = [&](int column) -> Result<std::optional<double>> {
        Result<std::optional<double>> v = CellValue(session, folder, Ogf23CellSql(form, def, column));
        if (!v.ok()) return CellFailure(form, number, label, column, v.status());
        return v;
    };
    auto amount = [form](double v) { return form == 2 ? ToHundredths(v) : int64_t(std::llround(v)); };
    // The total is asked for first. Without a record, or with a total of 0 or less, the class
    // statements are not run and the class cells keep their 0.
    Result<std::optional<double>> total = run(0);
    if (!total.ok()) return total.status();
    if (!total.value()) return Status();
    out[0] = amount(*total.value());
    if (out[0] <= 0) return Status();
    for (size_t k = 1; k < n; ++k) {
        Result<std::optional<double>> v = run(int(k));
        if (!v.ok()) return v.status();
        if (v.value()) out[k] = amount(*v.value());
    }
    return Status();
}

} // namespace

Status FillOgf23Values(const std::string& mapFolder, int form, std::vector<togf23values>& values) {
    const std::vector<togfrowdef>& defs = Ogf23RowDefs();
    // The list gets its full size before the loop, so the reference to a row stays valid while
    // other rows are read.
    values.assign(defs.size(), {});
    tfillsession sql;
    for (size_t i = 0; i < defs.size(); ++i) {
        const togfrowdef& def = defs[i];
        togf23values& v = values[i];
        switch (def.kind) {
        case togfrowkind::Empty:
            // -1 marks a row without figures; FillOgf2 passes it on as -1.0 and FillOgf3 copies it
            // as it is.
            v.fill(-1);
            break;
        case togfrowkind::Label:
            v.fill(0);
            break;
        case togfrowkind::Summary:
            v.fill(0);
            // The row numbers count from 1 and must name rows further up, as the list is filled in
            // a single pass and a later row would still be 0. With rows of 100 and 50 in plus and
            // 30 in minus, the cell becomes 120. The sums run over the class columns as well as
            // the total.
            for (int r : def.plus)
                for (size_t k = 0; k < v.size(); ++k)
                    v[k] += values[size_t(r - 1)][k];
            for (int r : def.minus)
                for (size_t k = 0; k < v.size(); ++k)
                    v[k] -= values[size_t(r - 1)][k];
            break;
        case togfrowkind::Query: {
            Status st = QueryRow(sql.get(), mapFolder, form, int(i + 1), def, v);
            if (!st.ok()) return st;
            break;
        }
        }
    }
    return Status();
}

// The order of the columns is binding: the insert in PrepareDvPoAll names no columns and fills
// them by position.
std::string DvPoAllCreateSql(const std::string& mapFolder) {
    return "CREATE TABLE " + SqlQuoteName(Slash(mapFolder) + "dvpoall.dbf") + " (" +
           "OTDEL CHAR(5),POD   CHAR(8),XA    NUMERIC(6,1),vg    SMALLINT,vp    SMALLINT,W     SMALLINT,"
           "U     SMALLINT,et    SMALLINT,dv    SMALLINT,dvname CHAR(30),dvtyp  SMALLINT,HOARD  INTEGER,"
           "P      SMALLINT)";
}

Status PrepareDvPoAll(const std::string& mapFolder, const std::string& programFolder, const std::string& code) {
    const std::string F = Slash(mapFolder), P = Slash(programFolder);
    // The source tables are checked before the old working table is deleted, so a missing column
    // leaves that table untouched.
    Status st = CheckTableColumns(F, code + "po.dbf", {"OTDEL", "POD", "XA", "VG", "VP"});
    if (st.ok()) st = CheckTableColumns(F, code + "dv.dbf", {"OTDEL", "POD", "DV", "W", "U", "ET", "HOARD", "P"});
    if (st.ok()) st = CheckTableColumns(P, "ndv.dbf", {"DV", "NAME", "DVTYP"});
    if (!st.ok()) return st;

    tqueryfiles files(P);
    const std::string first = files.Draw();
    const std::string second = files.Draw();
    DeleteFileIfExists(F + "dvpoall.dbf");
    Result<int64_t> made = SqlExecute(F, DvPoAllCreateSql(F));
    if (!made.ok()) return made.status();
    // Folders and the enterprise code are the user's: quoted, an apostrophe doubled.
    st = files.Write(first, "select dv.otdel,dv.pod,dv.dv,dv.w,dv.u,dv.et,dv.hoard,dv.p,ndv.name,ndv.dvtyp from " +
                                SqlQuote(code + "dv.dbf") + " dv" + " left join " + SqlQuote(P + "ndv.dbf") + " ndv" +
                                " on dv.dv=ndv.dv");
    if (!st.ok()) return st;
    // This query reads the first one, so that file must be written before it is used. A
    // sub-compartment gives one record for each of its tree records, with its xa repeated, and one
    // record with empty tree fields when it has none.
    st = files.Write(second, "select po.otdel,po.pod,xa,po.vg,po.vp,dv.w,dv.u,dv.et,dv.dv,dv.name,dv.dvtyp,dv.hoard,"
                             "dv.p from " +
                                 SqlQuote(code + "po.dbf") + " po" + " left join " + SqlQuote(P + first) + " dv" +
                                 " on (dv.otdel=po.otdel and dv.pod=po.pod) " +
                                 " where (po.otdel not like '%*%') and (po.pod not like '%*%')");
    if (!st.ok()) return st;
    Result<int64_t> inserted =
        SqlExecute(F, "insert into \"dvpoall.dbf\" select otdel,pod,xa,vg,vp,w,u,et,dv,name,dvtyp,hoard,p from " +
                          SqlQuoteName(P + second));
    if (!inserted.ok()) return inserted.status();
    return Status();
}

std::string Ogf23CellSql(int form, const togfrowdef& row, int column) {
    if (row.kind != togfrowkind::Query) return {};
    // A negative dv or dvtyp means that the row does not select by that field.
    const bool code = row.dv >= 0, type = row.dvtyp >= 0;
    // Since xa is repeated for each tree record, it is weighted by u in tenths: an xa of 12.0 with
    // u of 7 and 3 gives 8.4 and 3.6, together 12.0 again. A plain sum of xa would count the area
    // twice.
    const std::string sum = form == 2 ? "sum(xa*u/10)" : "sum(hoard)";
    const std::string prefix =
        std::string(code ? "SELECT DV," : "SELECT ") + sum + " suma from " + kDvPoAll + " where ";
    std::string cond;
    if (type) {
        cond += " dvtyp= " + std::to_string(row.dvtyp);
        if (code) cond += " and dv=" + std::to_string(row.dv);
    } else if (code) {
        cond += " dv= " + std::to_string(row.dv);
    }
    const std::string extra = form == 2 ? row.cond2 : row.cond3;
    // The joining "and" is added only when a condition stands before it. A queried row needs at
    // least one of dv, dvtyp or the extra condition, or nothing would follow "where".
    if (!extra.empty()) cond += (code || type) ? " and " + extra : extra;
    const std::string group = code ? " group by dv" : "";
    if (column == 0) return prefix + cond + group;
    // The row's own condition stays one term beside the class.
    return prefix + "(" + cond + ")" + " and " + ClassTerm(form, column) + group;
}

std::string Ogf6CellSql(int kind, int fullness, int column) {
    std::string sql = "SELECT p,sum(xa*u/10) suma from " + kDvPoAll + " where vg=\"" + std::to_string(kind) +
                      "\" and p=" + std::to_string(fullness);
    // Column 0 is the total over all ages; column 1 is the first entry of the class list. The list
    // depends on the forest kind, so the same column can mean different ages.
    if (column > 0) {
        const tageclass& c = Ogf6Classes(kind)[size_t(column - 1)];
        sql += " and  ((W>=" + std::to_string(c.low) + ") AND (W<=" + std::to_string(c.high) + "))";
    }
    return sql + " group by P";
}

Status FillOgf2(const std::string& mapFolder, std::array<togf2rrec, kOgf23Rows>& rows) {
    std::vector<togf23values> values;
    Status st = FillOgf23Values(mapFolder, 2, values);
    if (!st.ok()) return st;
    const std::vector<togfrowdef>& defs = Ogf23RowDefs();
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].label = W1251(defs[i].label);
        // The rounding to tenths comes after the summary rows were added in hundredths, so the
        // shown parts need not add up exactly to the shown sum. Only an Empty row gives -1.0; a
        // summary that falls below 0 is converted like any other value.
        for (size_t k = 0; k < 9; ++k)
            rows[i].values[k] = values[i][k] < 0 && defs[i].kind == togfrowkind::Empty
                                    ? -1.0
                                    : double(HundredthsToTenths(values[i][k])) / 10.0;
    }
    return Status();
}

Status FillOgf3(const std::string& mapFolder, std::array<togf3rrec, kOgf23Rows>& rows) {
    std::vector<togf23values> values;
    Status st = FillOgf23Values(mapFolder, 3, values);
    if (!st.ok()) return st;
    const std::vector<togfrowdef>& defs = Ogf23RowDefs();
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].label = W1251(defs[i].label);
        // The values are whole numbers already, so they are copied without scaling.
        std::copy(values[i].begin(), values[i].end(), rows[i].values.begin());
    }
    return Status();
}

Status FillOgf6(const std::string& mapFolder, std::array<togf6rrec, kOgf6Kinds * kOgf6RowsPerKind>& rows) {
    const char sep = Engine().DecimalSeparator;
    tfillsession sql;
    for (int kind = 1; kind <= kOgf6Kinds; ++kind) {
        const std::vector<tageclass>& classes = Ogf6Classes(kind);
        const size_t base = size_t(kind - 1) * kOgf6RowsPerKind;
        // One line for each fullness from 1 to 10: slots 0 to 12 are for the age classes and slot
        // 13 for the total, so a kind may have at most 13 classes.
        std::array<std::array<int64_t, 14>, 10> tenths{};
        for (int f = 1; f <= 10; ++f) {
            std::array<int64_t, 14>& t = tenths[size_t(f - 1)];
            togf6rrec& rec = rows[base + size_t(f - 1)];
            // The label is set only when the fullness has a record; otherwise the row keeps an
            // empty label and zeros.
            rec.label.clear();
            auto fail = [&](int column, const Status& st) {
                const std::string where = column == 0 ? W1251("общо") : W1251("клас ") + RomanNumeral(column);
                return Status(st.code() ? st.code() : 1, W1251("ОГФ6, ред ") + std::to_string(base + size_t(f)) +
                                                             W1251(" (вид гори ") + std::to_string(kind) +
                                                             W1251(", пълнота ") + std::to_string(f) + "), " + where +
                                                             ": " + st.message());
            };
            Result<std::optional<double>> total = CellValue(sql.get(), mapFolder, Ogf6CellSql(kind, f, 0));
            if (!total.ok()) return fail(0, total.status());
            if (!total.value()) continue;
            rec.label = TenthsText(f, 0, sep);
            t[13] = HundredthsToTenths(ToHundredths(*total.value()));
            // The test uses hundredths, not the rounded tenths, so a total of 0.04 still has its
            // classes queried although its own cell shows 0.
            if (ToHundredths(*total.value()) <= 0) continue;
            for (size_t c = 0; c < classes.size(); ++c) {
                Result<std::optional<double>> v = CellValue(sql.get(), mapFolder, Ogf6CellSql(kind, f, int(c + 1)));
                if (!v.ok()) return fail(int(c + 1), v.status());
                // Cells are rounded to tenths before they are added up, so the sum row agrees with
                // the figures printed above it.
                if (v.value()) t[c] = HundredthsToTenths(ToHundredths(*v.value()));
            }
        }
        // "Всичко": the column sums of the fullness rows; "ср. пълнота": the mean fullness
        // of each column weighted by area.
        std::array<int64_t, 14> sum{}, weighted{};
        for (int f = 1; f <= 10; ++f)
            for (size_t k = 0; k < 14; ++k) {
                sum[k] += tenths[size_t(f - 1)][k];
                // With 10.0 ha at fullness 5 and 30.0 ha at fullness 8 this gives 500 + 2400 =
                // 2900 against a sum of 400; the quotient 7.25 rounds to 7, a mean of 0.7.
                weighted[k] += int64_t(f) * tenths[size_t(f - 1)][k];
            }
        for (int f = 1; f <= 10; ++f)
            for (size_t k = 0; k < 14; ++k)
                rows[base + size_t(f - 1)].values[k] = double(tenths[size_t(f - 1)][k]) / 10.0;
        togf6rrec& all = rows[base + 10];
        togf6rrec& mean = rows[base + 11];
        all.label = W1251("Всичко");
        mean.label = W1251("ср. пълнота");
        for (size_t k = 0; k < 14; ++k) {
            all.values[k] = double(sum[k]) / 10.0;
            int64_t m = 0;
            // A column without area keeps a mean of 0, which also avoids a division by zero.
            if (sum[k] > 0) m = DivideRounded(weighted[k], sum[k]); // tenths of fullness
            mean.values[k] = double(m) / 10.0;
        }
    }
    return Status();
}

// There is one instance for the whole program, made at the first call, so a tick set through this
// reference is the one CellValue calls.
togfbusy& OgfBusy() {
    static togfbusy busy;
    return busy;
}

// Any number other than 15 and 16 gets the title by fullness and age class.
std::string OgfTitle(uint8_t number) {
    switch (number) {
    case 15:
        return W1251("Отчет за разпределение на ЗАЛЕСЕНАТА ПЛОЩ по дървесни Видове и класове на Възраст - ОГФ2");
    case 16:
        return W1251("Отчет за разпределение на ЗАПАСА без клони");
    default:
        return W1251("Отчет за разпределение на ЗАЛЕСЕНАТА ПЛОЩ по ПЪЛНОТА и класове на ВЪЗРАСТ");
    }
}

} // namespace qm
