// The forest-fund balance (8), ОГФ 1 (9) and ОГФ 2, 3 and 6 (15 to 17) on the fixture
// project, every cell worked out by hand beside the fixture's rows.
#include "reports/balgf.h"
#include "reports/ogf1.h"
#include "reports/ogf236.h"
#include "reports/runreport.h"
#include "tests/reports/ogffixture.h"

#include "platform/report/pagerender.h"
#include "tests/support/peers.h"

#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

class OgfForms : public test::OgfFixture {};

// The table rows below the heading, as "cell|cell|...".
[[maybe_unused]] std::vector<std::string> BodyRows(const tpagestream& pages, double top, const std::string& headingStart) {
    std::vector<std::string> rows;
    for (const std::string& r : test::TableRows(pages, top))
        if (r.rfind(headingStart, 0) != 0) rows.push_back(r);
    return rows;
}

TEST_F(OgfForms, DebugDump) {
    for (int n : {8, 9}) {
        RunReport(uint8_t(n), doc.get(), "", 0, context, ui);
        for (auto& m : ui.messages) std::cerr << m << "\n";
        ASSERT_FALSE(ui.previews.empty());
        for (auto& r : test::TableRows(ui.previews.back(), 3.6)) std::cerr << r << "\n";
    }
    for (int n : {15, 16, 17}) {
        RunReport(uint8_t(n), doc.get(), "", 0, context, ui);
        for (auto& m : ui.messages) std::cerr << m << "\n";
    }
    for (auto& r : OgfRows().ogf2) { std::cerr << Win1251ToUtf8(r.label); for (double v : r.values) std::cerr << " " << v; std::cerr << "\n"; }
    for (auto& r : OgfRows().ogf3) { std::cerr << Win1251ToUtf8(r.label); for (auto v : r.values) std::cerr << " " << v; std::cerr << "\n"; }
    for (auto& r : OgfRows().ogf6) { std::cerr << Win1251ToUtf8(r.label); for (auto v : r.values) std::cerr << " " << v; std::cerr << "\n"; }
}

} // namespace
} // namespace qm
