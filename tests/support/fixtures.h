// The files of tests/fixtures: the path of one by its name under that folder, its bytes,
// and bytes the program made compared with a golden file there; and bytes of no format.
#pragma once

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace qm::test {

// tests/fixtures/<relative>, e.g. FixturePath("forestmap/golden560.A").
inline std::filesystem::path FixturePath(std::string_view relative) {
    return std::filesystem::path(QM_TEST_FIXTURES) / relative;
}

// Every byte of the fixture; empty when it cannot be read.
inline std::string ReadFixture(std::string_view relative) {
    return ReadBytes(FixturePath(relative));
}

// size bytes of a fixed random sequence of the seed: a file of no format, line ends and
// every other byte among them.
inline std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Whether this run writes the references anew instead of comparing (QM_UPDATE_REFERENCE set).
inline bool UpdatingReferences() {
    return std::getenv("QM_UPDATE_REFERENCE") != nullptr;
}

// Bytes the program made, compared with the golden fixture byte for byte. When the run
// updates references the bytes become the golden file and the test is marked skipped. Only
// for golden files the program made: a file written by hand from the format is compared
// with EXPECT_EQ and never rewritten.
inline void ExpectMatchesGolden(const std::string& actual, std::string_view relative) {
    const std::filesystem::path golden = FixturePath(relative);
    if (UpdatingReferences()) {
        WriteBytes(golden, actual);
        GTEST_SKIP() << "golden file written to " << golden;
    }
    EXPECT_EQ(actual, ReadBytes(golden)) << golden;
}

} // namespace qm::test
