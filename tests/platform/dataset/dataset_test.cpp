#include "platform/dataset/dataset.h"
#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::test::TempDir;

namespace {

// "12/б": compartment and sub-compartment of the active row, trimmed, in UTF-8.
std::string Key(tdataset& ds) {
    std::string k = TrimSpaces(ds.FieldByName("OTDEL").AsString());
    if (tfield* pod = ds.FindField("POD")) k += "/" + TrimSpaces(pod->AsString());
    return Win1251ToUtf8(k);
}

// The keys met walking the dataset from its first row to its end.
std::vector<std::string> Walk(tdataset& ds) {
    std::vector<std::string> keys;
    for (ds.First(); !ds.Eof(); ds.Next())
        keys.push_back(Key(ds));
    return keys;
}

using Keys = std::vector<std::string>;

using Dataset = qm::test::DatasetTest;

// ---- navigation and order ----------------------------------------------------------------

TEST_F(Dataset, WalksRecordOrderAndIndexOrderWithBofAndEof) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF");
    EXPECT_EQ(po.RecordCount(), 5);
    EXPECT_TRUE(po.Bof());
    EXPECT_FALSE(po.Eof());
    EXPECT_EQ(Walk(po), (Keys{"12/б", "2/а", "12/а", "7/в", "2/б"}));
    // Next at the last row sets Eof and stays there.
    EXPECT_EQ(Key(po), "2/б");
    po.Next();
    EXPECT_TRUE(po.Eof());
    EXPECT_EQ(po.RecNo(), 4);
    po.Prior();
    EXPECT_FALSE(po.Eof());
    EXPECT_EQ(Key(po), "7/в");
    po.First();
    po.Prior();
    EXPECT_TRUE(po.Bof());
    EXPECT_EQ(Key(po), "12/б");
    po.Last();
    EXPECT_TRUE(po.Eof());
    EXPECT_FALSE(po.Bof());

    // Switching the index keeps the current row and changes the order.
    ASSERT_TRUE(po.MoveToRecNo(2));
    ASSERT_TRUE(po.SetIndexName("OTDEL+POD").ok());
    EXPECT_EQ(Key(po), "12/а");
    EXPECT_EQ(po.RecNo(), 3);
    EXPECT_EQ(Walk(po), (Keys{"2/а", "2/б", "7/в", "12/а", "12/б"}));
    EXPECT_EQ(po.IndexName(), "OTDEL+POD");
    EXPECT_EQ(po.SetIndexName("NOSUCH").code(), kDbfErrIndex);
    EXPECT_EQ(po.IndexName(), "OTDEL+POD");
}

TEST_F(Dataset, EmptyAndClosedDatasetsHaveNoRow) {
    qm::test::MakeDbf(dir.path / "EMPTY.DBF", {{"OTDEL", 'C', 5, 0}}, {});
    ttable t("tEmpty");
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecordCount(), 0);
    OpenTable(t, "empty");
    EXPECT_TRUE(t.Bof());
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RecNo(), -1);
    EXPECT_TRUE(t.FieldByName("OTDEL").IsNull());
    EXPECT_EQ(t.Edit().code(), kDbfErrNoRecord);
    EXPECT_THROW(t.FieldByName("NOPE"), std::out_of_range);

    ttable missing("tMissing");
    missing.SetDatabaseName(dir.Folder());
    missing.SetTableName("NONE.DBF");
    EXPECT_EQ(missing.Open().code(), kDbfErrNoSuchTable);
    EXPECT_FALSE(missing.Active());
}

// ---- editing -----------------------------------------------------------------------------

TEST_F(Dataset, EditPostCancelAppendAndDelete) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    ttable other("tOTPOD");
    OpenTable(other, "abpo.dbf");

    // Cancel drops the change.
    ASSERT_TRUE(po.Edit().ok());
    EXPECT_EQ(po.State(), tdatasetstate::Edit);
    ASSERT_TRUE(po.FieldByName("XA").SetAsFloat(99).ok());
    EXPECT_EQ(po.FieldByName("XA").AsFloat(), 99);
    EXPECT_TRUE(po.Modified());
    po.Cancel();
    EXPECT_EQ(po.FieldByName("XA").AsFloat(), 1.0);

    // A post that changes the key moves the row in the order; the other cursor sees it.
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("OTDEL").SetAsString("   99").ok());
    ASSERT_TRUE(po.Post().ok());
    EXPECT_EQ(po.State(), tdatasetstate::Browse);
    EXPECT_EQ(Key(po), "99/а");
    EXPECT_EQ(po.RecNo(), 4);
    EXPECT_EQ(Walk(po), (Keys{"2/б", "7/в", "12/а", "12/б", "99/а"}));
    EXPECT_EQ(Walk(other), (Keys{"12/б", "99/а", "12/а", "7/в", "2/б"}));

    // Append goes into its place of the order.
    ASSERT_TRUE(po.Append().ok());
    ASSERT_TRUE(po.FieldByName("OTDEL").SetAsString("    7").ok());
    ASSERT_TRUE(po.FieldByName("POD").SetAsString(W1251("       а")).ok());
    ASSERT_TRUE(po.FieldByName("XA").SetAsString("2,5").ok()); // the user's decimal separator
    ASSERT_TRUE(po.Post().ok());
    EXPECT_EQ(Key(po), "7/а");
    EXPECT_EQ(po.FieldByName("XA").AsFloat(), 2.5);
    EXPECT_EQ(po.RecordCount(), 6);
    EXPECT_EQ(other.RecordCount(), 6);

    // Delete moves to the next row; deleting the last row leaves the new last one.
    ASSERT_TRUE(po.Locate("OTDEL;POD", {std::string("    7"), W1251("       а")}));
    ASSERT_TRUE(po.Delete().ok());
    EXPECT_EQ(Key(po), "7/в");
    po.Last();
    ASSERT_TRUE(po.Delete().ok());
    EXPECT_EQ(Key(po), "12/б");
    EXPECT_TRUE(po.Eof());
    EXPECT_EQ(Walk(other), (Keys{"12/б", "12/а", "7/в", "2/б"}));

    // A value that does not fit its column, and a text that is no number.
    ASSERT_TRUE(po.Edit().ok());
    EXPECT_FALSE(po.FieldByName("STATUS").SetAsInteger(12345).ok());
    EXPECT_EQ(po.FieldByName("XA").SetAsString("abc").code(), kDbfErrValue);
    po.Cancel();
    EXPECT_FALSE(po.FieldByName("XA").SetAsFloat(1).ok()); // not editing
}

TEST_F(Dataset, MovingPostsAndAFailedPostEndsALoop) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF");
    // An unchanged edit is dropped on a move; a changed one is posted.
    ASSERT_TRUE(po.Edit().ok());
    po.Next();
    EXPECT_EQ(po.State(), tdatasetstate::Browse);
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("VT").SetAsInteger(5).ok());
    po.Next();
    po.Prior();
    EXPECT_EQ(po.FieldByName("VT").AsInteger(), 5);

    // Another handle deletes the row being edited: the post fails, the row stays in edit,
    // the failure is shown and Eof ends the loop.
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("VT").SetAsInteger(6).ok());
    DbfTable raw;
    ASSERT_TRUE(raw.Open(dir.path / "ABPO.DBF").ok());
    ASSERT_TRUE(raw.GoTo(1));
    ASSERT_TRUE(raw.Delete().ok());
    int steps = 0;
    for (po.First(); !po.Eof() && steps < 10; po.Next())
        ++steps;
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(po.State(), tdatasetstate::Edit);
    EXPECT_EQ(po.LastError().code(), kDbfErrNoRecord);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().rfind("Грешка в таблицата ABPO.DBF: ", 0), 0u) << reports.front();
    po.Cancel();
    EXPECT_EQ(po.RecordCount(), 4);
}

// A refused command names the table as the user knows it and its file, never the
// program's own name for the data set.
TEST_F(Dataset, RefusalsNameTheTableAndItsFile) {
    struct tcase {
        const char* caption; // UTF-8; empty: none
        const char* shown;
    };
    const tcase cases[] = {
        {"таблицата на подотделите", "таблицата на подотделите ABPO.DBF"},
        {"", "таблицата ABPO.DBF"},
    };
    for (const tcase& c : cases) {
        ttable po("tpo");
        po.SetCaption(Utf8ToWin1251(c.caption));
        po.SetDatabaseName(dir.Folder());
        po.SetTableName("ABPO.DBF");
        const std::string shown = c.shown;
        EXPECT_EQ(Win1251ToUtf8(po.Edit().message()), shown + ": наборът данни не е отворен");
        OpenTable(po, "ABPO.DBF");
        EXPECT_EQ(Win1251ToUtf8(po.SetFilter("NOSUCH = 1").message()),
                  shown + ": филтърът назовава непознато поле NOSUCH");
        EXPECT_EQ(Win1251ToUtf8(po.FieldByName("VT").SetAsInteger(1).message()).find("tpo"), std::string::npos);
        po.Close();
        po.SetReadOnly(true);
        OpenTable(po, "ABPO.DBF");
        EXPECT_EQ(Win1251ToUtf8(po.Delete().message()), shown + ": наборът данни е само за четене");
        EXPECT_EQ(Win1251ToUtf8(po.ErrorTitle()), "Грешка в " + shown);
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Dataset, ReadsRowsWrittenThroughAnotherHandle) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    ASSERT_TRUE(po.Locate("OTDEL;POD", {std::string("    7"), W1251("       в")}));
    DbfTable raw;
    ASSERT_TRUE(raw.Open(dir.path / "ABPO.DBF").ok());
    ASSERT_TRUE(raw.Append().ok());
    ASSERT_TRUE(raw.SetValue(0, std::string("    1")).ok());
    ASSERT_TRUE(raw.Post().ok());
    // The row appears in its place and the cursor keeps its row.
    EXPECT_EQ(po.RecordCount(), 6);
    EXPECT_EQ(Key(po), "7/в");
    EXPECT_EQ(po.RecNo(), 3);
}

// ---- searches, ranges and bookmarks --------------------------------------------------------

TEST_F(Dataset, FindKeyFindNearestAndRanges) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    Result<bool> found = po.FindKey({std::string("   12")});
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value());
    EXPECT_EQ(Key(po), "12/а");
    found = po.FindKey({std::string("    3")});
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value());
    EXPECT_EQ(Key(po), "12/а"); // not found: no move

    ASSERT_TRUE(po.FindNearest({std::string("    3")}).ok());
    EXPECT_EQ(Key(po), "7/в");
    ASSERT_TRUE(po.FindNearest({std::string("   99")}).ok());
    EXPECT_EQ(Key(po), "12/б");
    EXPECT_TRUE(po.Eof());

    ASSERT_TRUE(po.SetRange({std::string("    3")}, {std::string("   12")}).ok());
    EXPECT_EQ(Walk(po), (Keys{"7/в", "12/а", "12/б"}));
    po.CancelRange();
    EXPECT_EQ(po.RecordCount(), 5);

    ttable plain("tplain");
    OpenTable(plain, "ABPO.DBF");
    EXPECT_EQ(plain.FindKey({std::string("   12")}).status().code(), kDbfErrIndex);
    EXPECT_EQ(plain.SetRange({}, {}).code(), kDbfErrIndex);
}

TEST_F(Dataset, BookmarksNameARowOfOneOpening) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    po.Next();
    const tbookmark mark = po.GetBookmark();
    ASSERT_TRUE(mark);
    po.Last();
    EXPECT_TRUE(po.GotoBookmark(mark));
    EXPECT_EQ(Key(po), "2/б");

    // After switching the index the bookmark still finds its row.
    ASSERT_TRUE(po.SetIndexName("").ok());
    po.First();
    EXPECT_TRUE(po.GotoBookmark(mark));
    EXPECT_EQ(Key(po), "2/б");

    // A filtered-out row, a deleted row and another opening are no place.
    ASSERT_TRUE(po.SetFilter("STATUS<>2").ok());
    po.SetFiltered(true);
    EXPECT_FALSE(po.BookmarkValid(mark));
    EXPECT_FALSE(po.GotoBookmark(mark));
    po.SetFiltered(false);
    EXPECT_TRUE(po.BookmarkValid(mark));
    ttable other("tother");
    OpenTable(other, "ABPO.DBF");
    EXPECT_FALSE(other.GotoBookmark(mark));
    po.Close();
    ASSERT_TRUE(po.Open().ok());
    EXPECT_FALSE(po.BookmarkValid(mark));
    EXPECT_FALSE(po.GotoBookmark(tbookmark{}));
}

// ---- filters -----------------------------------------------------------------------------

struct FilterCase {
    const char* expression;
    Keys visible; // in OTDEL+POD order
};

TEST_F(Dataset, FilterExpressions) {
    const FilterCase cases[] = {
        {"STATUS=0 or STATUS=2", {"2/б", "12/а", "12/б"}},
        {"STATUS>3", {}},
        {"otdel='   12'", {"12/а", "12/б"}},
        {"otdel='   12   '", {"12/а", "12/б"}}, // trailing blanks do not count
        {"OTDEL = '12'", {}},                   // leading ones do
        {"STATUS='2'", {"2/б", "12/а"}},        // a quoted number against a numeric column
        {"STATUS<>2", {"2/а", "12/б"}},         // a blank STATUS passes no comparison
        {"STATUS IS NULL", {"7/в"}},
        {"not (STATUS is not null)", {"7/в"}},
        {"XA >= 2.2 AND (VT=1 OR VT=9)", {"2/б", "12/а", "12/б"}},
        {"TESTDATE < '01.01.2024'", {"2/б"}},
        {"\"vt\" = 3 or [Vt] = 2", {"2/а", "7/в"}},
        {"XA > -1 and XA <= 1", {"2/а", "7/в"}},
    };
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    po.SetFiltered(true);
    for (const FilterCase& c : cases) {
        Status st = po.SetFilter(c.expression);
        ASSERT_TRUE(st.ok()) << c.expression << ": " << Win1251ToUtf8(st.message());
        EXPECT_EQ(Walk(po), c.visible) << c.expression;
        EXPECT_EQ(po.RecordCount(), static_cast<int>(c.visible.size())) << c.expression;
    }
    // Switched off, every row shows again; the expression stays.
    po.SetFiltered(false);
    EXPECT_EQ(po.RecordCount(), 5);
    EXPECT_EQ(po.Filter(), "XA > -1 and XA <= 1");
}

TEST_F(Dataset, BadFilterExpressionsAreErrorsAndKeepTheFilter) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF");
    ASSERT_TRUE(po.SetFilter("STATUS=1").ok());
    po.SetFiltered(true);
    for (const char* bad : {"STATUS=", "(STATUS=1", "STATUS=1 or", "otdel='12", "STATUS # 1", "NOSUCH=1", "and"}) {
        EXPECT_FALSE(po.SetFilter(bad).ok()) << bad;
    }
    EXPECT_EQ(po.Filter(), "STATUS=1");
    EXPECT_EQ(po.RecordCount(), 1);
}

TEST_F(Dataset, FilterCallbackWithExpressionAndRefilter) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    std::string compartment = "   12";
    po.SetOnFilterRecord([&](tdataset& ds) { return ds.FieldByName("OTDEL").AsString() == compartment; });
    EXPECT_EQ(po.RecordCount(), 5); // not filtered yet
    po.SetFiltered(true);
    EXPECT_EQ(Walk(po), (Keys{"12/а", "12/б"}));
    // Expression and callback both apply.
    ASSERT_TRUE(po.SetFilter("STATUS=0").ok());
    EXPECT_EQ(Walk(po), (Keys{"12/б"}));
    ASSERT_TRUE(po.SetFilter("").ok());
    compartment = "    2";
    po.Refilter();
    EXPECT_EQ(Walk(po), (Keys{"2/а", "2/б"}));

    // A row edited out of the filter leaves the visible rows.
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("OTDEL").SetAsString("    7").ok());
    ASSERT_TRUE(po.Post().ok());
    EXPECT_EQ(po.RecordCount(), 1);
    EXPECT_EQ(Key(po), "2/а");
}

// ---- calculated fields, lookups, display texts --------------------------------------------

// A whole-number column holding halves (another program wrote "2.5" into an N(5,0) column)
// shows and reads them rounded as every figure is, a half away from zero, where the even
// neighbour gave 2 for 2,5 and 0 for 0,5.
TEST_F(Dataset, HalvesInAWholeNumberColumnGoAwayFromZero) {
    const std::filesystem::path file = dir.path / "HALVES.DBF";
    test::MakeDbf(file, {{"N", 'N', 5, 1}}, {{2.5}, {-2.5}, {3.5}, {0.5}, {-0.4}, {7.0}});
    std::vector<uint8_t> bytes = test::ReadFileBytes(file);
    bytes[32 + 17] = 0; // the column's decimals: N(5,0), its texts "  2.5", " -2.5", ... kept
    test::WriteFileBytes(file, bytes);
    ttable t("t");
    OpenTable(t, "HALVES.DBF");
    const struct {
        int32_t whole;
        const char* shown;
    } rows[] = {{3, "3"}, {-3, "-3"}, {4, "4"}, {1, "1"}, {0, "0"}, {7, "7"}};
    t.First();
    for (const auto& r : rows) {
        ASSERT_FALSE(t.Eof());
        EXPECT_EQ(t.FieldByName("N").AsInteger(), r.whole) << r.shown;
        EXPECT_EQ(t.FieldByName("N").DisplayText(), r.shown);
        t.Next();
    }
}

TEST_F(Dataset, CalculatedAndLookupFieldsAndDisplayTexts) {
    ttable tu("tTU");
    OpenTable(tu, "ABTU.DBF", "TU");
    ttable o("tOtdeli");
    o.AddLookupField("TEHNUNAME", ftString, 30, "TU", &tu, "TU", "NAME");
    OpenTable(o, "ABO.DBF", "OTDEL");
    ttable po("tpo");
    po.AddLookupField("tehnuna", ftString, 30, "OTDEL", &o, "OTDEL", "TEHNUNAME");
    tfield& area = po.AddCalculatedField("AREAM2", ftFloat);
    tfield& label = po.AddCalculatedField("LABEL", ftString, 20);
    int calcs = 0;
    po.OnCalcFields = [&](tdataset& ds) {
        ++calcs;
        (void)ds.FieldByName("AREAM2").SetAsFloat(ds.FieldByName("XA").AsFloat() * 10000);
        // Reads a lookup field filled before the handler runs.
        (void)ds.FieldByName("LABEL").SetAsString(TrimSpaces(ds.FieldByName("OTDEL").AsString()) + ":" +
                                                  ds.FieldByName("tehnuna").AsString().substr(0, 3));
    };
    po.FieldByName("tehnuna").SetDisplayLabel(W1251("ГСУ"));
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");

    // The fields: columns first, then calculated and lookup fields as added.
    EXPECT_EQ(po.FieldCount(), 9);
    EXPECT_EQ(po.Field(0).FieldName(), "OTDEL");
    EXPECT_EQ(po.Field(6).FieldName(), "tehnuna");
    EXPECT_EQ(po.Field(6).DisplayLabel(), W1251("ГСУ"));
    EXPECT_EQ(po.Field(1).DisplayLabel(), "POD");
    EXPECT_EQ(po.Field(2).Alignment(), tfieldalign::Right);
    EXPECT_EQ(po.Field(1).DisplayWidth(), 8);

    EXPECT_EQ(Key(po), "2/а");
    EXPECT_EQ(Win1251ToUtf8(po.FieldByName("tehnuna").AsString()), "Горски участък Ела");
    EXPECT_EQ(area.AsFloat(), 10000);
    EXPECT_EQ(Win1251ToUtf8(label.AsString()), "2:Гор");
    const int before = calcs;
    (void)area.AsFloat();
    EXPECT_EQ(calcs, before); // kept until the next change

    // A key with no row in the lookup table gives none.
    ASSERT_TRUE(po.Locate("OTDEL", {std::string("    7")}));
    EXPECT_EQ(Win1251ToUtf8(po.FieldByName("tehnuna").AsString()), "Горски участък Бор");
    ASSERT_TRUE(tu.Locate("TU", {1.0}));
    ASSERT_TRUE(tu.Delete().ok());
    ASSERT_TRUE(po.Refresh().ok());
    EXPECT_TRUE(po.FieldByName("tehnuna").IsNull());

    // Default display texts: the user's separators; OnGetText changes what is shown.
    Engine().DecimalSeparator = ',';
    ASSERT_TRUE(po.Locate("OTDEL;POD", {std::string("   12"), W1251("       б")}));
    EXPECT_EQ(po.FieldByName("XA").DisplayText(), "3,5");
    EXPECT_EQ(po.FieldByName("XA").AsString(), "3.5");
    EXPECT_EQ(po.FieldByName("STATUS").DisplayText(), "0");
    EXPECT_EQ(po.FieldByName("TESTDATE").DisplayText(), "05.03.2024");
    po.FieldByName("VT").OnGetText = [](const tfield& f, std::string& text, bool display) {
        if (display) text = f.AsInteger() == 1 ? W1251("гора") : std::string();
    };
    EXPECT_EQ(Win1251ToUtf8(po.FieldByName("VT").DisplayText()), "гора");
    EXPECT_EQ(po.FieldByName("VT").Text(), "1");
    // Rows read without moving, as a grid does.
    EXPECT_EQ(Win1251ToUtf8(po.DisplayTextAt(0, po.FieldByName("VT"))), "");
    EXPECT_EQ(Win1251ToUtf8(po.DisplayTextAt(3, label)), "12:"); // its forest unit is gone
    EXPECT_EQ(po.RecNo(), 4);

    // Calculated fields are written only by the handler.
    EXPECT_EQ(area.SetAsFloat(1).code(), kDbfErrField);
}

TEST_F(Dataset, ALookupDataSetThatGoesAwayIsForgotten) {
    ttable o("tOtdeli");
    {
        ttable tu("tTU");
        OpenTable(tu, "ABTU.DBF", "TU");
        o.AddLookupField("TEHNUNAME", ftString, 30, "TU", &tu, "TU", "NAME");
        OpenTable(o, "ABO.DBF");
        EXPECT_FALSE(o.FieldByName("TEHNUNAME").IsNull());
    }
    EXPECT_EQ(o.FieldByName("TEHNUNAME").LookupDataSet, nullptr);
    EXPECT_TRUE(o.FieldByName("TEHNUNAME").IsNull());
}

// A code list that could not be opened (its file is missing) or lacks the columns named
// gives no name; reading the rows goes on.
TEST_F(Dataset, LookupFieldsOfAListThatIsMissingOrLacksTheColumnsReadAsNone) {
    ttable missing("tNVG");
    missing.SetDatabaseName(dir.Folder());
    missing.SetTableName("NVG.DBF");
    ASSERT_FALSE(missing.Open().ok());
    ttable tu("tTU");
    OpenTable(tu, "ABTU.DBF", "TU");
    ttable o("tOtdeli");
    o.AddLookupField("VGNAME", ftString, 30, "TU", &missing, "VG", "NAME");
    o.AddLookupField("OLDNAME", ftString, 30, "TU", &tu, "TU", "IME");
    OpenTable(o, "ABO.DBF");
    EXPECT_TRUE(o.FieldByName("VGNAME").IsNull());
    EXPECT_TRUE(o.FieldByName("OLDNAME").IsNull());
    EXPECT_EQ(o.DisplayTextAt(1, o.FieldByName("VGNAME")), "");
}

TEST_F(Dataset, OnSetTextConvertsEnteredTexts) {
    ttable po("tpo");
    tfield& xa = po.AddDataField("XA");
    xa.OnSetText = [](tfield& f, std::string_view text) -> Status {
        Result<DbfValue> v = f.ParseText(text);
        if (!v.ok()) return v.status();
        return f.SetAsFloat(std::get<double>(v.value()) / 10);
    };
    OpenTable(po, "ABPO.DBF");
    EXPECT_EQ(&po.FieldByName("XA"), &xa);
    EXPECT_EQ(xa.Index(), 0); // defined before opening: keeps its place
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(xa.SetText("25").ok());
    EXPECT_EQ(xa.AsFloat(), 2.5);
    EXPECT_EQ(xa.SetText("x").code(), kDbfErrValue);
    po.Cancel();
}

// ---- master and detail ---------------------------------------------------------------------

TEST_F(Dataset, DetailFollowsTheMasterWithAndWithoutAnIndex) {
    ttable o("tOtdeli");
    OpenTable(o, "ABO.DBF", "OTDEL");
    ttable ranged("tOTPOD");
    ASSERT_TRUE(ranged.SetIndexName("OTDEL").ok());
    ranged.SetMaster(&o, "OTDEL");
    OpenTable(ranged, "ABPO.DBF", "OTDEL");
    ttable scanned("tscan"); // record order: the values are compared
    scanned.SetMaster(&o, "OTDEL");
    OpenTable(scanned, "ABPO.DBF");

    for (ttable* d : {&ranged, &scanned}) {
        SCOPED_TRACE(d->Name());
        o.First();
        EXPECT_EQ(Key(o), "2");
        EXPECT_EQ(d->RecordCount(), 2);
        EXPECT_EQ(Walk(*d), (Keys{"2/а", "2/б"}));
        o.Last();
        EXPECT_EQ(Walk(*d), (Keys{"12/б", "12/а"})); // ties keep record order
        EXPECT_EQ(d->RecordCount(), 2);
        o.Prior();
        EXPECT_EQ(Walk(*d), (Keys{"7/в"}));
    }

    // A new detail row belongs to the master's row.
    o.First();
    ASSERT_TRUE(ranged.Append().ok());
    ASSERT_TRUE(ranged.FieldByName("POD").SetAsString(W1251("       в")).ok());
    ASSERT_TRUE(ranged.Post().ok());
    EXPECT_EQ(Key(ranged), "2/в");
    EXPECT_EQ(scanned.RecordCount(), 3);

    // Without a master row the detail is empty; re-linked, it follows the new master.
    ASSERT_TRUE(o.SetFilter("OTDEL='0'").ok());
    o.SetFiltered(true);
    EXPECT_TRUE(ranged.IsEmpty());
    EXPECT_TRUE(ranged.Eof());
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    po.Last();
    ranged.SetMaster(&po, "OTDEL");
    EXPECT_EQ(Walk(ranged), (Keys{"12/б", "12/а"}));
    ranged.SetMaster(nullptr, "");
    EXPECT_EQ(ranged.RecordCount(), 6);
}

// A detail row being edited when the master moves is posted first (an unchanged one is
// dropped), as before any move; the detail then shows the rows of the new master.
TEST_F(Dataset, ADetailRowInEditIsPostedWhenTheMasterMoves) {
    ttable o("tOtdeli");
    OpenTable(o, "ABO.DBF", "OTDEL");
    ttable d("tOTPOD");
    ASSERT_TRUE(d.SetIndexName("OTDEL").ok());
    d.SetMaster(&o, "OTDEL");
    OpenTable(d, "ABPO.DBF", "OTDEL");
    o.First();
    ASSERT_EQ(Key(d), "2/а");
    ASSERT_TRUE(d.Edit().ok());
    ASSERT_TRUE(d.FieldByName("XA").SetValue(77.0).ok());
    o.Last();
    EXPECT_EQ(Win1251ToUtf8(d.DisplayTextAt(0, d.FieldByName("POD"))), "       б");
    EXPECT_EQ(d.State(), tdatasetstate::Browse);
    EXPECT_EQ(Walk(d), (Keys{"12/б", "12/а"}));
    ASSERT_TRUE(d.Append().ok());
    o.First();
    EXPECT_EQ(d.RecordCount(), 2); // the detail follows when it is read, as a grid reads it
    EXPECT_EQ(d.State(), tdatasetstate::Browse);
    EXPECT_EQ(Walk(d), (Keys{"2/а", "2/б"}));
    d.First();
    EXPECT_DOUBLE_EQ(d.FieldByName("XA").AsFloat(), 77);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Dataset, MasterKeyOfSeveralFieldsAndReopening) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    ttable same("tsame");
    same.SetMaster(&po, "OTDEL;POD");
    OpenTable(same, "ABPO.DBF", "OTDEL+POD");
    po.Last();
    EXPECT_EQ(Walk(same), (Keys{"12/б"}));
    // The master closed and opened again: the detail follows its new first row.
    po.Close();
    EXPECT_TRUE(same.IsEmpty());
    ASSERT_TRUE(po.Open().ok());
    EXPECT_EQ(Walk(same), (Keys{"2/а"}));
}

// ---- notification --------------------------------------------------------------------------

struct Recorder : tdatasetobserver {
    std::vector<tdatasetevent> events;
    void DataSetEvent(tdataset&, tdatasetevent e, const tfield*) override { events.push_back(e); }
    int Count(tdatasetevent e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

TEST_F(Dataset, ObserversHearMovesAndChangesUnlessControlsAreDisabled) {
    ttable o("tOtdeli");
    OpenTable(o, "ABO.DBF", "OTDEL");
    ttable d("tOTPOD");
    d.SetMaster(&o, "OTDEL");
    OpenTable(d, "ABPO.DBF", "OTDEL");
    Recorder master, detail;
    o.AddObserver(&master);
    d.AddObserver(&detail);

    o.Next();
    EXPECT_EQ(master.Count(tdatasetevent::Scrolled), 1);
    EXPECT_EQ(detail.Count(tdatasetevent::DataSetChanged), 1);
    ASSERT_TRUE(o.Edit().ok());
    ASSERT_TRUE(o.FieldByName("XA").SetAsFloat(1).ok());
    ASSERT_TRUE(o.Post().ok());
    EXPECT_EQ(master.Count(tdatasetevent::StateChanged), 2);
    EXPECT_EQ(master.Count(tdatasetevent::RecordChanged), 1);

    master.events.clear();
    detail.events.clear();
    o.DisableControls();
    o.DisableControls();
    EXPECT_TRUE(o.ControlsDisabled());
    int rows = 0;
    for (o.First(); !o.Eof(); o.Next())
        rows += d.RecordCount(); // the detail still follows
    EXPECT_EQ(rows, 5);
    o.EnableControls();
    EXPECT_TRUE(master.events.empty());
    EXPECT_TRUE(detail.events.empty());
    o.EnableControls();
    EXPECT_EQ(master.events, std::vector<tdatasetevent>{tdatasetevent::DataSetChanged});
    EXPECT_EQ(detail.Count(tdatasetevent::DataSetChanged), 1);

    // A dataset going away tells its observers.
    {
        ttable gone("tgone");
        OpenTable(gone, "ABTU.DBF");
        gone.AddObserver(&master);
        master.events.clear();
    }
    EXPECT_EQ(master.events.back(), tdatasetevent::Destroying);
    o.RemoveObserver(&master);
    d.RemoveObserver(&detail);
}

} // namespace

TEST_F(Dataset, PostOfARowThatAnotherHandleMovedOutOfViewKeepsTheOtherRows) {
    // Rows with STATUS 2 (record order): 12/а, 2/б. The first one is edited here while
    // another handle gives it another STATUS, so it leaves the filter before the post.
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    ASSERT_TRUE(po.SetFilter("STATUS=2").ok());
    po.SetFiltered(true);
    ASSERT_EQ(Walk(po), (Keys{"2/б", "12/а"}));
    po.Last();
    ASSERT_EQ(Key(po), "12/а");
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("VT").SetAsInteger(7).ok());
    DbfTable raw;
    ASSERT_TRUE(raw.Open(dir.path / "ABPO.DBF").ok());
    ASSERT_TRUE(raw.GoTo(2));
    ASSERT_TRUE(raw.Edit().ok());
    ASSERT_TRUE(raw.SetValue(3, 1.0).ok());
    ASSERT_TRUE(raw.Post().ok());
    // A grid repaints: the rows are worked out again, and the row left in view shows its
    // own values, not those being edited.
    EXPECT_EQ(po.RecordCount(), 1);
    EXPECT_EQ(po.DisplayTextAt(0, po.FieldByName("VT")), "9");
    // The post would put the old STATUS back over the other handle's change: it is refused,
    // and after the cancel the other rows stay as they were.
    EXPECT_EQ(po.Post().code(), kDbfErrState);
    po.Cancel();
    EXPECT_EQ(Walk(po), (Keys{"2/б"}));
}

TEST_F(Dataset, APostDoesNotWriteOverWhatAnotherHandlePostedMeanwhile) {
    // Two windows on one table edit the same row; the second post would put back the value
    // the first one changed.
    ttable a("a"), b("b");
    OpenTable(a, "ABPO.DBF");
    OpenTable(b, "abpo.dbf");
    ASSERT_TRUE(a.Edit().ok());
    ASSERT_TRUE(a.FieldByName("VT").SetAsInteger(7).ok());
    ASSERT_TRUE(b.Edit().ok());
    ASSERT_TRUE(b.FieldByName("XA").SetAsFloat(4).ok());
    ASSERT_TRUE(a.Post().ok());
    EXPECT_EQ(b.Post().code(), kDbfErrState);
    EXPECT_EQ(b.State(), tdatasetstate::Edit);
    b.Cancel();
    EXPECT_EQ(b.FieldByName("VT").AsInteger(), 7);
    // Started again from the row as it is now, the edit goes in and keeps the other change.
    ASSERT_TRUE(b.Edit().ok());
    ASSERT_TRUE(b.FieldByName("XA").SetAsFloat(4).ok());
    ASSERT_TRUE(b.Post().ok());
    ASSERT_TRUE(a.Refresh().ok());
    EXPECT_EQ(a.FieldByName("VT").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(a.FieldByName("XA").AsFloat(), 4);
}

TEST_F(Dataset, FieldsFollowTheirColumnsWhenAnotherProgramRebuildsTheTable) {
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    ASSERT_TRUE(po.Locate("OTDEL;POD", {std::string("    7"), W1251("       в")}));
    // Another program puts a new column first, moves VT before XA and its file into place;
    // POD is gone.
    const DbfValue none;
    qm::test::MakeDbf(dir.path / "NEW.DBF",
                      {{"NOTE", 'C', 10, 0},
                       {"OTDEL", 'C', 5, 0},
                       {"VT", 'N', 3, 0},
                       {"XA", 'N', 7, 1},
                       {"STATUS", 'N', 2, 0},
                       {"TESTDATE", 'D', 8, 0}},
                      {{std::string("x"), std::string("    7"), 3.0, 0.5, none, none}});
    std::filesystem::rename(dir.path / "NEW.DBF", dir.path / "ABPO.DBF");
    ASSERT_TRUE(po.Refresh().ok());
    ASSERT_EQ(po.RecordCount(), 1);
    EXPECT_EQ(po.FieldByName("XA").AsFloat(), 0.5);
    EXPECT_TRUE(po.FieldByName("POD").IsNull());
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("VT").SetAsInteger(4).ok());
    EXPECT_FALSE(po.FieldByName("POD").SetAsString("a").ok()); // no such column now
    ASSERT_TRUE(po.Post().ok());
    DbfTable check;
    ASSERT_TRUE(check.Open(dir.path / "ABPO.DBF").ok());
    ASSERT_TRUE(check.GoTo(0));
    EXPECT_EQ(check.GetString(0), "x");
    EXPECT_EQ(check.GetString(1), "    7");
    EXPECT_EQ(check.GetNumber(2).value, 4.0);
    EXPECT_EQ(check.GetNumber(3).value, 0.5);
    EXPECT_EQ(check.GetNumber(4).state, DbfRead::Null);
}

// Another program deletes 12/а, the row the dataset shows, and packs the table. Whatever
// reads the file anew first (the edit itself, the look before the map draws, another
// handle), the dataset then has no current row: never the first row nor the one that took
// the record number. Every Edit and Delete is refused in the words of the form that shows
// it, and nothing is written, until the cursor is moved. Under a key the row is known to be
// gone; without one a row packed out cannot be told from one changed past recognition, and
// the refusal says no more than that.
TEST_F(Dataset, ARowAnotherProgramDeletedLeavesNoRowAndRefusesEveryWrite) {
    enum Reader { TheEdit, LookAtDisk, OtherHandle };
    struct Case {
        const char* what;
        Reader reader;
        const char* index;
    };
    const Case cases[] = {{"read by the edit, in key order", TheEdit, "OTDEL+POD"},
                          {"read by the edit, in record order", TheEdit, ""},
                          {"read before drawing", LookAtDisk, "OTDEL+POD"},
                          {"read by another handle", OtherHandle, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir.path / "ABPO.DBF";
        std::filesystem::remove(file);
        qm::test::MakeSubCompartments(dir.path);
        ttable po("tpo");
        OpenTable(po, "ABPO.DBF", c.index);
        po.LostRowText = [](bool went) { return (went ? RowGoneText : RowNotFoundText)("Подотдел 12/а"); };
        const std::string said = std::string(c.index).empty()
                                     ? "Подотдел 12/а е променен, преместен или изтрит от друга програма и не може "
                                       "да се намери със сигурност; нищо не е записано."
                                     : "Подотдел 12/а е изтрит от друга програма; нищо не е записано.";
        ASSERT_TRUE(po.Locate("OTDEL;POD", {std::string("   12"), W1251("       а")}));
        qm::test::PackByAnotherProgram(file, {2});
        if (c.reader == LookAtDisk) DbfLookAtDisk(file);
        if (c.reader == OtherHandle) {
            DbfTable other;
            ASSERT_TRUE(other.Open(file, DbfOpenMode::ReadOnly).ok());
        }
        const std::vector<uint8_t> packed = qm::test::ReadFileBytes(file);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Status st = po.Edit();
            EXPECT_EQ(Win1251ToUtf8(st.message()), said);
            EXPECT_EQ(po.State(), tdatasetstate::Browse);
            EXPECT_FALSE(po.HasRecord()) << "no other row stands in its place";
            EXPECT_TRUE(po.FieldByName("POD").IsNull());
            EXPECT_FALSE(po.Delete().ok());
        }
        EXPECT_TRUE(po.RowLost());
        EXPECT_EQ(qm::test::ReadFileBytes(file), packed) << "nothing written";
        po.First();
        EXPECT_FALSE(po.RowLost());
        ASSERT_TRUE(po.HasRecord());
        ASSERT_TRUE(po.Edit().ok());
        po.Cancel();
    }
}

// A post refused because another program wrote the row while it was being edited says what
// to do and shows the row as that program left it with what was typed over it; the next
// post keeps both changes. When the row went meanwhile, the edit is given up, and no row
// stands in its place.
TEST_F(Dataset, APostRefusedOverAnotherProgramsChangeGoesInTheSecondTime) {
    const std::filesystem::path file = dir.path / "ABPO.DBF";
    ttable po("tpo");
    OpenTable(po, "ABPO.DBF", "OTDEL+POD");
    ASSERT_TRUE(po.Locate("OTDEL;POD", {std::string("   12"), W1251("       а")}));
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("VT").SetAsInteger(7).ok());
    // Another program gives every row XA 4.5 and renames its copy into place.
    std::filesystem::copy_file(file, dir.path / "COPY.DBF", std::filesystem::copy_options::overwrite_existing);
    qm::test::SetColumnInEveryRow(dir.path / "COPY.DBF", "XA", 4.5);
    std::filesystem::rename(dir.path / "COPY.DBF", file);
    const Status refused = po.Post();
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(Win1251ToUtf8(refused.message()).find("запишете отново"), std::string::npos)
        << Win1251ToUtf8(refused.message());
    EXPECT_EQ(po.State(), tdatasetstate::Edit);
    EXPECT_DOUBLE_EQ(po.FieldByName("XA").AsFloat(), 4.5);
    EXPECT_EQ(po.FieldByName("VT").AsInteger(), 7);
    ASSERT_TRUE(po.Post().ok());
    DbfTable check;
    ASSERT_TRUE(check.Open(file).ok());
    ASSERT_TRUE(check.GoTo(2));
    EXPECT_EQ(check.GetString(1), W1251("       а"));
    EXPECT_EQ(check.GetNumber(2).value, 4.5);
    EXPECT_EQ(check.GetNumber(4).value, 7.0);
    check.Close();

    // The row goes while it is edited.
    ASSERT_TRUE(po.Edit().ok());
    ASSERT_TRUE(po.FieldByName("VT").SetAsInteger(8).ok());
    qm::test::PackByAnotherProgram(file, {2});
    const std::vector<uint8_t> packed = qm::test::ReadFileBytes(file);
    EXPECT_NE(Win1251ToUtf8(po.Post().message()).find("друга програма"), std::string::npos);
    EXPECT_EQ(po.State(), tdatasetstate::Browse);
    EXPECT_FALSE(po.HasRecord());
    EXPECT_TRUE(po.RowLost());
    EXPECT_EQ(qm::test::ReadFileBytes(file), packed);
}

TEST_F(Dataset, ADetailWhoseMasterGoesAwayShowsEveryRow) {
    ttable ranged("tOTPOD");
    ASSERT_TRUE(ranged.SetIndexName("OTDEL").ok());
    ttable scanned("tscan");
    {
        ttable o("tOtdeli");
        OpenTable(o, "ABO.DBF", "OTDEL");
        ranged.SetMaster(&o, "OTDEL");
        OpenTable(ranged, "ABPO.DBF", "OTDEL");
        scanned.SetMaster(&o, "OTDEL");
        OpenTable(scanned, "ABPO.DBF");
        ASSERT_EQ(ranged.RecordCount(), 2);
        ASSERT_EQ(scanned.RecordCount(), 2);
    }
    EXPECT_EQ(ranged.Master(), nullptr);
    EXPECT_EQ(ranged.RecordCount(), 5);
    EXPECT_EQ(scanned.RecordCount(), 5);
}
