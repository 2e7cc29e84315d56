// The progress hook of a session: called while a statement runs, able to stop it, and gone
// once removed.
#include "tests/platform/sql/sql_fixture.h"
#include "tests/support/tempdir.h"

using namespace qm;
using namespace qm::test;

namespace {

TEST(SqlProgressHook, RunsDuringAStatementStopsItAndCanBeRemoved) {
    TempDir dir;
    std::vector<Row> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({static_cast<double>(i)});
    MakeTable(dir.path / "big.dbf", {{"N", 'N', 6, 0}}, rows);
    SqlSession session;
    int calls = 0;
    session.SetProgressHook(
        [&calls] {
            ++calls;
            return false;
        },
        100);
    // The condition keeps 30 rows of a, each paired with the 2000 of b, hence 60000. The hook
    // returns false, so the count must come out whole.
    EXPECT_EQ(Rows(session, dir.path, "select count(*) from 'big.dbf' a, 'big.dbf' b where a.N < 30"),
              (std::vector<std::string>{"60000"}));
    EXPECT_GT(calls, 0);

    session.SetProgressHook([] { return true; }, 100);
    // Unstopped, this join would count 4000000 pairs. Rows turns the stop into a single ERROR
    // line.
    const std::vector<std::string> stopped = Rows(session, dir.path, "select count(*) from 'big.dbf' a, 'big.dbf' b");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].rfind("ERROR: ", 0), 0u) << stopped[0];

    calls = 0;
    session.SetProgressHook(nullptr);
    // The hook in place until now stops the statement it is called in, so the full 2000 needs it
    // gone.
    EXPECT_EQ(Rows(session, dir.path, "select count(*) from 'big.dbf'"), (std::vector<std::string>{"2000"}));
    EXPECT_EQ(calls, 0);
}

} // namespace
