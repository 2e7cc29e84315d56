// The fixture of the cadastre table tests: a fresh folder, the open-table cache, a fixed
// date, and the messages the tables show collected instead of shown.
#pragma once

#include "db/tables/dbfcache.h"
#include "db/tables/dbfile.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "tests/support/dataset_fixtures.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

class CadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace std::chrono;
        Engine().Today = [] { return year_month_day{year{2024}, month{3}, day{5}}; };
        MakeDbfCache();
        SetDbReportHook(CollectDbReports(reports));
    }
    void TearDown() override {
        FreeDbfCache();
        SetDbReportHook(nullptr);
    }

    std::string Folder() const { return dir.Folder(); }

    // A table file written directly, with rows given column by column.
    void WriteTable(const std::string& name, const std::vector<DbfFieldDef>& defs,
                    const std::vector<std::vector<DbfValue>>& rows) {
        MakeDbf(dir.path / name, defs, rows);
    }
    // A table written directly with one row, its columns set by name; then the digits of
    // `damaged` in the file get an "x" in the middle, so that number no longer reads.
    void WriteDamagedRow(const std::string& name, std::span<const tdefrec> fields,
                         const std::vector<std::pair<const char*, DbfValue>>& values, const std::string& damaged) {
        WriteTable(name, Defs(fields), {});
        {
            DbfTable t;
            ASSERT_TRUE(t.Open(dir.path / name).ok());
            ASSERT_TRUE(t.Append().ok());
            for (const auto& [column, value] : values)
                ASSERT_TRUE(t.SetValue(t.FieldIndex(column), value).ok()) << column;
            ASSERT_TRUE(t.Post().ok());
        }
        auto bytes = ReadFileBytes(dir.path / name);
        auto at = std::search(bytes.begin(), bytes.end(), damaged.begin(), damaged.end());
        ASSERT_NE(at, bytes.end()) << damaged;
        at[static_cast<std::ptrdiff_t>(damaged.size() / 2)] = 'x';
        WriteFileBytes(dir.path / name, bytes);
    }
    // The definitions of a field list, as the engine writes them.
    static std::vector<DbfFieldDef> Defs(std::span<const tdefrec> fields) {
        std::vector<DbfFieldDef> defs;
        for (const tdefrec& f : fields)
            defs.push_back(DbfFieldOf(f));
        return defs;
    }

    EngineReset engineReset;
    TempDir dir;
    FixedClock clock;
    std::vector<std::string> reports;
};

// The number of a column of a table, read by name.
inline double NumberOf(const DbfTable& t, const char* column) {
    return t.GetNumber(t.FieldIndex(column)).value;
}
inline std::string TextOf(const DbfTable& t, const char* column) {
    return std::string(t.Text(t.FieldIndex(column)));
}

} // namespace qm::test
