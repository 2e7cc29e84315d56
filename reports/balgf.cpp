/*
 * Turns the area rows of a project's table into a printed balance with one row per territory and
 * one column per group of ownership kinds. MakeBalGFReport fills the definition with callbacks
 * that share one state object: prepare loads the rows into it, and print reads them from there, so
 * prepare has to come first. PrepareBalGF does the loading: it sums by SQL, pivots the sums into
 * 13 slots, writes them to a working table and returns what it reads back. Areas travel as whole
 * hundredths and become fractional hectares when the report cells are made.
 */
#include "reports/balgf.h"

#include "reports/codenames.h"
#include "reports/reportwork.h"
#include "reports/rvrpts.h"
#include "reports/wordreports.h"

#include "platform/report/reportnumber.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/shortdate.h"
#include "core/textutil.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace qm {

namespace {

constexpr double kLeft = 1.0;

std::string Slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Writes hundredths as a decimal literal for the insert statement, with a point whatever separator
// the engine prints with. The sign is taken off first, because -5 / 100 is 0 and would lose it: -5
// gives "-0.05", 1234 gives "12.34".
std::string HundredthsText(int64_t h) {
    const bool negative = h < 0;
    const int64_t m = negative ? -h : h;
    std::string cents = std::to_string(m % 100);
    if (cents.size() < 2) cents = "0" + cents;
    return (negative ? "-" : "") + std::to_string(m / 100) + "." + cents;
}

// The slot of an ownership kind, -1 for kinds outside 0 to 11 and 99.
int Slot(int64_t vs) {
    if (vs >= 0 && vs <= 11) return int(vs);
    if (vs == 99) return 12;
    return -1;
}

// Names the column of a slot. The create, the insert and the read back all go through here, so the
// three agree; slot 12 holds kind 99.
std::string FieldName(size_t slot) {
    return slot == 12 ? "VS99" : "VS" + std::to_string(slot);
}

} // namespace

int64_t tbalgfrow::Total() const {
    int64_t t = 0;
    for (int64_t v : vs)
        t += v;
    return t;
}

bool tbalgfrow::Empty() const {
    for (int64_t v : vs)
        if (v != 0) return false;
    return true;
}

// Leaves out rows with an asterisk in otdel or pod. Grouping by zeml before vs matters to
// PrepareBalGF, which starts a new row whenever zeml changes.
std::string BalGFSql(const std::string& code) {
    return "select zeml,vs,sum(LAREA) from " + SqlQuote(code + "po.dbf") +
           " where (otdel not like '%*%') and (pod not like '%*%') group by zeml,vs";
}

Result<std::vector<tbalgfrow>> PrepareBalGF(const std::string& mapFolder, const std::string& programFolder,
                                            const std::string& code) {
    const std::string F = Slash(mapFolder), P = Slash(programFolder);
    // Checked first, so that a missing column fails before the old working table is deleted.
    Status st = CheckTableColumns(F, code + "po.dbf", {"OTDEL", "POD", "ZEML", "VS", "LAREA"});
    if (!st.ok()) return st;
    // Rows come grouped by territory; a kind outside the columns adds nothing.
    std::vector<tbalgfrow> rows;
    {
        Result<SqlQuery> q = SqlQuery::Prepare(F, BalGFSql(code));
        if (!q.ok()) return q.status();
        while (true) {
            Result<bool> next = q.value().Next();
            if (!next.ok()) return next.status();
            if (!next.value()) break;
            const SqlQuery& r = q.value();
            const int64_t zeml = r.IsNull(0) ? -1 : std::llround(r.Number(0));
            // Compares with the last row only, so a territory whose groups were not adjacent would
            // get several rows. A null code becomes -1 and forms a row of its own.
            if (rows.empty() || rows.back().zeml != zeml) rows.push_back({zeml, {}});
            const int slot = r.IsNull(1) ? -1 : Slot(std::llround(r.Number(1)));
            // Assigning is enough, since the grouping yields each kind once per territory. A null
            // or unlisted kind is dropped, but its territory's row already exists and may stay all
            // zero.
            if (slot >= 0) rows.back().vs[size_t(slot)] = ToHundredths(r.Number(2));
        }
    }

    const std::string table = P + "BalGF.dbf";
    // The table is built anew on each run, so rows of an earlier run cannot mix with these.
    DeleteFileIfExists(table);
    // The territory code is as wide as the project's (three digits).
    std::string create = "CREATE TABLE " + SqlQuoteName(table) + " (ZEML NUMERIC(3,0)";
    // Two decimals hold the hundredths exactly, so the values read back equal the sums written.
    for (size_t s = 0; s < 13; ++s)
        create += "," + FieldName(s) + " NUMERIC(10,2)";
    Result<int64_t> made = SqlExecute(P, create + ")");
    if (!made.ok())
        return Status(made.status().code(), W1251("Работната таблица ") + MessageName(table) +
                                                W1251(" не може да бъде създадена: ") + made.status().message());
    // One insert per territory; a failure returns at once and leaves the table partly filled.
    for (const tbalgfrow& row : rows) {
        std::string insert = "insert into \"BalGF.dbf\" (ZEML";
        for (size_t s = 0; s < 13; ++s)
            insert += "," + FieldName(s);
        // A missing territory code is stored as NULL and becomes -1 again when read back.
        insert += ") values (" + (row.zeml < 0 ? std::string("NULL") : std::to_string(row.zeml));
        for (int64_t h : row.vs)
            insert += "," + HundredthsText(h);
        Result<int64_t> done = SqlExecute(P, insert + ")");
        if (!done.ok()) return done.status();
    }

    Result<SqlQuery> q = SqlQuery::Prepare(P, "select * from \"BalGF.dbf\"");
    if (!q.ok()) return q.status();
    std::vector<tbalgfrow> out;
    while (true) {
        Result<bool> next = q.value().Next();
        if (!next.ok()) return next.status();
        if (!next.value()) break;
        tbalgfrow row;
        row.zeml = q.value().IsNull(0) ? -1 : std::llround(q.value().Number(0));
        for (size_t s = 0; s < 13; ++s)
            row.vs[s] = ToHundredths(q.value().Number(q.value().ColumnIndex(FieldName(s))));
        out.push_back(row);
    }
    return out;
}

void MakeBalGFReport(TfRVRPTS& catalogue, const std::string& programFolder, treportdef& def) {
    struct tstate {
        ttableprinter tp;
        treporttable table;
    };
    // Shared by the prepare and print callbacks, which keep it alive after this function returns.
    // The plain pointers to its members, such as def.tablePrinter, are valid only as long as it
    // lives.
    auto state = std::make_shared<tstate>();
    def.name = "rptBalGF";
    def.title = W1251("Баланс на ГФ по землища и вид собственост");
    def.landscape = true;
    ttableprinter& tp = state->tp;
    tp.left = kLeft;
    tp.headingShade = 20;
    tp.footerShade = 10;
    const char sep = Engine().DecimalSeparator;
    struct tcol {
        const char* field;
        const char* heading;
    };
    // The field names match the columns prepare gives the table. The name column at 3.4 and twelve
    // at 1.85 make a table 25.6 wide.
    const tcol cols[] = {{"zemlname", "Землище"},
                         {"VS0", "Неустановена"},
                         {"vsdarj", "Държавна"},
                         {"vsobsht", "Общинска"},
                         {"VS5", "Частна"},
                         {"VS6", "Кооперативна"},
                         {"VS7", "Обществени организации "},
                         {"VS8", "Чуждестран на"},
                         {"VS9", "Международни организации"},
                         {"VS10", "Религиозна    "},
                         {"VS11", "Съсобственост"},
                         {"VS99", "Стопанисван от общината  "},
                         {"TOTAL", "Общо терит.     в ха"}};
    for (const tcol& c : cols) {
        const bool name = std::string(c.field) == "zemlname";
        ttablecolumn col = MakeColumn(c.field, W1251(c.heading), name ? 3.4 : 1.85,
                                      name ? treportjust::Left : treportjust::Right, !name);
        if (std::string(c.field) == "TOTAL") col.shade = 10;
        // Centres the heading alone; the callback after it restores the column's own
        // justification, without which the cells below would be centred too.
        col.OnHeaderBefore = [](ttablecolumn& column) { column.just = treportjust::Center; };
        col.OnHeaderAfter = [name](ttablecolumn& column) {
            column.just = name ? treportjust::Left : treportjust::Right;
        };
        if (name) {
            col.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
                // Reached both by rows without a territory code and by codes that have no name in
                // the list.
                if (TrimSpaces(row[size_t(field)].text).empty()) cell.text = W1251("Няма данни");
            };
            col.OnFooterSetup = [](const thundredthsum&, ttablecell& cell) { cell.text = W1251("Общо в ха:"); };
        } else {
            col.OnRowSetup = [sep](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
                const treportvalue& v = row[size_t(field)];
                cell.text = DashRule(FormatTenths(v.isNumber ? v.number : 0, 10, sep), sep, true, false);
            };
            // Captures the separator and not the state: the state owns this column, and a shared
            // pointer back to it would never be released.
            col.OnFooterSetup = [sep](const thundredthsum& sum, ttablecell& cell) {
                cell.text = DashRule(TenthsText(sum.Tenths(), 10, sep), sep, true, true);
            };
        }
        tp.columns.push_back(std::move(col));
    }
    def.tablePrinter = &tp;

    // Held as a plain pointer by the callbacks, so the catalogue must outlive the definition.
    TfRVRPTS* cat = &catalogue;
    def.prepare = [cat, state, programFolder]() -> Status {
        // With DataReady set, nothing is loaded and print uses the rows the state already holds.
        if (cat->DataReady) return Status();
        // Cleared before loading, so a failed run leaves no rows of the previous one.
        state->table = {};
        Result<std::vector<tbalgfrow>> rows = PrepareBalGF(cat->MapFolder(), programFolder, cat->EnterpriseCode());
        if (!rows.ok()) return rows.status();
        Result<std::map<int64_t, std::string>> names =
            LoadCodeNames(cat->MapFolder(), cat->EnterpriseCode() + "ze.dbf", "ZEML", "NAME");
        if (!names.ok()) return names.status();
        treporttable& t = state->table;
        t.columns = {"zemlname", "VS0", "vsdarj", "vsobsht", "VS5",  "VS6",  "VS7",
                     "VS8",      "VS9", "VS10",   "VS11",    "VS99", "TOTAL"};
        // Takes hundredths and stores hectares: 1230 becomes 12.3.
        auto number = [](int64_t h) {
            treportvalue v;
            v.isNull = false;
            v.isNumber = true;
            v.number = double(h) / 100.0;
            v.text = DbfNumberText(v.number);
            return v;
        };
        // Each cell is rounded to the tenth it prints as before it is added, so that a row's
        // cells make its total and the rows make the footer.
        auto tenth = [](int64_t h) { return HundredthsToTenths(h) * 10; };
        for (const tbalgfrow& r : rows.value()) {
            // Tests the unrounded hundredths, so a territory with just 0.04 ha is still listed,
            // with its cells rounded to zero.
            if (r.Empty()) continue;
            treportvalue name;
            auto it = names.value().find(r.zeml);
            name.text = it == names.value().end() ? std::string() : it->second;
            name.isNull = name.text.empty();
            // Joined kinds are added before rounding: 0.04 ha of kind 1 and 0.04 of kind 2 make 8
            // hundredths, which round to 0.1, where rounding each first would give 0.
            const std::array<int64_t, 11> cells = {
                tenth(r.vs[0]), tenth(r.State()), tenth(r.Municipal()), tenth(r.vs[5]),  tenth(r.vs[6]), tenth(r.vs[7]),
                tenth(r.vs[8]), tenth(r.vs[9]),   tenth(r.vs[10]),      tenth(r.vs[11]), tenth(r.vs[12])};
            std::vector<treportvalue> row = {name};
            // Adds the rounded cells instead of calling Total(). Three cells of 0.04 ha print as
            // zero and total zero, while the exact sum of 0.12 would print 0.1 beside them.
            int64_t total = 0;
            for (int64_t c : cells) {
                row.push_back(number(c));
                total += c;
            }
            row.push_back(number(total));
            t.rows.push_back(std::move(row));
        }
        return Status();
    };
    def.newPage = [cat](treportwriter& w) {
        w.font = treportfont{"MS Sans Serif", 12, true, false};
        w.Y = 2.4;
        w.PrintCenter(W1251("Баланс на ГФ по землища и вид собственост"), w.PageWidth() / 2);
        w.Y = 2.8;
        w.PrintCenter(W1251("в ") + cat->OrgKindLong + "  " + cat->EnterpriseName(), w.PageWidth() / 2);
        w.font = treportfont{"MS Sans Serif", 8, false, true};
        w.Y = 3.2;
        w.PrintLeft(W1251("РУГ ") + cat->DirectorateName() + W1251("  Дата: ") + TodayText(), kLeft);
        w.PrintRight(W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount),
                     w.PageWidth() - 2.55);
        // The table follows in the same font without italics, starting at the Y set next.
        w.font.italic = false;
        w.Y = 3.6;
    };
    def.print = [state](treportwriter& w) { return state->tp.Print(w, state->table); };
    // The rows stay in the state, where a later prepare that finds DataReady set expects them.
    def.release = [] {};
    def.word = TableReportWord(catalogue, nullptr, 8, "tBalG", true, state, &state->tp, &state->table);
}

} // namespace qm
