// The lookups a map's labels make in the sub-compartment and tree-species tables: the
// columns are found by name once per open of the table, not on every row, and stay right
// across what may happen to the table between two lookups; the rows a drawing reads a
// compartment at a time are those the key search finds, whatever the order of the file's
// rows and of the questions, and whoever wrote the file between two questions.
#include "db/forest/invtables.h"
#include "db/forest/labelrows.h"

#include "platform/sql/sqlquery.h"

#include "tests/db/codes/projectfixture.h"
#include "tests/db/forest/potable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    // The row read whole and the label's columns read alone, which must agree.
    static tlabelvalues Lookup(tpodbfile& po) {
        tpodrec rec;
        EXPECT_TRUE(po.FindPod("12", AnsiToOemStr(W1251("б")), true, rec));
        tpodlabelrow row;
        EXPECT_TRUE(po.FindLabelRow("12", AnsiToOemStr(W1251("б")), true, row));
        const tlabelvalues whole{rec.vt, rec.vg, rec.vp, rec.larea};
        EXPECT_EQ((tlabelvalues{row.vt, row.vg, row.vp, row.larea}), whole) << "the label's columns alone";
        return whole;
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

// The tree-species rows a label reads: the same rows in the same order as the whole rows of
// the list, whatever the order of the columns in the file.
TEST_F(LabelLookups, SpeciesRowsOfALabelAreThoseOfTheList) {
    struct trow {
        const char* otdel;
        const char* pod; // Windows-1251
        int32_t number, dv, et, u;
    };
    // Out of number order, a number twice (the later row goes first), a row without a
    // species (its storey and share are not read), and rows of other sub-compartments.
    const trow rows[] = {
        {"12", "б", 2, 5, 2, 30}, {"12", "в", 1, 8, 2, 60}, {"12", "б", 1, 7, 2, 70},
        {"11", "б", 1, 9, 2, 40}, {"12", "б", 2, 9, 3, 0},  {"12", "б", 3, 0, 2, 50},
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "columns reversed" : "columns in order");
        const fs::path folder = dir.path / (reversed ? "r" : "o");
        fs::create_directory(folder);
        std::vector<DbfFieldDef> defs;
        for (const tdefrec& f : DvFieldList())
            defs.push_back(DbfFieldOf(f));
        if (reversed) std::reverse(defs.begin(), defs.end());
        std::vector<std::vector<DbfValue>> values;
        for (const trow& r : rows) {
            std::vector<DbfValue> v(defs.size());
            for (size_t i = 0; i < defs.size(); ++i) {
                const std::string& name = defs[i].name;
                if (name == "OTDEL") v[i] = OtdelKey(r.otdel);
                if (name == "POD") v[i] = PodKey(W1251(r.pod));
                if (name == "NUMBER") v[i] = double(r.number);
                if (name == "DV") v[i] = double(r.dv);
                if (name == "ET") v[i] = double(r.et);
                if (name == "U") v[i] = double(r.u);
            }
            values.push_back(std::move(v));
        }
        qm::test::MakeDbf(folder / "ABdv.DBF", defs, values);
        tdvdbfile dv;
        dv.Init("AB", (folder / "les.A").string());
        ASSERT_TRUE(dv.Opened());

        const std::string pod = AnsiToOemStr(W1251("б"));
        std::vector<tdvlabelrow> label;
        dv.GetLabelRows("12", pod, label);
        const std::unique_ptr<tdvlist> list = dv.GetList("12", pod);
        ASSERT_EQ(label.size(), size_t(list->Count()));
        for (size_t i = 0; i < label.size(); ++i) {
            const tdvrec& whole = *list->Row(int32_t(i));
            EXPECT_EQ(label[i].number, whole.number) << i;
            EXPECT_EQ(label[i].dv, whole.dv) << i;
            EXPECT_EQ(label[i].et, whole.et) << i;
            EXPECT_EQ(label[i].u, whole.u) << i;
        }
        std::vector<std::pair<int32_t, int32_t>> numbersAndSpecies;
        for (const tdvlabelrow& r : label)
            numbersAndSpecies.emplace_back(r.number, r.dv);
        EXPECT_EQ(numbersAndSpecies, (std::vector<std::pair<int32_t, int32_t>>{{1, 7}, {2, 9}, {2, 5}, {3, 0}}));
        EXPECT_EQ(label.back().et, 0) << "no storey is read for a row without a species";

        dv.GetLabelRows("13", pod, label);
        EXPECT_TRUE(label.empty()) << "a sub-compartment without rows";
    }
    EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

// The rows of a compartment read in one walk give each label what the key search gives it:
// the file's rows stand out of key order, the questions come in the map's order (which is
// not the key's: "1а" after "10"), go back to a compartment asked about before, ask for what
// has no row, and come again after a row was appended, a row written through SQL, and the
// file replaced by another program.
TEST_F(LabelLookups, CompartmentRowsGiveWhatTheKeySearchGives) {
    struct tpo {
        const char* otdel;
        const char* pod; // Windows-1251
        int32_t vt;
        double larea;
    };
    struct tdv {
        const char* otdel;
        const char* pod;
        int32_t number, dv, et, u;
    };
    const auto writePo = [&](const fs::path& path, const std::vector<tpo>& rows) {
        std::vector<DbfFieldDef> defs;
        for (const tdefrec& f : PoFieldList())
            defs.push_back(DbfFieldOf(f));
        std::vector<std::vector<DbfValue>> values;
        for (const tpo& r : rows) {
            std::vector<DbfValue> v(defs.size());
            for (size_t i = 0; i < defs.size(); ++i) {
                if (defs[i].name == "OTDEL") v[i] = OtdelKey(r.otdel);
                if (defs[i].name == "POD") v[i] = PodKey(W1251(r.pod));
                if (defs[i].name == "VT") v[i] = double(r.vt);
                if (defs[i].name == "LAREA") v[i] = r.larea;
            }
            values.push_back(std::move(v));
        }
        qm::test::MakeDbf(path, defs, values);
    };
    writePo(dir.path / "ABpo.DBF", {{"2", "б", 1, 1.5},
                                    {"1", "10", 2, 2},
                                    {"10", "1", 3, 3},
                                    {"1", "1а", 4, 4},
                                    {"1", "1", 5, 5},
                                    {"2", "а", 6, 6},
                                    {"1", "2", 7, 7}});
    {
        std::vector<DbfFieldDef> defs;
        for (const tdefrec& f : DvFieldList())
            defs.push_back(DbfFieldOf(f));
        std::vector<std::vector<DbfValue>> values;
        for (const tdv& r : {tdv{"1", "1", 2, 11, 2, 40}, tdv{"2", "б", 1, 12, 2, 90}, tdv{"1", "10", 1, 13, 3, 0},
                             tdv{"1", "1", 1, 14, 2, 60}, tdv{"10", "1", 1, 15, 2, 90}, tdv{"1", "1", 3, 16, 3, 0}}) {
            std::vector<DbfValue> v(defs.size());
            for (size_t i = 0; i < defs.size(); ++i) {
                if (defs[i].name == "OTDEL") v[i] = OtdelKey(r.otdel);
                if (defs[i].name == "POD") v[i] = PodKey(W1251(r.pod));
                if (defs[i].name == "NUMBER") v[i] = double(r.number);
                if (defs[i].name == "DV") v[i] = double(r.dv);
                if (defs[i].name == "ET") v[i] = double(r.et);
                if (defs[i].name == "U") v[i] = double(r.u);
            }
            values.push_back(std::move(v));
        }
        qm::test::MakeDbf(dir.path / "ABdv.DBF", defs, values);
    }
    tpodbfile po;
    po.Init("AB", MapPath());
    tdvdbfile dv;
    dv.Init("AB", MapPath());
    ASSERT_TRUE(po.Opened() && dv.Opened());

    tlabelrows kept;
    // One label's question: the kept rows against the key search; the project area and
    // the species numbers in the label's order, or "none".
    const auto ask = [&](const char* otdel, const char* pod) {
        const std::string mik = AnsiToOemStr(W1251(pod));
        tpodlabelrow row, searched;
        const bool found = kept.PodRow(po, otdel, mik, row);
        EXPECT_EQ(found, po.FindLabelRow(otdel, mik, true, searched)) << otdel << "/" << pod;
        EXPECT_EQ((tlabelvalues{row.vt, row.vg, row.vp, row.larea}),
                  (tlabelvalues{searched.vt, searched.vg, searched.vp, searched.larea}))
            << otdel << "/" << pod;
        std::vector<tdvlabelrow> species, searchedSpecies;
        kept.SpeciesRows(dv, otdel, mik, species);
        dv.GetLabelRows(otdel, mik, searchedSpecies);
        const auto text = [&](const std::vector<tdvlabelrow>& rows) {
            std::string out = found ? std::to_string(row.vt) : "none";
            for (const tdvlabelrow& s : rows)
                out += " " + std::to_string(s.number) + ":" + std::to_string(s.dv) + "/" + std::to_string(s.et) + "/" +
                       std::to_string(s.u);
            return out;
        };
        const std::string out = text(species), searchedOut = text(searchedSpecies);
        EXPECT_EQ(out, searchedOut) << otdel << "/" << pod << ": the species of the key search";
        return out;
    };
    struct tquestion {
        const char* otdel;
        const char* pod;
        const char* answer; // territory kind, then number:species/storey/share
    };
    const tquestion questions[] = {
        {"1", "1", "5 1:14/2/60 2:11/2/40 3:16/3/0"},
        {"1", "2", "7"},
        {"1", "10", "2 1:13/3/0"},
        {"1", "1а", "4"},
        {"1", "9", "none"},
        {"1", "1", "5 1:14/2/60 2:11/2/40 3:16/3/0"},
        {"2", "а", "6"},
        {"2", "б", "1 1:12/2/90"},
        {"10", "1", "3 1:15/2/90"},
        {"1", "2", "7"},
        {"3", "1", "none"},
        {"1", "3", "none"},
    };
    for (const tquestion& q : questions)
        EXPECT_EQ(ask(q.otdel, q.pod), q.answer) << q.otdel << "/" << q.pod;

    // Written between two questions, by the table objects (an appended row lands past the
    // others in the file), through SQL, and by another program replacing the file.
    tpodrec rec;
    (void)po.FindPod("1", "3", true, rec);
    rec.vt = 8;
    po.PutPod("1", "3", true, rec);
    tdvrec species;
    (void)dv.FindRow("1", "1", species, 4);
    species.dv = 17;
    species.et = 3;
    dv.PutRow("1", "1", species, 4);
    EXPECT_EQ(ask("1", "3"), "8");
    EXPECT_EQ(ask("1", "1"), "5 1:14/2/60 2:11/2/40 3:16/3/0 4:17/3/0");

    const Result<int64_t> written = SqlExecute(dir.path, "UPDATE 'ABpo.DBF' SET VT=9 WHERE VT=7");
    ASSERT_TRUE(written.ok() && written.value() == 1) << Win1251ToUtf8(written.status().message());
    EXPECT_EQ(ask("1", "2"), "9");

    writePo(dir.path / "NEWPO.DBF", {{"1", "2", 12, 1}, {"1", "1", 11, 1}});
    fs::rename(dir.path / "NEWPO.DBF", dir.path / "ABpo.DBF");
    po.LookAtDisk();
    EXPECT_EQ(ask("1", "1"), "11 1:14/2/60 2:11/2/40 3:16/3/0 4:17/3/0");
    EXPECT_EQ(ask("1", "10"), "none 1:13/3/0");
    EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

} // namespace
