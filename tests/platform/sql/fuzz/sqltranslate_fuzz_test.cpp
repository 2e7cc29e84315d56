// The fuzz target of the SQL translator replayed over the statement fixtures and a few
// thousand fixed mutations of them.
#include "tests/platform/sql/fuzz/sqltranslate_fuzz.h"

#include "core/codepage.h"
#include "platform/sql/sqlquery.h"
#include "platform/sql/sqlsession.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(SqlTranslateFuzz, ReplaysStatementsAndMutations) {
    tfuzzreplay replay;
    replay.seeds = SeedFiles(std::filesystem::path(QM_TEST_FIXTURES) / "sql", ".sql");
    ASSERT_EQ(replay.seeds.size(), 11u);
    SqlSession session;
    for (const std::string& seed : replay.seeds) {
        const Result<SqlQuery> query = SqlQuery::Prepare(session, SqlFuzzFolder(), seed);
        EXPECT_TRUE(query.ok()) << Win1251ToUtf8(seed) << ": " << Win1251ToUtf8(query.status().message());
    }
    // Tokens that matter to the translator: keywords, quotes, operators, names of the
    // tables and their columns, parameters and comments.
    replay.tokens = {"select ", " from ",  " where ", " group by ", " order by ", " join ", " on ", "'",
                     "\"",      "(",       ")",       ",",          "*",          "/",      "=",    " like ",
                     " t ",     "'u.dbf'", "'v.sql'", " otdel ",    " xa ",       "?",      ":p",   "--",
                     "/*",      " as ",    " null ",  "cast(",      " char(3)",   "max(",   "||",   "."};
    size_t taken = 0;
    ForEachMutation(replay, [&](std::string_view bytes) {
        if (SqlQuery::Prepare(session, SqlFuzzFolder(), bytes).ok()) ++taken;
        RunFuzzTarget(FuzzSqlTranslator, bytes);
    });
    EXPECT_GT(taken, replay.seeds.size() + 150);
}

} // namespace
} // namespace qm::test
