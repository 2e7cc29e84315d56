// The dBASE tables of the benchmarks' generated projects: written in one append, so that
// making a project of a hundred thousand rows takes a moment. A failure ends the benchmark
// with the table and the step named; a benchmark has no one to report to.
#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbfrecord.h"
#include "platform/dbase/dbftable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace qm::bench {

[[noreturn]] inline void DbfFail(const std::filesystem::path& path, const char* step) {
    std::fprintf(stderr, "%s: %s\n", path.string().c_str(), step);
    std::abort();
}

// Creates the table (Bulgarian driver) with the rows, each value converted strictly.
inline void WriteDbf(const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs,
                     const std::vector<std::vector<DbfValue>>& rows) {
    if (!DbfCreateTable(path, defs, kDbfBulgarianDriver).ok()) DbfFail(path, "create");
    Result<std::shared_ptr<DbfFile>> file = DbfFile::Open(path);
    if (!file.ok()) DbfFail(path, "open");
    const DbfLayout& layout = file.value()->Layout();
    std::vector<uint8_t> records(rows.size() * layout.recordLength);
    for (size_t r = 0; r < rows.size(); ++r) {
        uint8_t* rec = records.data() + r * layout.recordLength;
        BlankDbfRecord(layout, rec);
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!EncodeDbfValue(rows[r][c], layout.fields[c], rec, DbfConvert::Strict, "bench").ok())
                DbfFail(path, "value");
    }
    if (!file.value()->AppendMany(records.data(), static_cast<uint32_t>(rows.size())).ok()) DbfFail(path, "append");
}

// Creates the table (Bulgarian driver) and posts the rows one at a time through a table
// object, so each value is converted as an edit converts it; for the smaller tables whose
// files should be what the program itself writes.
inline void PostDbf(const std::filesystem::path& path, const std::vector<DbfFieldDef>& defs,
                    const std::vector<std::vector<DbfValue>>& rows) {
    if (!DbfCreateTable(path, defs, kDbfBulgarianDriver).ok()) DbfFail(path, "create");
    DbfTable t;
    if (!t.Open(path).ok()) DbfFail(path, "open");
    for (const auto& row : rows) {
        if (!t.Append().ok()) DbfFail(path, "append");
        for (size_t i = 0; i < row.size(); ++i)
            if (!t.SetValue(int(i), row[i]).ok()) DbfFail(path, "value");
        if (!t.Post().ok()) DbfFail(path, "post");
    }
}

} // namespace qm::bench
