// PROJ's cs2cs as the independent reference of the projection tests: runs it on the fixed point
// file tests/fixtures/geo/lonlat.txt and reads its answers.
#pragma once

#include "tests/support/fixtures.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qm::test {

struct LonLat {
    double lon = 0;
    double lat = 0;
};

inline std::string LonLatFixture() {
    return FixturePath("geo/lonlat.txt").string();
}

// The first two numbers of a line; nullopt for a comment or a line without them.
inline std::optional<std::array<double, 2>> TwoNumbers(std::string_view line) {
    if (line.empty() || line.front() == '#') return std::nullopt;
    std::array<double, 2> out{};
    size_t i = 0;
    for (double& value : out) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const auto [ptr, ec] = std::from_chars(line.data() + i, line.data() + line.size(), value);
        if (ec != std::errc()) return std::nullopt;
        i = static_cast<size_t>(ptr - line.data());
    }
    return out;
}

inline std::vector<LonLat> FixturePoints() {
    std::vector<LonLat> points;
    std::ifstream in(LonLatFixture());
    std::string line;
    while (std::getline(in, line))
        if (auto p = TwoNumbers(line)) points.push_back({(*p)[0], (*p)[1]});
    return points;
}

inline bool Cs2csAvailable() {
    const std::string program = QM_CS2CS;
    return !program.empty() && access(program.c_str(), X_OK) == 0;
}

// cs2cs <from> +to <to> on the fixture (or the point file given); one pair of numbers per
// point, in the order cs2cs prints them. Empty when cs2cs failed.
inline std::vector<std::array<double, 2>> RunCs2cs(const std::string& from, const std::string& to,
                                                   const std::string& pointFile = LonLatFixture()) {
    const std::string command =
        std::string(QM_CS2CS) + " " + from + " +to " + to + " -f %.10f '" + pointFile + "' 2>/dev/null";
    std::vector<std::array<double, 2>> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string line;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        line.pop_back();
        if (auto p = TwoNumbers(line)) out.push_back(*p);
        line.clear();
    }
    if (pclose(pipe) != 0) out.clear();
    return out;
}

// PROJ definitions of the projected systems, on the ellipsoids the systems use.
inline const char* const LonLatWgs84 = "+proj=longlat +ellps=WGS84";
inline const char* const LonLatKrassovsky = "+proj=longlat +ellps=krass";
inline const char* const LonLatHayford = "+proj=longlat +ellps=intl";

} // namespace qm::test
