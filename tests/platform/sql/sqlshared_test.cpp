// SQL and table handles on the same files: changes seen both ways, scans that follow
// writes of other handles, files released when the queries end; parameters, quoting,
// the result's columns; plans through index tags giving the rows of plain scans.
#include "tests/platform/sql/sql_fixture.h"

#include <stdexcept>

using namespace qm;
using namespace qm::test;

namespace {

// Converts the UTF-8 statement to Windows-1251 and hands back the prepared query itself, so that a
// test can hold it half read, bind it again or reset it while other handles write to the same
// files.
Result<SqlQuery> Prepare(SqlSession& s, const std::filesystem::path& folder, const std::string& utf8Sql) {
    return SqlQuery::Prepare(s, folder, W1251(utf8Sql));
}

// One handle with an active tag stays open through an UPDATE, an INSERT and a DELETE and is not
// reopened between them. The live rows go from 5 to 6 and back to 5.
TEST(SharedFiles, ChangesThroughSqlAreSeenByAnOpenTable) {
    SqlFixture fx;
    SqlSession session;
    DbfTable po;
    ASSERT_TRUE(po.Open(fx.proj / "ABpo.dbf").ok());
    ASSERT_TRUE(po.AddIndex("OTDPOD", "OTDEL+POD").ok());
    ASSERT_TRUE(po.SetIndex("OTDPOD").ok());
    // The key is OTDEL in five characters followed by POD in eight, so the literal needs its
    // leading and trailing blanks to come to 13. The search also puts the handle on the row whose
    // XA is read after the UPDATE.
    ASSERT_TRUE(po.FindKey({W1251("    2     1  ")}).value());
    const int xa = po.FieldIndex("XA");

    // XA of the row the handle stands on goes from 4 to 3.9. The next line reads it without moving
    // the handle, so a copy of the record kept from before the write would fail there.
    EXPECT_EQ(Exec(session, fx.proj, "UPDATE 'ABpo.dbf' SET XA=3.9 WHERE OTDEL='    2' AND POD='     1  '"), 1);
    EXPECT_EQ(po.GetNumber(xa).value, 3.9);
    EXPECT_EQ(Exec(session, fx.proj, "INSERT INTO 'ABpo.dbf' (OTDEL,POD,XA) VALUES ('    2','     5  ',1.2)"), 1);
    EXPECT_EQ(po.LiveCount(), 6u);
    // The tag was built before this row existed, so finding it shows that the INSERT added its
    // key. The search also moves the handle to the new row, from which 1.2 is read.
    EXPECT_TRUE(po.FindKey({W1251("    2     5  ")}).value());
    EXPECT_EQ(po.GetNumber(xa).value, 1.2);
    EXPECT_EQ(Exec(session, fx.proj, "DELETE FROM 'ABpo.dbf' WHERE POD='     5  '"), 1);
    // Once its row is deleted the key must not be found, although the tag has been open since
    // before the row was inserted.
    EXPECT_FALSE(po.FindKey({W1251("    2     5  ")}).value());
    EXPECT_EQ(po.LiveCount(), 5u);
}

TEST(SharedFiles, ChangesPostedThroughATableAreSeenBySql) {
    SqlFixture fx;
    SqlSession session;
    // The query is prepared and stepped before the table handle below is opened, and it is kept to
    // be run a second time after the writes. In its first run the row of compartment 3 has XA 0.5.
    Result<SqlQuery> q = Prepare(session, fx.proj, "select xa from 'ABpo.dbf' where otdel='    3'");
    ASSERT_TRUE(q.ok());
    ASSERT_TRUE(q.value().Next().value());
    EXPECT_EQ(q.value().Number(0), 0.5);

    DbfTable po;
    ASSERT_TRUE(po.Open(fx.proj / "ABpo.dbf").ok());
    ASSERT_TRUE(po.Locate({0}, {W1251("    3")}).value());
    // Locate has put the handle on the row to change; Edit opens that row, SetValue fills it and
    // Post writes it. Append below starts a new record in place of Edit and ends with the same
    // Post.
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.SetValue(po.FieldIndex("XA"), 7.5).ok());
    ASSERT_TRUE(po.Post().ok());
    ASSERT_TRUE(po.Append().ok());
    // Field 0 is OTDEL. With the same compartment as the edited row, the new record also meets the
    // condition of the prepared query, so the second run has two rows to give.
    ASSERT_TRUE(po.SetValue(0, W1251("    3")).ok());
    ASSERT_TRUE(po.SetValue(po.FieldIndex("XA"), 0.1).ok());
    ASSERT_TRUE(po.Post().ok());

    // The same prepared query, run again, reads the table as it is now.
    q.value().Reset();
    std::vector<double> values;
    while (q.value().Next().value())
        values.push_back(q.value().Number(0));
    // The edited row keeps its place in the file and the appended one comes after it, hence 7.5
    // before 0.1 without an ORDER BY.
    EXPECT_EQ(values, (std::vector<double>{7.5, 0.1}));
}

// A scan that is under way meets the rows as other handles left them.
TEST(SharedFiles, ARunningScanFollowsWritesOfOtherHandles) {
    // Both statements ask for the same four rows of compartment 1 by different routes, so one
    // expected result serves both. The session is shared by the two rounds, while the tables are
    // made anew because a round changes them.
    SqlSession session;
    for (const char* sql : {"select number, dv from 'ABdv.dbf' where otdel='    1'",         // through the tag
                            "select number, dv from 'ABdv.dbf' where otdel like '    1'"}) { // a plain scan
        SqlFixture again;
        DbfTable t;
        ASSERT_TRUE(t.Open(again.proj / "ABdv.dbf").ok());
        // The tag has to exist before the query is prepared for the equality to be answered from
        // it. Both rounds build it, so the later writes have a tag to keep up in the plain scan
        // too.
        ASSERT_TRUE(t.AddIndex("OTDEL", "OTDEL").ok());
        Result<SqlQuery> q = Prepare(session, again.proj, sql);
        ASSERT_TRUE(q.ok()) << sql;
        ASSERT_TRUE(q.value().Next().value());
        // Column 1 is DV. The value 1 shows that the scan stands on the very row that the next
        // Locate finds and changes.
        EXPECT_EQ(q.value().Text(1), "1");
        // Move the current row out of the compartment, delete the third row and move the
        // fourth out too.
        ASSERT_TRUE(t.Locate({t.FieldIndex("DV")}, {1.0}).value());
        ASSERT_TRUE(t.Edit().ok());
        // OTDEL is the key of the tag, so this write moves the entry under the running scan from
        // compartment 1 to 8. The scan must still go on to the second row.
        ASSERT_TRUE(t.SetValue(0, W1251("    8")).ok());
        ASSERT_TRUE(t.Post().ok());
        ASSERT_TRUE(t.Locate({t.FieldIndex("DV")}, {76.0}).value());
        ASSERT_TRUE(t.Delete().ok());
        // Locate takes the row by its POD. It is the last of the four rows of compartment 1, which
        // the scan has not reached yet.
        ASSERT_TRUE(t.Locate({t.FieldIndex("POD")}, {W1251("     2")}).value());
        ASSERT_TRUE(t.Edit().ok());
        ASSERT_TRUE(t.SetValue(0, W1251("    9")).ok());
        ASSERT_TRUE(t.Post().ok());
        std::vector<std::string> rest;
        while (q.value().Next().value())
            rest.push_back(q.value().Text(0) + "/" + q.value().Text(1));
        // Of the four rows the first was already read, the third is deleted and the fourth now
        // belongs to compartment 9. That leaves the second, number 2 with DV 11, and the row moved
        // to 8 must not come back.
        EXPECT_EQ(rest, (std::vector<std::string>{"2/11"})) << sql;
    }
}

// A scan through a tag that is replaced, or through a join tag that is built again, while it
// runs ends with what it had read.
TEST(SharedFiles, TagsReplacedWhileAScanRuns) {
    SqlFixture fx;
    SqlSession session;
    DbfTable dv;
    ASSERT_TRUE(dv.Open(fx.proj / "ABdv.dbf").ok());
    ASSERT_TRUE(dv.AddIndex("OTDEL", "OTDEL").ok());
    // Prepared while the tag OTDEL has the key OTDEL, then stepped once, so the scan is in the
    // middle of that tag when it is replaced.
    Result<SqlQuery> q = Prepare(session, fx.proj, "select number from 'ABdv.dbf' where otdel='    1'");
    ASSERT_TRUE(q.ok());
    ASSERT_TRUE(q.value().Next().value());
    // The same tag name gets a longer key, OTDEL+POD, while the query stands between two rows. The
    // UPDATE that follows writes to the table with the new tag in place.
    ASSERT_TRUE(dv.AddIndex("OTDEL", "OTDEL+POD").ok());
    EXPECT_EQ(Exec(session, fx.proj, "update 'ABdv.dbf' set w=1 where number=3"), 1);
    // The loop has to come to an end; how many rows it still gives is not checked.
    while (q.value().Next().value()) {
    }

    const std::string join = "select tpo.otdel, tco.number from 'ABpo.dbf' tpo left join 'ABco.dbf' tco on "
                             "tco.otdel=tpo.otdel and tco.pod=tpo.pod";
    Result<SqlQuery> a = Prepare(session, fx.proj, join);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(a.value().Next().value());
    // Writes to the inner table of the join after the first joined row has been read. The count of
    // 1 is the number of rows in ABco.
    EXPECT_EQ(Exec(session, fx.proj, "update 'ABco.dbf' set u=1"), 1);
    // The same join is run from start to end in the same session while the first query is half
    // read. The left join gives one row for each of the five rows of ABpo.
    EXPECT_EQ(Rows(session, fx.proj, join).size(), 5u);
    int rest = 0;
    while (a.value().Next().value())
        ++rest;
    // Five joined rows less the one read before the update of ABco leave four, so the second run
    // of the join took nothing from the first.
    EXPECT_EQ(rest, 4);
}

// A scan under way when another program rebuilds its table with other columns stops with a
// message: the old columns would read the new rows at the wrong places (and past their end).
TEST(SharedFiles, ATableRebuiltWhileAScanRunsStopsTheScan) {
    // The first statement has no condition; the second has one on DV, the key of the tag added
    // below. Each round needs its own fixture because it replaces ndv.dbf.
    for (const char* sql : {"select name from 'ndv.dbf'", "select name from 'ndv.dbf' where dv >= 11"}) {
        SqlFixture fx;
        SqlSession session;
        DbfTable reader;
        ASSERT_TRUE(reader.Open(fx.prog / "ndv.dbf").ok());
        ASSERT_TRUE(reader.AddIndex("DV", "DV").ok());
        Result<SqlQuery> q = Prepare(session, fx.prog, sql);
        ASSERT_TRUE(q.ok()) << sql;
        ASSERT_TRUE(q.value().Next().value());
        // The tag's column now comes after every column the query knows.
        MakeDbf(fx.prog / "new.dbf", {{"A", 'C', 1, 0}, {"B", 'C', 1, 0}, {"C", 'C', 1, 0}, {"DV", 'N', 3, 0}},
                std::vector<Row>(6, Row{"a", "b", "c", 11.0}));
        // The new table is written under another name and then takes the place of the old one
        // under the same path. Its six rows all have DV 11, so they would meet the condition of
        // the second statement, and the scan cannot stop merely for want of rows.
        std::filesystem::rename(fx.prog / "new.dbf", fx.prog / "ndv.dbf");
        reader.First(); // reads the rebuilt file
        Result<bool> next = q.value().Next();
        // Next must fail here; a plain end of rows would be an ok result holding false, which this
        // line does not accept.
        ASSERT_FALSE(next.ok()) << sql;
        EXPECT_NE(Win1251ToUtf8(next.status().message()).find("полетата се промениха"), std::string::npos);
        // Run again after another table was bound (SQLite plans the statement anew).
        q.value().Reset();
        EXPECT_EQ(Rows(session, fx.prog, "select count(*) from 'nzeml.dbf'"), (std::vector<std::string>{"3"}));
        // Reset does not bring the query back to life: after another table was bound, the first
        // step still fails with the same message, since the query was prepared for the old
        // columns.
        next = q.value().Next();
        ASSERT_FALSE(next.ok()) << sql;
        EXPECT_NE(Win1251ToUtf8(next.status().message()).find("полетата се промениха"), std::string::npos);
    }
}

// The correction of ages walks a query and updates the table it reads, row by row.
TEST(SharedFiles, UpdatesWhileASelectIsOpenOnTheSameTable) {
    SqlFixture fx;
    SqlSession session;
    // The condition picks four rows. The updates below set W above zero, which keeps a row within
    // (w>0 or p>0), so no row drops out of the scan through them.
    Result<SqlQuery> q = Prepare(session, fx.proj,
                                 "SELECT * FROM 'ABdv.dbf' po where ((po.otdel not like '%*%') and (po.pod not "
                                 "like '%*%')) and et=2 and (w>0 or p>0)");
    ASSERT_TRUE(q.ok());
    int rows = 0;
    int64_t changed = 0;
    while (q.value().Next().value()) {
        ++rows;
        const std::string otdel = q.value().Text(q.value().ColumnIndex("OTDEL"));
        const std::string pod = q.value().Text(q.value().ColumnIndex("POD"));
        // W is taken as text to be pasted into the UPDATE as it stands; the test on the next line
        // reads it as a number.
        const std::string w = q.value().Text(q.value().ColumnIndex("W"));
        // Number 1 of compartment 1, sub-compartment 1 has W 45 and gives it to number 2, which
        // has 0. If the scan then meets number 2 with 0, the UPDATE is skipped; if it meets 45,
        // the UPDATE finds no row left to fill. The total is 1 either way.
        if (q.value().Number(q.value().ColumnIndex("W")) > 0)
            changed += Exec(session, fx.proj,
                            "UPDATE 'ABdv.dbf' set w=" + w + " where (w=0 or w is null) and otdel=" + SqlQuote(otdel) +
                                " AND pod=" + SqlQuote(pod) + " and et>1 ");
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(changed, 1);
    // Another table bound while the query is open, and the query read again.
    q.value().Reset();
    ASSERT_TRUE(q.value().Next().value());
    EXPECT_EQ(Rows(session, fx.proj, "select count(*) from 'ABo.dbf'"), (std::vector<std::string>{"3"}));
    // Execute counts from the first row although one row had been read already, so the result is 4
    // and not 3.
    EXPECT_EQ(q.value().Execute().value(), 4);
    EXPECT_EQ(Rows(session, fx.proj, "select w from 'ABdv.dbf' where otdel='    1' and number=2"),
              (std::vector<std::string>{"45"}));
}

// Running the species report twice: the working table of the first run is deleted (no
// query holds it any more) and made again with other columns.
TEST(SharedFiles, TablesAreReleasedWhenTheirQueriesEnd) {
    SqlFixture fx;
    SqlSession session;
    EXPECT_EQ(Exec(session, fx.proj, "CREATE TABLE \"work.dbf\" (A CHAR(2))"), 0);
    EXPECT_EQ(Exec(session, fx.proj, "insert into \"work.dbf\" values ('x')"), 1);
    {
        // The query lives in a block of its own. Prepared but not stepped, it is enough to keep
        // the table busy, and the end of the block lets the file go so that the next delete
        // succeeds.
        Result<SqlQuery> q = Prepare(session, fx.proj, "select * from \"work.dbf\"");
        ASSERT_TRUE(q.ok());
        EXPECT_EQ(DbfDeleteTable(fx.proj / "work.dbf").code(), kDbfErrBusy);
    }
    ASSERT_TRUE(DbfDeleteTable(fx.proj / "work.dbf").ok());
    // The same name comes back with a second column in the same session. The row y|3 read below
    // shows that the layout of the deleted table is not used again.
    EXPECT_EQ(Exec(session, fx.proj, "CREATE TABLE \"work.dbf\" (A CHAR(2), B INTEGER)"), 0);
    EXPECT_EQ(Exec(session, fx.proj, "insert into \"work.dbf\" values ('y', 3)"), 1);
    EXPECT_EQ(Rows(session, fx.proj, "select * from \"work.dbf\""), (std::vector<std::string>{"y|3"}));
}

TEST(Parameters, BindByNumberAndName) {
    SqlFixture fx;
    SqlSession session;
    Result<SqlQuery> q =
        Prepare(session, fx.proj, "select otdel, pod, xa from 'ABpo.dbf' where otdel=? and (pod=:pod or xa>:min)");
    ASSERT_TRUE(q.ok());
    SqlQuery& query = q.value();
    // Parameters are numbered from 1 in the order they stand in the text: the bare ? is 1, :pod is
    // 2 and :min is 3. That leaves 0 free to mean an unknown name.
    EXPECT_EQ(query.ParamCount(), 3);
    EXPECT_EQ(query.ParamIndex("pod"), 2);
    // A name is found with or without its colon and whatever its case.
    EXPECT_EQ(query.ParamIndex(":MIN"), 3);
    EXPECT_EQ(query.ParamIndex("none"), 0);
    ASSERT_TRUE(query.Bind(1, W1251("    1")).ok());
    ASSERT_TRUE(query.Bind("pod", W1251("     2  ")).ok());
    ASSERT_TRUE(query.Bind(":min", 2.0).ok());
    // In compartment 1 the row with XA 2.5 passes by xa>2 and the row with POD 2 passes by its
    // POD, which makes two.
    EXPECT_EQ(query.Execute().value(), 2);
    // Rebinding one parameter keeps the other two. No XA is above 100, so the row matched by POD
    // is what remains, and the query starts again from its first row.
    ASSERT_TRUE(query.Bind(":min", 100.0).ok());
    ASSERT_TRUE(query.Next().value());
    EXPECT_EQ(Win1251ToUtf8(query.Text(1)), "     2");
    EXPECT_FALSE(query.Next().value());
    // None equals nothing.
    ASSERT_TRUE(query.Bind(1, DbfValue{}).ok());
    // The empty value binds as NULL, and in SQL a comparison with NULL is not true, so no row
    // passes.
    EXPECT_EQ(query.Execute().value(), 0);
    // The statement has three parameters, so number 4 is refused with the same code as an unknown
    // name.
    EXPECT_EQ(query.Bind(4, 1.0).code(), kSqlErrParam);
    EXPECT_EQ(query.Bind("other", 1.0).code(), kSqlErrParam);

    Result<SqlQuery> twice = Prepare(session, fx.proj, "select count(*) from 'ABpo.dbf' where vg=:k or vp=:k");
    ASSERT_TRUE(twice.ok());
    // A name written twice is one parameter and one Bind fills both places. With 2 it counts the
    // row with VG 2 and the row with VP 2.
    EXPECT_EQ(twice.value().ParamCount(), 1);
    ASSERT_TRUE(twice.value().Bind("k", 2.0).ok());
    EXPECT_EQ(SqlScalarOf(twice.value()), "2");
}

TEST(Parameters, DatesAndTruthsBindAsTheColumnsHoldThem) {
    SqlFixture fx;
    SqlSession session;
    Result<SqlQuery> q = Prepare(session, fx.cad, "select plan from '68850np.dbf' where zapd >= ? order by plan");
    ASSERT_TRUE(q.ok());
    // The date column holds 05.07.2001, 20.01.2010 and one empty date. The bound is inclusive, so
    // two rows pass, and the empty date meets neither this bound nor the next one.
    ASSERT_TRUE(q.value().Bind(1, DbfDate{2001, 7, 5}).ok());
    EXPECT_EQ(q.value().Execute().value(), 2);
    // Text in day.month.year order can be bound to the same parameter as a date. One day later
    // than the first bound leaves just 20.01.2010.
    ASSERT_TRUE(q.value().Bind(1, W1251("06.07.2001")).ok());
    EXPECT_EQ(q.value().Execute().value(), 1);
}

TEST(Quoting, UserTextNeverBreaksTheStatement) {
    // A quote inside the text is doubled and the whole is set in quotes; the empty text still
    // gives a pair of quotes, so a statement built from it stays complete.
    EXPECT_EQ(SqlQuote("O'Neil"), "'O''Neil'");
    EXPECT_EQ(SqlQuote(""), "''");
    EXPECT_EQ(SqlQuoteName("a\"b.dbf"), "\"a\"\"b.dbf\"");

    SqlFixture fx;
    SqlSession session;
    // The name is held in Windows-1251 and quoted in that form. The statement around it is UTF-8,
    // so the quoted text is converted back before it is joined in.
    const std::string name = W1251("Жана д'Арк");
    EXPECT_EQ(Exec(session, fx.cad,
                   "INSERT INTO '68850so.dbf' (EGN, IME) VALUES ('1', " + Win1251ToUtf8(SqlQuote(name)) + ")"),
              1);
    EXPECT_EQ(Rows(session, fx.cad, "select egn from '68850so.dbf' where IME=" + Win1251ToUtf8(SqlQuote(name))),
              (std::vector<std::string>{"1"}));
    // An attempt to widen the condition stays a text.
    EXPECT_EQ(Rows(session, fx.cad, "select egn from '68850so.dbf' where IME=" + SqlQuote("x' OR '1'='1")),
              (std::vector<std::string>{}));
    // The quoted value becomes ''' OR ''''=''', one literal that is compared with EGN as a whole.
    // No row holds it, so nothing is deleted and the three rows counted next are still there.
    EXPECT_EQ(Exec(session, fx.cad, "DELETE FROM '68850OT.DBF' WHERE EGN=" + SqlQuote("' OR ''='")), 0);
    EXPECT_EQ(Rows(session, fx.cad, "select count(*) from '68850ot.dbf'"), (std::vector<std::string>{"3"}));
    // A file name with an apostrophe, quoted the same way.
    ASSERT_TRUE(DbfCreateTable(fx.proj / "it's.dbf", {{"A", 'C', 1, 0}}, kDbfBulgarianDriver).ok());
    EXPECT_EQ(Exec(session, fx.proj, "insert into " + SqlQuote("it's.dbf") + " values ('z')"), 1);
    EXPECT_EQ(Rows(session, fx.proj, "select * from " + SqlQuote("it's.dbf")), (std::vector<std::string>{"z"}));
}

TEST(Results, ColumnsAndValues) {
    SqlFixture fx;
    SqlSession session;
    Result<SqlQuery> q = Prepare(session, fx.proj,
                                 "select otdel, xa, sum(xa) s, count(*) n, upper(otdel), min(pod) from 'ABpo.dbf' "
                                 "where otdel='    1' group by otdel, xa order by xa");
    ASSERT_TRUE(q.ok());
    SqlQuery& query = q.value();
    std::string described;
    for (const SqlColumn& c : query.Columns())
        described += c.name + ":" + c.type + std::to_string(c.width) + "." + std::to_string(c.decimals) + " ";
    // Each column is written as name, type, width and decimals. An alias is kept as given, the
    // unnamed min(pod) becomes MIN_OF_POD, and upper(otdel) goes by its own text. A plain column
    // has the width of its field, while the sum is widened to 20 and keeps one decimal.
    EXPECT_EQ(described, "OTDEL:C5.0 XA:N6.1 s:N20.1 n:N11.0 upper(otdel):C5.0 MIN_OF_POD:C8.0 ");
    EXPECT_TRUE(query.IsNull(0)); // before the first row
    ASSERT_TRUE(query.Next().value());
    EXPECT_EQ(query.Value("OTDEL"), DbfValue(W1251("    1")));
    EXPECT_EQ(query.Value("xa"), DbfValue(1.0));
    EXPECT_EQ(query.Number(3), 1.0);
    EXPECT_EQ(query.Text(1), "1");
    // Columns count from 0 and names are matched without regard to case, so N finds the alias n in
    // the fourth place. An unknown name gives -1 here, whereas Value throws.
    EXPECT_EQ(query.ColumnIndex("N"), 3);
    EXPECT_EQ(query.ColumnIndex("none"), -1);
    // Six columns have the indexes 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(query.Value(6), std::out_of_range);
    EXPECT_THROW(query.Value("none"), std::out_of_range);

    Result<SqlQuery> d = Prepare(session, fx.cad, "select zapd, plan from '68850np.dbf' order by plan");
    ASSERT_TRUE(d.ok());
    ASSERT_TRUE(d.value().Next().value());
    EXPECT_EQ(d.value().Column(0).type, 'D');
    EXPECT_EQ(d.value().Value(0), DbfValue(DbfDate{2001, 7, 5}));
    EXPECT_EQ(d.value().Text(0), "05.07.2001");
    // A date read as a number is year, month and day in one figure: 2001*10000 + 7*100 + 5 =
    // 20010705.
    EXPECT_EQ(d.value().Number(0), 20010705.0);
}

// Equality and range constraints answered from index tags (the file's own, or built for
// a join) give the rows a plain scan gives.
TEST(TagPlans, GiveTheRowsOfPlainScans) {
    // The list holds the forms in which a tag could part from a plain scan: keys with and without
    // trailing blanks, a text longer than the column, open and closed ranges, numbers compared
    // with texts and the reverse, NULL, and joins on columns or on an expression.
    const std::vector<std::string> statements = {
        "select number from 'ABdv.dbf' where otdel='    1' and pod='     1  '",
        "select number from 'ABdv.dbf' where otdel='    1' and pod='     1'",
        "select number from 'ABdv.dbf' where otdel='    1'",
        "select otdel, number from 'ABdv.dbf' where otdel>='    2' and otdel<'    4'",
        "select otdel, number from 'ABdv.dbf' where otdel>'    1'",
        "select otdel, number from 'ABdv.dbf' where otdel<='    1'",
        "select otdel, number from 'ABdv.dbf' where otdel='    1    x'",
        "select otdel, number from 'ABdv.dbf' where otdel in ('    1', '    3')",
        "select otdel, number from 'ABdv.dbf' where number='1'",
        "select otdel, number from 'ABdv.dbf' where number>=2 and number<3",
        "select otdel, number from 'ABdv.dbf' where number='x'",
        "select otdel, number from 'ABdv.dbf' where number<'x'",
        "select otdel, number from 'ABdv.dbf' where otdel=1",
        "select otdel, number from 'ABdv.dbf' where otdel is null",
        "select tpo.otdel, tpo.pod, tdv.number from 'ABpo.dbf' tpo left join 'ABdv.dbf' tdv on "
        "tpo.otdel=tdv.otdel and tpo.pod=tdv.pod",
        "select tpo.otdel, tdv.number from 'ABpo.dbf' tpo, 'ABdv.dbf' tdv where tpo.xa = tdv.number",
        "select tpo.otdel, tdv.number from 'ABpo.dbf' tpo join 'ABdv.dbf' tdv on tdv.dv = tpo.tu * 11",
    };
    // Two copies of the same tables: tags are added to one of them, and the other supplies the
    // expected rows. The handles dv and po stay open through the loop.
    SqlFixture plain, tagged;
    DbfTable dv, po;
    ASSERT_TRUE(dv.Open(tagged.proj / "ABdv.dbf").ok());
    ASSERT_TRUE(dv.AddIndex("OTDPOD", "OTDEL+POD").ok());
    ASSERT_TRUE(dv.AddIndex("NUMBER", "NUMBER").ok());
    ASSERT_TRUE(po.Open(tagged.proj / "ABpo.dbf").ok());
    ASSERT_TRUE(po.AddIndex("OTDEL", "OTDEL").ok());
    SqlSession a, b;
    for (const std::string& sql : statements) {
        std::vector<std::string> expected = Rows(a, plain.proj, sql);
        std::vector<std::string> got = Rows(b, tagged.proj, sql);
        // The statements have no ORDER BY, and a tag may give its rows in key order where a plain
        // scan follows the file, so both lists are sorted before they are compared.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << sql;
        // If a statement failed in both copies, the two error texts would be equal and the
        // comparison above would pass. This line catches that by the ERROR prefix; an empty result
        // is accepted.
        EXPECT_TRUE(expected.empty() || expected[0].rfind("ERROR", 0) != 0) << sql << "\n" << expected[0];
    }
}

} // namespace
