// Statements the engine refuses, each with its exact message: faults of the text, unknown
// names, missing tables and query files, values that do not fit their columns.
#include "tests/platform/sql/sql_fixture.h"
#include "tests/support/unprivileged.h"

#include <fstream>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;
using namespace std::string_literals;

namespace {

// Feeds the SQL engine statements it must refuse and compares the status code and the full message
// text. Failure carries a statement through Prepare and Execute and returns the first status that
// is not ok, so a table entry need not say at which stage the refusal comes. The ErrorCase entries
// share one parameterized test, which first writes three faulty query files for the entries that
// read them. The remaining tests cover what a single statement and message cannot: nesting depth,
// a write-protected file, cut-off statements, and the state of a table after an update fails
// halfway.
struct ErrorCase {
    const char* name;
    // A std::string, not a char pointer, because some statements contain a NUL; those literals
    // carry the s suffix, which keeps the full length where a plain literal would end at the NUL.
    std::string sql;
    std::string message; // "{proj}" and "{prog}" stand for the folders
    // Syntax, name, query file and engine faults have kSqlErr codes; faults of the tables and
    // their values have kDbfErr codes.
    int code;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Positions in the messages count characters from 1. "select * from" has 13, so the missing table
// name is reported at 14. An unclosed apostrophe or quote is reported where it opens, here 38, not
// at the end of the text. A fault inside a query file is counted within that file: in "select
// from" the word "from" stands at 8. In the NUL cases the space after \0 matters, since \0
// followed by the digit 2 would be read as one octal escape.
const ErrorCase kErrors[] = {
    {"NoStatement", "selec * from x",
     "Грешка в SQL: очаква се SELECT, INSERT, UPDATE, DELETE или CREATE TABLE, а е намерено \"selec\" (знак 1)",
     kSqlErrSyntax},
    {"NoTable", "select * from", "Грешка в SQL: очаква се име на таблица, а е намерено края на заявката (знак 14)",
     kSqlErrSyntax},
    {"TrailingWord", "select * from 'ABpo.dbf' where xa > 1 extra",
     "Грешка в SQL: очаква се край на заявката, а е намерено \"extra\" (знак 39)", kSqlErrSyntax},
    {"EmptyItem", "select otdel, from 'ABpo.dbf'", "Грешка в SQL: очаква се израз, а е намерено \"from\" (знак 15)",
     kSqlErrSyntax},
    {"UnclosedApostrophe", "select * from 'ABpo.dbf' where otdel='1", "Грешка в SQL: незатворен апостроф (знак 38)",
     kSqlErrSyntax},
    {"UnclosedQuote", "select * from 'ABpo.dbf' where otdel=\"1", "Грешка в SQL: незатворени кавички (знак 38)",
     kSqlErrSyntax},
    {"StrayCharacter", "select @ from x", "Грешка в SQL: непознат знак \"@\" (знак 8)", kSqlErrSyntax},
    // The SQL engine would take a NUL for the end of the statement.
    {"NulInText", "select * from 'ABpo.dbf' where otdel='1\0 2'"s, "Грешка в SQL: непознат знак с код 0 (знак 40)",
     kSqlErrSyntax},
    {"NulInName", "select * from 'AB\0po.dbf'"s, "Грешка в SQL: непознат знак с код 0 (знак 18)", kSqlErrSyntax},
    {"StrayNul", "select *\0 from x"s, "Грешка в SQL: непознат знак с код 0 (знак 9)", kSqlErrSyntax},
    {"MissingTable", "select * from 'nosuch.dbf'", "Таблица {proj}/nosuch.dbf не съществува", kDbfErrNoSuchTable},
    {"MissingQueryFile", "select * from 'none.sql'", "Файлът със заявка {proj}/none.sql не съществува", kSqlErrView},
    {"QueryFileWithoutSelect", "select * from '{prog}/del.sql'", "Файлът със заявка {prog}/del.sql не съдържа SELECT",
     kSqlErrView},
    {"QueryFileReadingItself", "select * from '{prog}/self.sql'", "Файлът със заявка {prog}/self.sql чете сам себе си",
     kSqlErrView},
    {"BadQueryFile", "select * from '{prog}/bad.sql'",
     "Файлът със заявка {prog}/bad.sql: Грешка в SQL: очаква се израз, а е намерено \"from\" (знак 8)", kSqlErrSyntax},
    {"WriteIntoQueryFile", "delete from '{prog}/del.sql'", "Грешка в SQL: в \"{prog}/del.sql\" не може да се записва",
     kSqlErrSyntax},
    {"UnknownColumn", "select nosuch from 'ABpo.dbf'", "Непознато поле \"nosuch\"", kSqlErrName},
    {"UnknownQualifiedColumn", "select t.nosuch from 'ABpo.dbf' t", "Непознато поле \"t.nosuch\"", kSqlErrName},
    {"UnknownAlias", "select x.otdel from 'ABpo.dbf' t", "Непозната таблица \"x\"", kSqlErrName},
    {"RepeatedAlias", "select * from 'ABpo.dbf' t, 'ABo.dbf' t", "Псевдонимът \"t\" се повтаря", kSqlErrName},
    {"UnknownFunction", "select foo(otdel) from 'ABpo.dbf'", "Непозната функция \"FOO\"", kSqlErrName},
    {"FunctionArguments", "select upper(otdel, pod) from 'ABpo.dbf'", "Грешка в SQL: UPPER иска един аргумент",
     kSqlErrSyntax},
    {"SumOfStar", "select sum(*) from 'ABpo.dbf'", "Грешка в SQL: SUM(*) не е позволено", kSqlErrSyntax},
    {"UnknownCast", "select cast(otdel as blob) from 'ABpo.dbf'", "Грешка в SQL: непознат тип \"BLOB\" в CAST",
     kSqlErrSyntax},
    {"OrderByPosition", "select otdel from 'ABpo.dbf' order by 2", "ORDER BY 2: няма такава колона в резултата",
     kSqlErrName},
    {"UpdateUnknownColumn", "update 'ABpo.dbf' set nosuch=1", "Непознато поле \"nosuch\"", kSqlErrName},
    {"InsertCounts", "INSERT INTO 'ABtu.dbf' (TU,NAME) VALUES (1)",
     "Грешка в SQL: INSERT задава 2 полета и 1 стойности", kSqlErrSyntax},
    {"NumberTooWide", "UPDATE 'ABpo.dbf' SET XA=123456",
     "Таблица {proj}/ABpo.dbf, поле XA: Числото 123456.0 не се побира в 6 знака", kDbfErrValue},
    {"TextIntoNumber", "UPDATE 'ABpo.dbf' SET XA='abc'", "Таблица {proj}/ABpo.dbf, поле XA: \"abc\" не е число",
     kDbfErrValue},
    {"SqliteRefuses", "select * from 'ABpo.dbf' where sum(xa) > 1", "Грешка в SQL: misuse of aggregate function SUM()",
     kSqlErrEngine},
    {"Escape", "select * from 'ABpo.dbf' where otdel like 'a' escape 'xy'",
     "Грешка в SQL: ESCAPE трябва да е един знак", kSqlErrEngine},
    {"CreateExisting", "CREATE TABLE 'ABpo.dbf' (A CHAR(2))", "Таблица {proj}/ABpo.dbf вече съществува",
     kDbfErrTableExists},
    {"CreateUnknownType", "CREATE TABLE 'x.dbf' (A BLOB)", "Грешка в SQL: поле \"A\": непознат тип \"BLOB\"",
     kSqlErrSyntax},
    {"CreateTooWide", "CREATE TABLE 'x.dbf' (A CHAR(300))", "Поле 1 \"A\": ширината трябва да е от 1 до 254",
     kDbfErrField},
    {"CreateRepeatedName", "CREATE TABLE 'x.dbf' (A CHAR(3), a INTEGER)", "Поле 2 \"A\": името се повтаря",
     kDbfErrField},
};

// The code and message a statement fails with, at Prepare or when it runs.
Status Failure(SqlSession& session, const std::filesystem::path& folder, const std::string& utf8Sql) {
    // The statements here are UTF-8 and the engine takes Windows-1251, so the text is converted on
    // the way in and the callers convert the message on the way back.
    Result<SqlQuery> q = SqlQuery::Prepare(session, folder, W1251(utf8Sql));
    // Faults found while preparing end here; Execute is not reached.
    if (!q.ok()) return q.status();
    Result<int64_t> n = q.value().Execute();
    if (!n.ok()) {
        // The text kept in the query must be the same as the one in the returned status, so a
        // caller may use either.
        EXPECT_EQ(q.value().LastError(), n.status().message());
        return n.status();
    }
    // A statement that unexpectedly succeeds gives a default Status, which the callers then hold
    // against the expected message and code.
    return {};
}

// GoogleTest registers the parameterized cases as Statements/Errors, so the plain TESTs named
// Errors below form a separate suite and do not mix fixture classes with this one.
class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, NameTheFault) {
    const ErrorCase& c = GetParam();
    SqlFixture fx;
    // Serves two cases: reading from it fails because it holds no SELECT, and deleting from it
    // fails because a query file cannot be written to.
    std::ofstream(fx.prog / "del.sql") << "delete from x";
    // The file names itself by its full path, so following the reference leads back to the same
    // file, and the engine has to notice the loop.
    std::ofstream(fx.prog / "self.sql") << "select * from '" << (fx.prog / "self.sql").string() << "'";
    std::ofstream(fx.prog / "bad.sql") << "select from";
    SqlSession session;
    const Status st = Failure(session, fx.proj, fx.Expand(c.sql));
    // The expected text is expanded as well, because the messages quote full paths that differ
    // from run to run.
    EXPECT_EQ(Win1251ToUtf8(st.message()), fx.Expand(c.message));
    EXPECT_EQ(st.code(), c.code);
}

INSTANTIATE_TEST_SUITE_P(Statements, Errors, ::testing::ValuesIn(kErrors),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Errors, NestingIsLimited) {
    SqlFixture fx;
    SqlSession session;
    // The text before the parentheses is 31 characters long, so position 231 in the message is the
    // 200th parenthesis: 199 are accepted and the next one is refused.
    const std::string deep = "select * from 'ABpo.dbf' where " + std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(Win1251ToUtf8(Failure(session, fx.proj, deep).message()),
              "Грешка в SQL: очаква се по-малко вложени изрази, а е намерено \"(\" (знак 231)");
    // A chain of one operator nests one level per operator.
    for (const char* op : {" or xa=", "+", "||"}) {
        // With "+" this grows to xa=1+1+1 and so on, with " or xa=" to xa=1 or xa=1. There are no
        // parentheses, so the limit has to count operators too.
        std::string chain = "select * from 'ABpo.dbf' where xa=1";
        for (int i = 0; i < 5000; ++i)
            chain += std::string(op) + "1";
        const Status st = Failure(session, fx.proj, chain);
        EXPECT_EQ(st.code(), kSqlErrSyntax) << op;
        // Part of the message is enough here, as the position where the limit is reached depends
        // on the length of the operator.
        EXPECT_NE(Win1251ToUtf8(st.message()).find("по-малко вложени изрази"), std::string::npos) << op;
    }
}

TEST(Errors, ReadOnlyTable) {
    SqlFixture fx;
    ::chmod((fx.proj / "ABo.dbf").c_str(), 0444);
    // File modes do not bind the superuser, so the body has to run as an ordinary user for the
    // 0444 mode to have an effect.
    test::AsOrdinaryUser(fx.dir.path, [&] {
        SqlSession session;
        // Reading must still work; the refusal below concerns the write alone.
        EXPECT_EQ(Rows(session, fx.proj, "select count(*) from 'ABo.dbf'"), (std::vector<std::string>{"3"}));
        const Status st = Failure(session, fx.proj, "delete from 'ABo.dbf'");
        EXPECT_EQ(st.code(), kDbfErrReadOnly);
        EXPECT_EQ(Win1251ToUtf8(st.message()), "Таблица " + (fx.proj / "ABo.dbf").string() + " е само за четене");
    });
}

// Every beginning of a statement is read without harm: it prepares, or fails with a
// message.
TEST(Errors, EveryPrefixOfAStatementIsReadSafely) {
    SqlFixture fx;
    SqlSession session;
    // Between them the statements cover joins, grouping, the writing statements, CREATE TABLE,
    // casts, both kinds of parameter and a trailing comment, so that the cuts fall inside many
    // kinds of token.
    const std::string statements[] = {
        "select tpo.vp,tpo.vg,tpo.larea,tdv.*  from 'ABpo.dbf' tpo left join 'ABdv.dbf' tdv on tpo.otdel=tdv.otdel "
        "and tpo.pod=tdv.pod where (tpo.otdel not like '%*%') and (tpo.pod not like '%*%') order by 1 desc",
        "select Otdel,Sum(LAREA) as suma,COUNT(POD) broj from 'ABpo.dbf' where vt in (1, 2) and not xa between 1 and "
        "2 group by OTDEL having count(*) > 1",
        "UPDATE 'ABdv.dbf' SET NUMBER=NUMBER+1, DAMRANGE=\"x\" where OTDEL='    1' AND (W=0 OR W IS NULL)",
        "INSERT INTO 'ABco.dbf' (OTDEL,POD,NUMBER,DV,U,B,AR,SHEMAL) VALUES ('    1','     1  ',2,11,5,2,-1.5,'2x2')",
        "CREATE TABLE \"x.dbf\" (OTDEL CHAR(5),XA NUMERIC(6,1),vg SMALLINT, D DATE, L BOOLEAN)",
        "select cast(nomke/1000 as integer), upper(ntp) from \"ABpo.dbf\" t where t.otdel=:a or t.pod=? -- x",
    };
    int prepared = 0;
    for (const std::string& sql : statements) {
        // The bound is inclusive: n runs from 0, the empty text, up to the whole statement.
        for (size_t n = 0; n <= sql.size(); ++n) {
            Result<SqlQuery> q = SqlQuery::Prepare(session, fx.proj, sql.substr(0, n));
            if (q.ok())
                ++prepared;
            else
                EXPECT_FALSE(q.status().message().empty()) << sql.substr(0, n);
        }
    }
    // Without this the test would also pass if Prepare refused everything.
    EXPECT_GT(prepared, 10);
}

// A statement that fails on a row leaves the rows it changed before as they are (the
// engine has no transactions, as the old one had none); the query can run again.
TEST(Errors, AFailedUpdateKeepsTheRowsChangedBefore) {
    SqlFixture fx;
    SqlSession session;
    // XA holds 6 characters with one decimal. The first two records give 2.5*3000 = 7500.0 and
    // 1*3000 = 3000.0, which fit; the third gives 4*3000 = 12000.0, which needs 7, so the update
    // stops there.
    Result<SqlQuery> q = SqlQuery::Prepare(session, fx.proj, "UPDATE 'ABpo.dbf' SET XA=XA*3000");
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q.value().Execute().status().code(), kDbfErrValue);
    EXPECT_FALSE(q.value().LastError().empty());
    // The first two records keep their new values, the third keeps its old 4, and the records
    // after it were not reached.
    EXPECT_EQ(Rows(session, fx.proj, "select xa from 'ABpo.dbf'"),
              (std::vector<std::string>{"7500", "3000", "4", "9", "0.5"}));
    // At this point 4 and 0.5 are the values below 5, hence two rows.
    EXPECT_EQ(Exec(session, fx.proj, "UPDATE 'ABpo.dbf' SET XA=1 where xa<5"), 2);
    // The same prepared query runs again after its failure. It now starts from 7500, and 7500*3000
    // is too wide already on the first record.
    EXPECT_EQ(q.value().Execute().status().code(), kDbfErrValue);
}

} // namespace
