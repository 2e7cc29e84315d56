// Small inventory tables for the dataset tests, built in the test's own folder: the
// compartments (AB + "o.dbf"), the sub-compartments ("po.dbf") and the forest units
// ("tu.dbf") of a project with the organisation code AB.
#pragma once

#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

using Row = std::vector<DbfValue>;

// Compartments: OTDEL C(5), TU N(3), XA N(7,1).
inline void MakeCompartments(const std::filesystem::path& folder) {
    MakeDbf(folder / "ABO.DBF", {{"OTDEL", 'C', 5, 0}, {"TU", 'N', 3, 0}, {"XA", 'N', 7, 1}},
            {{std::string("   12"), 1.0, 40.5}, {std::string("    2"), 2.0, 12.0}, {std::string("    7"), 1.0, 8.25}});
}

// Sub-compartments: OTDEL C(5), POD C(8), XA N(7,1), STATUS N(2), VT N(3), TESTDATE D. Record
// order is not key order, one row has a blank STATUS.
inline void MakeSubCompartments(const std::filesystem::path& folder) {
    const DbfValue none;
    MakeDbf(folder / "ABPO.DBF",
            {{"OTDEL", 'C', 5, 0},
             {"POD", 'C', 8, 0},
             {"XA", 'N', 7, 1},
             {"STATUS", 'N', 2, 0},
             {"VT", 'N', 3, 0},
             {"TESTDATE", 'D', 8, 0}},
            {{std::string("   12"), W1251("       б"), 3.5, 0.0, 1.0, DbfDate{2024, 3, 5}},
             {std::string("    2"), W1251("       а"), 1.0, 1.0, 2.0, none},
             {std::string("   12"), W1251("       а"), 10.0, 2.0, 1.0, none},
             {std::string("    7"), W1251("       в"), 0.5, none, 3.0, none},
             {std::string("    2"), W1251("       б"), 2.2, 2.0, 9.0, DbfDate{2023, 12, 31}}});
}

// Forest units: TU N(3), NAME C(30).
inline void MakeForestUnits(const std::filesystem::path& folder) {
    MakeDbf(folder / "ABTU.DBF", {{"TU", 'N', 3, 0}, {"NAME", 'C', 30, 0}},
            {{1.0, W1251("Горски участък Бор")}, {2.0, W1251("Горски участък Ела")}, {9.0, W1251("Резерват")}});
}

// A test with the three tables in its own folder, a fixed clock, and the failures the
// database layer shows (UTF-8) collected in reports.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDbReportHook(CollectDbReports(reports));
        MakeCompartments(dir.path);
        MakeSubCompartments(dir.path);
        MakeForestUnits(dir.path);
    }
    void TearDown() override { SetDbReportHook(nullptr); }

    // Opens a table of the test folder on an index (none: record order).
    void OpenTable(ttable& t, const std::string& name, const std::string& index = {}) {
        t.SetDatabaseName(dir.Folder());
        t.SetTableName(name);
        ASSERT_TRUE(t.SetIndexName(index).ok());
        Status st = t.Open();
        ASSERT_TRUE(st.ok()) << name << ": " << Win1251ToUtf8(st.message());
    }

    EngineReset engine;
    FixedClock clock;
    TempDir dir;
    std::vector<std::string> reports;
};

} // namespace qm::test
