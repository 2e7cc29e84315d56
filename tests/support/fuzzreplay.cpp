/*
 * Builds fuzz inputs from fixture bytes and feeds them to a target in one process. Seeds, which
 * SeedFiles can load from a folder, go through ForEachMutation unchanged first and then as edited
 * copies; ReplayFuzzTarget passes each one on to the target. The order of the seeds and of the
 * random draws decides every mutation, so changing either changes the inputs of later runs.
 */
#include "tests/support/fuzzreplay.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace qm::test {

void ForEachMutation(const tfuzzreplay& replay, const std::function<void(std::string_view bytes)>& visit) {
    for (const std::string& seed : replay.seeds)
        visit(seed);
    // Without seeds the modulo below would divide by zero.
    if (replay.seeds.empty()) return;
    std::mt19937 random(replay.randomSeed);
    for (int run = 0; run < replay.runs; ++run) {
        std::string bytes = replay.seeds[size_t(run) % replay.seeds.size()];
        const int edits = 1 + int(random() % 4);
        // A cut at offset 0 empties the text, which ends the edits early, as there is no offset
        // left to draw.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] = char(random() % 256);
                break;
            case 1:
                if (!replay.tokens.empty()) bytes.insert(at, replay.tokens[random() % replay.tokens.size()]);
                break;
            case 2:
                bytes.erase(at, 1 + random() % 16);
                break;
            case 3:
                bytes.resize(at);
                break;
            default: {
                const size_t end = bytes.find('\n', at);
                // Doubles from the offset to the line end: "ab\ncd" at 1 becomes "ab\nb\ncd".
                if (end != std::string::npos) bytes.insert(at, bytes.substr(at, end - at + 1));
            }
            }
        }
        visit(bytes);
    }
}

void ReplayFuzzTarget(tfuzztarget target, const tfuzzreplay& replay) {
    ForEachMutation(replay, [target](std::string_view bytes) {
        // A copy of exactly the input's size, so that a sanitizer sees a read past its end.
        const std::vector<uint8_t> input(bytes.begin(), bytes.end());
        // The result is ignored, and data() may be null for an empty input.
        target(input.data(), input.size());
    });
}

std::vector<std::string> SeedFiles(const std::filesystem::path& folder, std::string_view extension) {
    namespace fs = std::filesystem;
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        return text;
    };
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The size check keeps the subtraction below from wrapping on names shorter than the
        // extension.
        if (!it->is_regular_file() || name.size() < extension.size()) continue;
        if (lower(name.substr(name.size() - extension.size())) == lower(std::string(extension)))
            files.push_back(it->path());
    }
    // Directory order is unspecified, and mutations pick seeds by index.
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

} // namespace qm::test
