// qm_coordfit <control-points folder> <output file>: fits the stored conversion records between
// the national coordinate systems from the control points (data/control-points), prints each
// record's residuals on the points it was fitted on and on the points held out (and on the
// folder's second set, js-10000, when it is there), and writes "coordtrans.txt".
//
// The file is written only when every record holds its held-out points, inside its window, to
// 0.20 m at worst and 0.05 m RMS in both directions.
#include "core/replacefile.h"
#include "tools/coordfit/records.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

namespace {

using namespace qm;
using namespace qm::coordfit;

constexpr double GoalMax = 0.20;
constexpr double GoalRms = 0.05;

bool Holds(const Residuals& r) {
    return r.count > 0 && r.max <= GoalMax && r.rms <= GoalRms;
}

void Line(const char* what, const Residuals& r) {
    std::printf("  %-22s %5d points  RMS %.4f  max %.4f  (point %s)\n", what, r.count, r.rms, r.max, r.worst.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qm_coordfit <control-points folder> <output coordtrans.txt>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path output = argv[2];
    try {
        const ControlSet set = ReadControlSet(folder, folder / "point-regions.tsv");
        std::optional<ControlSet> second;
        if (std::filesystem::exists(folder / "js-10000" / "BGS2005KK.tsv"))
            second = ReadControlSet(folder / "js-10000");
        std::printf("%zu control points", set.points.size());
        for (const std::string& d : set.dropped)
            std::printf(", dropped %s", d.c_str());
        if (second) std::printf("; second set %zu points", second->points.size());
        std::printf("\n");

        std::vector<FittedRecord> records = FitRecords(set);
        MeasureRecords(records, set, second ? &*second : nullptr);
        bool ok = true;
        for (const FittedRecord& r : records) {
            std::printf("%d -> %d  %s\n", r.record.source, r.record.target, r.area.c_str());
            Line("forward fitted", r.fitForward);
            Line("forward held out", r.heldForward);
            if (r.otherForward) Line("forward second set", *r.otherForward);
            Line("inverse fitted", r.fitInverse);
            Line("inverse held out", r.heldInverse);
            if (r.otherInverse) Line("inverse second set", *r.otherInverse);
            const bool holds = Holds(r.heldForward) && Holds(r.heldInverse) &&
                               (!r.otherForward || Holds(*r.otherForward)) &&
                               (!r.otherInverse || Holds(*r.otherInverse));
            if (!holds) {
                std::printf("  ** misses the goal of %.2f m at worst, %.2f m RMS\n", GoalMax, GoalRms);
                ok = false;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "qm_coordfit: some records miss the goal; %s not written\n", output.string().c_str());
            return 1;
        }
        const std::string text = CoordTransText(records, second ? "js-10000, other points" : "");
        if (const Status st = WriteFileReplacing(output.string(), text); !st.ok()) {
            std::fprintf(stderr, "qm_coordfit: %s\n", st.message().c_str());
            return 1;
        }
        std::printf("wrote %zu records to %s\n", records.size() + 1, output.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qm_coordfit: %s\n", e.what());
        return 1;
    }
}
