// Helpers of the table tests: table files built from columns and rows, file bytes as
// vectors, and a fixed clock so that table headers are byte-exact.
#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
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

// A table file written directly, as another program or an older version left it: the
// columns, then the rows (one value per column in column order; a short or empty row
// leaves the other columns blank; texts are Windows-1251 bytes).
inline void MakeDbf(const std::filesystem::path& path, const std::vector<DbfFieldDef>& fields,
                    const std::vector<std::vector<DbfValue>>& rows, uint8_t driver = kDbfBulgarianDriver) {
    ASSERT_TRUE(DbfCreateTable(path, fields, driver).ok()) << path;
    DbfTable t;
    ASSERT_TRUE(t.Open(path).ok()) << path;
    for (const auto& row : rows) {
        ASSERT_TRUE(t.Append().ok()) << path;
        for (size_t i = 0; i < row.size(); ++i) {
            const Status st = t.SetValue(static_cast<int>(i), row[i]);
            ASSERT_TRUE(st.ok()) << path << " column " << i << ": " << Win1251ToUtf8(st.message());
        }
        ASSERT_TRUE(t.Post().ok()) << path;
    }
}

// One column of every row of a table file set to value, through a handle of its own, as
// another program would write it.
inline void SetColumnInEveryRow(const std::filesystem::path& path, const char* column, const DbfValue& value) {
    DbfTable t;
    ASSERT_TRUE(t.Open(path).ok()) << path;
    const int field = t.FieldIndex(column);
    ASSERT_GE(field, 0) << column;
    for (t.First(); !t.Eof(); t.Next()) {
        ASSERT_TRUE(t.Edit().ok());
        ASSERT_TRUE(t.SetValue(field, value).ok());
        ASSERT_TRUE(t.Post().ok());
    }
}

// A row another program adds to a table file: it writes a copy with the row beside the file
// and renames the copy into place (texts are Windows-1251 bytes).
inline void AppendByAnotherProgram(const std::filesystem::path& path,
                                   const std::vector<std::pair<const char*, DbfValue>>& row) {
    const std::filesystem::path fresh = path.parent_path() / "ANOTHER.DBF";
    std::filesystem::copy_file(path, fresh, std::filesystem::copy_options::overwrite_existing);
    {
        DbfTable t;
        ASSERT_TRUE(t.Open(fresh).ok()) << fresh;
        ASSERT_TRUE(t.Append().ok()) << fresh;
        for (const auto& [column, value] : row)
            ASSERT_TRUE(t.SetValue(t.FieldIndex(column), value).ok()) << column;
        ASSERT_TRUE(t.Post().ok()) << fresh;
    }
    std::filesystem::rename(fresh, path);
}

// Another program deletes the records with the given numbers (0-based) and packs the
// table: it writes the rows left, deleted ones dropped too, to a copy beside the file and
// renames the copy into place. The rows after a dropped one take lower numbers.
inline void PackByAnotherProgram(const std::filesystem::path& path, const std::set<uint32_t>& drop) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 32u) << path;
    const size_t headerLength = bytes[8] | (bytes[9] << 8);
    const size_t recordLength = bytes[10] | (bytes[11] << 8);
    const uint32_t count = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    std::vector<uint8_t> packed(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerLength));
    uint32_t kept = 0;
    for (uint32_t r = 0; r < count; ++r) {
        const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(headerLength + r * recordLength);
        if (drop.contains(r) || *at == '*') continue;
        packed.insert(packed.end(), at, at + static_cast<std::ptrdiff_t>(recordLength));
        ++kept;
    }
    packed.push_back(0x1A);
    for (int i = 0; i < 4; ++i)
        packed[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(kept >> (8 * i));
    const std::filesystem::path fresh = path.parent_path() / "PACKED.DBF";
    WriteFileBytes(fresh, packed);
    std::filesystem::rename(fresh, path);
}

// Sets a fixed date for table headers while alive.
struct FixedClock {
    explicit FixedClock(DbfDate d = {2024, 3, 5}) {
        SetDbfClock([d] { return d; });
    }
    ~FixedClock() { SetDbfClock(nullptr); }
};

} // namespace qm::test
