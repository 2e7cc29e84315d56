// What the fuzz targets of the readers share: the deterministic replay that ctest runs
// (the seeds, then a few thousand mutations of them made from a fixed seed, so that every
// run feeds the same inputs), and the seeds read from fixture files. The libFuzzer builds
// of the targets use tests/support/libfuzzer_main.cpp instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::test {

// A fuzz target: takes any bytes; a broken promise aborts (so that libFuzzer reports it).
using tfuzztarget = int (*)(const uint8_t* data, size_t size);

struct tfuzzreplay {
    std::vector<std::string> seeds;  // the fixtures; at least one
    std::vector<std::string> tokens; // texts that matter to the reader, inserted at random
    uint32_t randomSeed = 20081124;  // the mutations of every run are the same
    int runs = 3000;                 // mutations made
};

// Calls visit with every seed, then with each mutation: one to four edits of a seed (taken
// in turn), each a byte changed, a token inserted, up to 16 bytes removed, the rest cut
// off, or a line doubled.
void ForEachMutation(const tfuzzreplay& replay, const std::function<void(std::string_view bytes)>& visit);

// Runs the target over the seeds and their mutations.
void ReplayFuzzTarget(tfuzztarget target, const tfuzzreplay& replay);

// The bytes of the files of a folder whose names end in the extension (compared without
// regard to case; every file when empty), in name order.
std::vector<std::string> SeedFiles(const std::filesystem::path& folder, std::string_view extension = {});

// Bytes as the target takes them.
inline int RunFuzzTarget(tfuzztarget target, std::string_view bytes) {
    return target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace qm::test
