// A sub-compartment's row that another program removed is told from one that was never
// there: the map's area is not written into a bare row made again for it, while a contour
// that never had a row still gets one. The rows this process itself deleted, made again or
// put back with a command's kept tables are never taken for another program's doing. The
// other program writes the table's bytes itself (PackByAnotherProgram); python's dbfread
// reads the rows afterwards.
#include "db/forest/invtables.h"
#include "db/projects/projectswap.h"
#include "db/projects/tablesbefore.h"

#include "tests/db/codes/projectfixture.h"
#include "tests/support/peers.h"

#include "core/textutil.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

using test::PackByAnotherProgram;

struct tshape;

class RemovedRows : public test::ProjectFixture, public ::testing::WithParamInterface<tshape> {
protected:
    void SetUp() override {
        test::ProjectFixture::SetUp();
        if (!test::HavePythonModule("dbfread")) {
            if (test::UnderCi()) FAIL() << "python3 with dbfread is not installed (scripts/setup installs it)";
            GTEST_SKIP() << "python3 with dbfread is not installed";
        }
        po.Init("AB", MapPath());
        for (const char* pod : {"1", "2", "3"})
            ASSERT_TRUE(po.SetArea("7", pod, 1000).ok());
    }

public:
    // What the shapes below work on.
    std::string Folder() const { return dir.Folder(); }
    std::filesystem::path File() const { return dir.path / "ABpo.DBF"; }
    // Every live row as "OTDEL/POD:AREA", by dbfread.
    std::string RowsNow() const {
        return test::RunCapture("/usr/bin/python3 -c \"import sys; from dbfread import DBF; "
                                "print(' '.join('%s/%s:%d' % (r['OTDEL'].strip(), r['POD'].strip(), r['AREA'] or 0) "
                                "for r in DBF(sys.argv[1], encoding='cp1251')))\" '" +
                                File().string() + "'");
    }
    // Deletes the row of 7/pod through this process's own copy of the table.
    void DeleteHere(const char* pod) {
        ASSERT_TRUE(po.CheckOpen());
        DbfTable& t = po.Table();
        for (t.First(); !t.Eof(); t.Next())
            if (TrimSpaces(t.GetString(t.FieldIndex("POD"))) == pod) {
                ASSERT_TRUE(t.Delete().ok());
                return;
            }
        FAIL() << "no row 7/" << pod;
    }

    tpodbfile po;
};

struct tshape {
    const char* what;
    std::function<void(RemovedRows&)> steps; // what happens to 7/2 (or 7/9) before the map writes
    const char* pod;                         // the contour's sub-compartment
    bool removed;                            // another program removed its row
};

void PrintTo(const tshape& shape, std::ostream* os) {
    *os << shape.what;
}

// Then the map writes 50000 m² for the contour: into a row made for it unless another
// program removed that row, when nothing is written and the refusal names it.
TEST_P(RemovedRows, ARowAnotherProgramRemovedIsNotMadeAgain) {
    const tshape& shape = GetParam();
    shape.steps(*this);
    const std::string before = RowsNow();
    EXPECT_EQ(po.PodRemovedByOther("7", shape.pod, true), shape.removed);
    const Status st = po.SetArea("7", shape.pod, 50000);
    if (shape.removed) {
        EXPECT_EQ(Win1251ToUtf8(st.message()),
                  "Подотдел 7/" + std::string(shape.pod) + " е изтрит от друга програма; площта му не е записана.");
        EXPECT_EQ(RowsNow(), before) << "nothing written";
    } else {
        EXPECT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
        EXPECT_NE(RowsNow().find("7/" + std::string(shape.pod) + ":50000"), std::string::npos) << RowsNow();
    }
}

const tshape kShapes[] = {
    {"PackedOutByAnotherProgram", [](RemovedRows& t) { PackByAnotherProgram(t.File(), {1}); }, "2", true},
    {"NeverThere", [](RemovedRows&) {}, "9", false},
    {"DeletedByThisProcess", [](RemovedRows& t) { t.DeleteHere("2"); }, "2", false},
    {"PackedOutWhileOurCopyWasClosed",
     [](RemovedRows& t) {
         t.po.Close();
         PackByAnotherProgram(t.File(), {1});
     },
     "2", true},
    {"PackedOutThenOurCopyClosedAndOpenedAgain",
     [](RemovedRows& t) {
         PackByAnotherProgram(t.File(), {1});
         ASSERT_TRUE(t.po.CheckOpenFresh());
         t.po.Close();
     },
     "2", true},
    {"PackedOutThenMadeAgainAndDeletedByThisProcess",
     [](RemovedRows& t) {
         PackByAnotherProgram(t.File(), {1});
         ASSERT_TRUE(t.po.CheckOpenFresh());
         tpodrec rec;
         (void)t.po.FindPod("7", "2", true, rec); // cleared for the key
         ASSERT_TRUE(t.po.StorePod("7", "2", true, rec).ok());
         t.DeleteHere("2");
     },
     "2", false},
    {"MadeHereAndTakenAwayWithACommandsKeptTables",
     [](RemovedRows& t) {
         ttablesbefore kept;
         ASSERT_TRUE(kept.Begin(t.Folder(), "test", {"ABpo.DBF"}).ok());
         ASSERT_TRUE(t.po.SetArea("7", "9", 1000).ok());
         ASSERT_TRUE(kept.PutBack().ok());
     },
     "9", false},
    {"MadeHereAndTakenAwayWhenAnImportIsUndone",
     [](RemovedRows& t) {
         tprojectswap swap;
         ASSERT_TRUE(swap.Begin(t.Folder(), "test.zem", {"ABpo.DBF"}).ok());
         ASSERT_TRUE(t.po.SetArea("7", "9", 1000).ok());
         ASSERT_TRUE(swap.Undo().ok());
     },
     "9", false},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RemovedRows, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<tshape>& shape) { return shape.param.what; });

} // namespace
} // namespace qm
