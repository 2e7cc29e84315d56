// What the tests of the conversion records share: the control points of data/control-points,
// read once per test program, the records the program folder holds, and PROJ's cs2cs as the
// independent reference for the cadastral Lambert projection and UTM.
#pragma once

#include "geo/coordtrans.h"
#include "geo/coordtransdata.h"
#include "tests/support/peers.h"
#include "tools/coordfit/controlpoints.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {

inline std::filesystem::path ControlPointsFolder() {
    return QM_CONTROL_POINTS;
}

// The 2102-point set (2101 once its duplicate is dropped), with the points' own 1970 zones.
inline const coordfit::ControlSet& FirstSet() {
    static const coordfit::ControlSet set =
        coordfit::ReadControlSet(ControlPointsFolder(), ControlPointsFolder() / "point-regions.tsv");
    return set;
}

// The 10 000 points of js-10000, which no fit has seen.
inline const coordfit::ControlSet& SecondSet() {
    static const coordfit::ControlSet set = coordfit::ReadControlSet(ControlPointsFolder() / "js-10000");
    return set;
}

// The records the build put into the program-folder seed, as the program reads them at start.
inline const std::vector<StoredCoordRecord>& ShippedRecords() {
    static const std::vector<StoredCoordRecord> records = [] {
        const CoordTransData data = ReadCoordTransData(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName);
        EXPECT_TRUE(data.problems.empty()) << (data.problems.empty() ? "" : data.problems.front());
        return data.records;
    }();
    return records;
}

inline const CoordTransTable& ShippedTable() {
    static const std::unique_ptr<CoordTransTable> table = [] {
        auto t = std::make_unique<CoordTransTable>();
        BuildCoordTransforms(*t, ShippedRecords());
        return t;
    }();
    return *table;
}

inline bool HaveCs2cs() {
    return std::system("command -v cs2cs >/dev/null 2>&1") == 0;
}

// The cadastral Lambert projection "KK" of BGS 2005, with the false northing its coordinates use.
inline constexpr const char* KkProj = "+proj=lcc +lat_1=42 +lat_2=43.333333333333336 +lat_0=42.667875683333333 "
                                      "+lon_0=25.5 +x_0=500000 +y_0=4725824.3591 +ellps=GRS80";

// cs2cs from one definition to another over pairs of numbers in cs2cs's order; one pair out per
// pair in (empty when cs2cs failed).
inline std::vector<std::array<double, 2>> Cs2cs(const std::string& from, const std::string& to,
                                                const std::vector<std::array<double, 2>>& in,
                                                const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "cs2cs-in.txt";
    {
        std::ofstream out(file);
        char line[64];
        for (const auto& p : in) {
            std::snprintf(line, sizeof line, "%.10f %.10f\n", p[0], p[1]);
            out << line;
        }
    }
    std::istringstream text(RunCapture("cs2cs -f %.12f " + from + " +to " + to + " < '" + file.string() + "'"));
    std::vector<std::array<double, 2>> out;
    std::string line;
    while (std::getline(text, line)) {
        std::array<double, 2> p{};
        if (std::sscanf(line.c_str(), "%lf %lf", &p[0], &p[1]) == 2) out.push_back(p);
    }
    return out;
}

} // namespace qm::test
