// The fixture of the project-table tests: a fresh folder that is both the program folder
// and the project folder, the open-table cache, a fixed date, and every failure message
// caught instead of shown.
#pragma once

#include "db/codes/lookups.h"
#include "db/tables/dbfcache.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace qm::test {

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().ProgramFolder = dir.Folder();
        Engine().DataFolder = dir.Folder();
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2024} / 3 / 5}; };
        MakeDbfCache();
        SetDbReportHook(CollectDbReports(reports));
    }
    void TearDown() override {
        FreeLookupTables();
        FreeDbfCache();
        SetDbReportHook(nullptr);
    }

    // The map file of the project; its tables lie beside it.
    std::string MapPath() const { return dir.Folder() + "les.A"; }

    // A table of the folder written directly (MakeDbf).
    void WriteTable(const std::string& name, const std::vector<DbfFieldDef>& defs,
                    const std::vector<std::vector<DbfValue>>& rows) {
        MakeDbf(dir.path / name, defs, rows);
    }

    // Every live row of a table file, each column as its text.
    std::vector<std::vector<std::string>> Rows(const std::string& name) {
        DbfTable t;
        std::vector<std::vector<std::string>> rows;
        if (!t.Open(dir.path / name, DbfOpenMode::ReadOnly).ok()) return rows;
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < t.FieldCount(); ++i)
                row.push_back(Win1251ToUtf8(t.GetString(i)));
            rows.push_back(row);
        }
        return rows;
    }

    EngineReset reset;
    TempDir dir;
    FixedClock clock;
    std::vector<std::string> reports; // UTF-8
};

} // namespace qm::test
