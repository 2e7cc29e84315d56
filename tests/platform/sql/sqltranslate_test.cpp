// The SQLite text the translator makes of the dialect, over a catalog of one table.
#include "platform/sql/sqlparser.h"
#include "platform/sql/sqltranslate.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::sql;

namespace {

// Binds every file as "qm_t1" with the columns of a tree-species table.
class OneTable : public Catalog {
public:
    // The path is ignored, so whatever table a statement names is bound to the same four columns.
    Result<TableBinding> BindTable(const std::filesystem::path&) override {
        return TableBinding{"qm_t1",
                            {{"OTDEL", {'C', 5, 0}}, {"POD", {'C', 8, 0}}, {"P", {'N', 2, 0}}, {"XA", {'N', 6, 1}}}};
    }
};

// Runs a statement through the parser and then the translator. A failure of either comes back as
// text starting with "ERROR ", so in the comparison below it shows up as a mismatch that carries
// the message.
std::string Translated(const std::filesystem::path& folder, const std::string& sql) {
    Result<Statement> st = ParseStatement(sql);
    if (!st.ok()) return "ERROR " + st.status().message();
    OneTable catalog;
    Result<Translation> tr = Translate(st.value(), folder, catalog);
    if (!tr.ok()) return "ERROR " + tr.status().message();
    return tr.value().sql;
}

TEST(Translate, SpellsOutTheDialect) {
    // The expected texts pin the conversions. Comparing with '' also matches NULL, and inside IN
    // the empty string is taken out of the list into that test, leaving ('1', '2'). The text '4'
    // against the numeric P becomes the number 4. A divisor is cast to REAL because SQLite drops
    // the fraction when both operands are integers. Double quotes delimit a string here, so "a'b"
    // turns into 'a''b'.
    const std::pair<std::string, std::string> cases[] = {
        {"select otdel,pod,max(p) from 't.dbf' group by otdel,pod",
         "SELECT \"s0\".\"OTDEL\" AS \"OTDEL\", \"s0\".\"POD\" AS \"POD\", CAST(MAX(\"s0\".\"P\") AS NUMERIC) AS "
         "\"MAX_OF_P\" FROM \"qm_t1\" AS \"s0\" GROUP BY \"s0\".\"OTDEL\", \"s0\".\"POD\""},
        {"select * from 't.dbf' t where t.pod='' and p='4' and xa/2>1",
         "SELECT \"s0\".\"OTDEL\" AS \"OTDEL\", \"s0\".\"POD\" AS \"POD\", \"s0\".\"P\" AS \"P\", \"s0\".\"XA\" AS "
         "\"XA\" FROM \"qm_t1\" AS \"s0\" WHERE (((\"s0\".\"POD\" IS NULL OR \"s0\".\"POD\" = '') AND (\"s0\".\"P\" = "
         "4)) AND ((\"s0\".\"XA\" / CAST(2 AS REAL)) > 1))"},
        {"delete from 't.dbf' where cast(otdel as char(3)) = \"a'b\"",
         "DELETE FROM \"qm_t1\" WHERE (qm_left(\"qm_t1\".\"OTDEL\", 3) COLLATE RTRIM = 'a''b')"},
        {"update 't.dbf' set p=p+1 where otdel in ('1', '', '2')",
         "UPDATE \"qm_t1\" SET \"P\" = (\"qm_t1\".\"P\" + 1) WHERE ((\"qm_t1\".\"OTDEL\" IS NULL OR "
         "\"qm_t1\".\"OTDEL\" = '') OR (\"qm_t1\".\"OTDEL\" IN ('1', '2')))"},
    };
    // The file must exist for its name to be found; the catalog gives its columns.
    qm::test::TempDir dir;
    qm::test::WriteBytes(dir.path / "t.dbf", "");
    // EXPECT lets the remaining cases run after a mismatch, and the streamed statement tells which
    // one failed.
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(Translated(dir.path, sql), expected) << sql;
}

} // namespace
