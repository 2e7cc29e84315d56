// Helpers of the table tests: file bytes as vectors, and a fixed clock so that table
// headers are byte-exact.
#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qm::test {

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A table file written directly, with rows, as another program or an older version left it.
inline void WriteDbfTable(const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs,
                          const std::vector<std::vector<DbfValue>>& rows, uint8_t driver = kDbfBulgarianDriver) {
    ASSERT_TRUE(DbfCreateTable(path, defs, driver).ok());
    DbfTable t;
    ASSERT_TRUE(t.Open(path).ok());
    for (const auto& row : rows) {
        ASSERT_TRUE(t.Append().ok());
        for (size_t i = 0; i < row.size(); ++i)
            ASSERT_TRUE(t.SetValue(static_cast<int>(i), row[i]).ok());
        ASSERT_TRUE(t.Post().ok());
    }
}

// Sets a fixed date for table headers while alive.
struct FixedClock {
    explicit FixedClock(DbfDate d = {2024, 3, 5}) {
        SetDbfClock([d] { return d; });
    }
    ~FixedClock() { SetDbfClock(nullptr); }
};

} // namespace qm::test
