// The same rows in plain SQLite tables: statements SQLite can run as they stand give the
// same answer on the virtual tables as on the native ones.
#include "tests/platform/sql/sql_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

// Checks the engine against SQLite itself: the fixture's dBASE tables are copied into an in-memory
// database, then the same statements run on both sides and the rows are compared as text.
// NativeCopy builds that database once, and NativeRows queries it and writes rows in the form that
// Rows gives for the engine. The copy has to hold the same values as the tables, so no statement
// here writes to them. Where a statement does not fix the order of its rows, both answers are
// sorted before they are compared.
struct NativeCase {
    const char* folder; // where our engine finds the tables: "proj", "prog" or "cad"
    std::string sql;
    // Set to true when an outer ORDER BY fixes the sequence of rows. An ORDER BY inside a subquery
    // does not count, because the outer query need not keep it.
    bool ordered;
};

// Tables are named without the .dbf extension, since that is how NativeCopy names them and the
// engine finds them that way too. Names that begin with a digit need the double quotes. Some
// conditions compare a number column with a text, as in et = '2', to check that both sides convert
// the text in the same way.
const NativeCase kNative[] = {
    {"proj", "select otdel,pod,xa from ABpo where otdel='    1' order by pod", true},
    {"proj",
     "select zeml,vs,sum(larea) from ABpo where (otdel not like '%*%') and (pod not like '%*%') group by zeml,vs",
     false},
    {"proj",
     "select tpo.vp,tpo.vg,tpo.larea,tdv.dv from ABpo tpo left join ABdv tdv on tpo.otdel=tdv.otdel and "
     "tpo.pod=tdv.pod",
     false},
    // The inner side's lookups with the outer keys descending, mixed and partly missing.
    {"proj",
     "select tpo.otdel,tpo.pod,tdv.number,tdv.dv from (select otdel,pod from ABpo order by pod desc, otdel) tpo left "
     "join ABdv tdv on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod",
     false},
    {"proj",
     "select o.otdel,tdv.pod,tdv.number from (select otdel from ABo order by otdel desc) o left join ABdv tdv on "
     "tdv.otdel=o.otdel",
     false},
    // Keys the lookups take as texts: made by an expression, and longer than the column (no
    // record can hold them: every record is read and none matches).
    {"proj",
     "select tpo.otdel,tpo.pod,tdv.number from ABpo tpo left join ABdv tdv on tdv.otdel=tpo.otdel||'' and "
     "tdv.pod=tpo.pod||''",
     false},
    {"proj", "select tpo.otdel,tdv.number from ABpo tpo left join ABdv tdv on tdv.otdel=tpo.otdel||'      7'", false},
    {"proj", "select count(*) from ABdv where et=2 and (w>0 or p>0)", false},
    {"proj", "select otdel,count(pod),min(xa),max(xa),avg(larea) from ABpo group by otdel", false},
    {"proj", "select distinct vg from ABpo order by vg", true},
    {"proj",
     "select otdel, sum(hoard) from ABdv where dv in (1, 11) group by otdel having sum(hoard) > 50 order by otdel",
     true},
    {"proj", "select * from ABo where vt between 2 and 3 order by otdel", true},
    {"proj", "select otdel, xa * 2 + larea from ABpo where xa >= 1 order by otdel, pod", true},
    {"proj", "select otdel from ABo where otdel in (select otdel from ABpo where vg=6)", false},
    {"proj",
     "select tpo.otdel, tpo.pod, tdv.number from ABpo tpo, ABdv tdv where tpo.otdel = tdv.otdel and tpo.pod = "
     "tdv.pod and tdv.et = '2' order by tpo.otdel, tpo.pod, tdv.number",
     true},
    {"proj", "select vt, count(*) from ABpo where vs = '1' group by vt", false},
    {"proj", "select otdel, pod from ABpo where not (vt = 2) or xa > 3 order by otdel, pod", true},
    {"proj", "select upper(damrange), lower(otdel) from ABdv where damrange is not null", false},
    {"proj", "select sum(xa*u) from ABpo po join ABdv dv on po.otdel=dv.otdel and po.pod=dv.pod", false},
    {"proj", "select pod, otdel from ABpo order by 2 desc, 1", true},
    {"proj", "select otdel, pod from ABpo where otdel >= '    2' and pod < '     2' order by otdel, pod", true},
    {"cad", "select nomke, plost from \"68850ke\" where imtype = '2' and ntp like '21%' order by nomke", true},
    {"cad", "select a.nomke, b.blok from \"68850ke\" a, \"68850sg\" b where a.nomke = b.nomke", false},
    {"cad", "select count(*), max(plost) from \"68850ke\" where datatype is null", false},
    {"cad", "select ime from \"68850so\" where egn1 is null order by ime", true},
    {"cad", "select plan from \"68850np\" where zapd > '20050101'", false},
    {"cad", "select o.egn, s.ime from \"68850ot\" o left join \"68850so\" s on s.egn = o.egn order by o.nomke, o.egn",
     true},
    {"prog", "select name from ndv where dvtyp = 2 order by dv", true},
    // LIKE on texts of the tables, on numbers and on empty texts and patterns.
    {"proj",
     "select otdel, pod, xa from ABpo where (pod like '%1%' or xa like '%.5' or otdel like '_1' or xa like '1%') "
     "and '' like '' and '' like '%' and not (pod like '') and not ('' like pod) order by otdel, pod",
     true},
};

// True for .dbf in capitals or small letters, as the file names may come in either.
bool SameExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dbf";
}

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Every table of the fixture as a native table named after its file (without extension),
// with the values the virtual tables give: blank as NULL, whole numbers of columns without
// decimals as integers, dates as yyyymmdd.
std::unique_ptr<sqlite3, Closer> NativeCopy(const SqlFixture& fx) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Takes the handle whether or not opening succeeded, because sqlite3_open can hand back a
    // handle on failure that still has to be closed.
    std::unique_ptr<sqlite3, Closer> owner(db);
    // The three folders go into one database, so two tables with the same base name in different
    // folders would collide at CREATE TABLE.
    for (const auto& folder : {fx.proj, fx.prog, fx.cad}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!SameExtension(entry.path())) continue;
            DbfTable t;
            EXPECT_TRUE(t.Open(entry.path()).ok());
            std::string create = "CREATE TABLE \"" + entry.path().stem().string() + "\" (";
            std::string insert = "INSERT INTO \"" + entry.path().stem().string() + "\" VALUES (";
            for (int i = 0; i < t.FieldCount(); ++i) {
                const DbfField& f = t.Field(i);
                // The declared type sets SQLite's column affinity. With NUMERIC, a comparison such
                // as et = '2' turns the text into a number; in a TEXT column it would stay a
                // comparison of texts.
                const char* type = f.kind == DbfKind::Numeric   ? "NUMERIC"
                                   : f.kind == DbfKind::Logical ? "INTEGER"
                                                                : "TEXT";
                create += std::string(i ? ", " : "") + "\"" + f.name + "\" " + type;
                // Grows in step with the column list, giving one parameter per field, for example
                // VALUES (?, ?, ?) for three.
                insert += i ? ", ?" : "?";
            }
            EXPECT_EQ(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            // Prepared once per table and reused for its records; only the bound values change.
            EXPECT_EQ(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr), SQLITE_OK);
            for (t.First(); !t.Eof(); t.Next()) {
                for (int i = 0; i < t.FieldCount(); ++i) {
                    const DbfField& f = t.Field(i);
                    const DbfValue v = t.GetValue(i).value();
                    if (std::holds_alternative<std::monostate>(v)) {
                        // SQLite numbers parameters from 1 and the fields count from 0, hence i +
                        // 1 here and in the other branches.
                        sqlite3_bind_null(st, i + 1);
                    } else if (const auto* s = std::get_if<std::string>(&v)) {
                        // SQLITE_TRANSIENT makes SQLite take its own copy. The text belongs to v,
                        // which is gone at the end of this pass of the loop, before sqlite3_step
                        // uses the value.
                        sqlite3_bind_text(st, i + 1, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
                    } else if (const auto* d = std::get_if<double>(&v)) {
                        if (f.decimals == 0 && *d == std::trunc(*d))
                            sqlite3_bind_int64(st, i + 1, static_cast<sqlite3_int64>(*d));
                        else
                            sqlite3_bind_double(st, i + 1, *d);
                    } else if (const auto* dt = std::get_if<DbfDate>(&v)) {
                        // Kept as text so that a condition like zapd > '20050101' compares two
                        // texts; with year, month and day in that order, text order is also date
                        // order.
                        const std::string text = std::to_string(dt->Serial());
                        sqlite3_bind_text(st, i + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    } else {
                        // The other kinds of value are handled above, so what is left is the
                        // logical one, stored as 1 or 0.
                        sqlite3_bind_int(st, i + 1, std::get<bool>(v) ? 1 : 0);
                    }
                }
                EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
                // A statement must be reset before new values can be bound. The reset does not
                // clear the old ones, but the loop binds each column again for the next record,
                // blanks included.
                sqlite3_reset(st);
            }
            // Has to come before the database is closed: sqlite3_close refuses while a prepared
            // statement is still open.
            sqlite3_finalize(st);
        }
    }
    return owner;
}

std::vector<std::string> NativeRows(sqlite3* db, const std::string& utf8Sql) {
    sqlite3_stmt* st = nullptr;
    // The copied texts are Windows-1251 bytes, so the statement must be in the same encoding for
    // its literals to match them.
    const std::string sql = W1251(utf8Sql);
    // A statement that SQLite rejects gives a single row with the error, so the comparison fails
    // with the reason in its output.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return {"ERROR " + std::string(sqlite3_errmsg(db))};
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string line;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            std::string v;
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                v = "NULL";
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                // Integers and floating values take the same path, so a 4 stored as an integer and
                // a 4.0 produce the same text and do not count as a difference.
                v = DbfNumberText(sqlite3_column_double(st, i));
                break;
            default:
                // The pointer from sqlite3_column_text is valid only until the next step, so the
                // text is converted into a string of its own here.
                v = Win1251ToUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
            line += (i ? "|" : "") + v;
        }
        out.push_back(line);
    }
    sqlite3_finalize(st);
    return out;
}

TEST(NativeSqlite, SameAnswersOnTheSameRows) {
    SqlFixture fx;
    // The deleter in this pointer closes the database when the test ends.
    auto native = NativeCopy(fx);
    SqlSession session;
    for (const NativeCase& c : kNative) {
        const std::filesystem::path folder = std::string(c.folder) == "cad"    ? fx.cad
                                             : std::string(c.folder) == "prog" ? fx.prog
                                                                               : fx.proj;
        std::vector<std::string> ours = Rows(session, folder, c.sql);
        std::vector<std::string> theirs = NativeRows(native.get(), c.sql);
        if (!c.ordered) {
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
        }
        // Two empty answers would be equal and prove nothing, so each statement must find at least
        // one row in the native copy.
        EXPECT_FALSE(theirs.empty()) << c.sql;
        EXPECT_EQ(ours, theirs) << c.sql;
    }
}

} // namespace
