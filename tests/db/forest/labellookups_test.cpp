// The lookups a map's labels make in the sub-compartment table: the columns are found by
// name once per open of the table, not on every row, and stay right across what may happen
// to the table between two lookups.
#include "db/forest/invtables.h"

#include "tests/db/codes/projectfixture.h"
#include "tests/db/forest/potable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace qm;
using qm::test::ProjectFixture;
using qm::test::tlabelvalues;

namespace {

namespace fs = std::filesystem;

// The sub-compartment table object, counting how often it binds its columns.
class tcountedpo : public tpodbfile {
public:
    int binds = 0;
    void BindFields() override {
        ++binds;
        tpodbfile::BindFields();
    }
};

class LabelLookups : public ProjectFixture {
protected:
    static void WritePo(const fs::path& folder, bool reversed, const tlabelvalues& v) {
        qm::test::WritePoTable(folder, reversed, "12", W1251("б"), v);
    }
    static tlabelvalues Lookup(tpodbfile& po) {
        tpodrec rec;
        EXPECT_TRUE(po.FindPod("12", AnsiToOemStr(W1251("б")), true, rec));
        return {rec.vt, rec.vg, rec.vp, rec.larea};
    }
};

constexpr tlabelvalues kFirst{2, 1, 11, 3.25};
constexpr tlabelvalues kRebuilt{3, 4, 52, 7.5};

TEST_F(LabelLookups, ColumnsAreBoundOncePerOpenAndAfterEveryChangeOfLayout) {
    // Twenty other tables fill the open-table cache, so the next opening closes the table
    // opened longest ago.
    auto fillCache = [](const fs::path& folder) {
        std::vector<std::unique_ptr<ttudbfile>> others;
        for (int i = 0; i < 20; ++i) {
            others.push_back(std::make_unique<ttudbfile>());
            const std::string prefix{char('K' + i / 10), char('0' + i % 10)};
            others.back()->Init(prefix, (folder / "other.A").string());
        }
        return others;
    };
    struct tcrossing {
        const char* what;
        std::function<void(const fs::path&, tcountedpo&)> cross;
        tlabelvalues after;
        int bindsAfter; // binds of the lookups after the crossing, the reopening included
    };
    const tcrossing crossings[] = {
        {"nothing happens between the lookups", [](const fs::path&, tcountedpo&) {}, kFirst, 0},
        {"the cache closes the table and the lookup reopens it",
         [&](const fs::path& folder, tcountedpo& po) {
             auto others = fillCache(folder);
             EXPECT_FALSE(po.Opened());
         },
         kFirst, 1},
        {"another program rebuilds the table with its columns reversed while the cache has it closed",
         [&](const fs::path& folder, tcountedpo& po) {
             auto others = fillCache(folder);
             ASSERT_FALSE(po.Opened());
             WritePo(folder, true, kRebuilt);
         },
         kRebuilt, 1},
        {"another program rebuilds the open table with its columns reversed; a scan reads it",
         [](const fs::path& folder, tcountedpo& po) {
             WritePo(folder, true, kRebuilt);
             po.Table().First();
         },
         kRebuilt, 1},
        {"another program writes other values under the same columns; a scan reads them",
         [](const fs::path& folder, tcountedpo& po) {
             WritePo(folder, false, kRebuilt);
             po.Table().First();
         },
         kRebuilt, 0},
        {"the table object rebuilds its own file",
         [](const fs::path&, tcountedpo& po) { ASSERT_TRUE(po.Restructure()); }, kFirst, 1},
    };
    for (size_t k = 0; k < std::size(crossings); ++k) {
        const tcrossing& c = crossings[k];
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path / ("p" + std::to_string(k));
        fs::create_directory(folder);
        WritePo(folder, false, kFirst);
        tcountedpo po;
        po.Init("AB", (folder / "les.A").string());
        ASSERT_TRUE(po.Opened());
        EXPECT_EQ(po.binds, 1) << "the open binds";
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(Lookup(po), kFirst);
        EXPECT_EQ(po.binds, 1) << "a hundred lookups bind nothing more";

        c.cross(folder, po);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Lookup(po), c.after);
        EXPECT_EQ(po.binds, 1 + c.bindsAfter);
    }
    EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

} // namespace
