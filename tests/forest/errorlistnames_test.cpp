// The check-error list of an exchange file whose name holds an apostrophe or a double
// quote: its statements name the error table quoted, and they run.
#include "db/checks/errtable.h"
#include "forest/errorlist.h"
#include "platform/sql/sqlquery.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

int Rows(const std::filesystem::path& folder, const std::string& sql) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    EXPECT_TRUE(q.ok()) << sql << ": " << q.status().message();
    if (!q.ok()) return -1;
    int rows = 0;
    while (true) {
        const Result<bool> next = q.value().Next();
        EXPECT_TRUE(next.ok()) << sql;
        if (!next.ok() || !next.value()) break;
        ++rows;
    }
    return rows;
}

TEST(ErrorListNames, AnExchangeFileNamedWithQuotesListsItsErrors) {
    test::TempDir dir;
    for (const std::string zem : {"O'Neil.zem", "say \"x\".ZEM", "a'b\"c'.zem"}) {
        SCOPED_TRACE(zem);
        {
            Terrdbfile errors;
            errors.Init(dir.Folder() + zem);
            errors.Add(terrrec(111, "1", "a", 3, 0, 0, 0, 0, "", ""));
            errors.Add(terrrec(112, "2", "b", 4, 0, 0, 0, 0, "", ""));
            errors.Add(terrrec(112, "2", "c", 5, 0, 0, 0, 0, "", ""));
        }
        EXPECT_EQ(Rows(dir.path, ErrorListSql(zem)), 3);
        EXPECT_EQ(Rows(dir.path, ErrorStatsSql(zem)), 2);
        EXPECT_EQ(Rows(dir.path, ErrorListSql(zem, ErrorFilter(112))), 2);
        EXPECT_EQ(Rows(dir.path, ErrorSortedSql(zem, ErrorFilter(111), "order by LINE desc")), 1);
    }
}

} // namespace
} // namespace qm
