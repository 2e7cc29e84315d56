// Helpers of the table tests: file bytes as vectors, and a fixed clock so that table
// headers are byte-exact.
#pragma once

#include "platform/dbase/dbffile.h"
#include "tests/support/tempdir.h"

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

// Sets a fixed date for table headers while alive.
struct FixedClock {
    explicit FixedClock(DbfDate d = {2024, 3, 5}) {
        SetDbfClock([d] { return d; });
    }
    ~FixedClock() { SetDbfClock(nullptr); }
};

} // namespace qm::test
