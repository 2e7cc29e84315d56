// The demo project read back with the program's own readers: the map opens without a
// warning and comes back byte for byte, its contours tile the forest without gaps or
// overlaps, the map checks find nothing, the tables agree with the map and speak the
// nomenclature, and the register knows it as a working project.
#include "core/pointregistry.h"
#include "db/checks/errtable.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/projects/projects.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/tablelinks.h"
#include "mapio/forestmap/forestmap.h"
#include "platform/dbase/dbftable.h"
#include "tests/support/errtablerows.h"
#include "tests/tools/demogen/demofixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace qm {
namespace {

namespace fs = std::filesystem;

class DemoProject : public test::DemoFixture {
protected:
    // The map as the program opens it: its enterprise's tables behind it.
    void Load(tafile& doc) {
        tmapreadoptions options;
        options.FileName = MapFile();
        options.OpenTables = true;
        const Result<tmapfilereport> read = LoadForestMap(doc, MapFile(), options);
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.status().message());
        EXPECT_TRUE(read.value().Warnings.empty());
    }

    // Every live row of a table, by column name, as text.
    static std::vector<std::map<std::string, std::string>> Rows(const fs::path& file) {
        std::vector<std::map<std::string, std::string>> rows;
        DbfTable t;
        if (!t.Open(file, DbfOpenMode::ReadOnly).ok()) return rows;
        for (t.First(); !t.Eof(); t.Next()) {
            std::map<std::string, std::string> row;
            for (int i = 0; i < t.FieldCount(); ++i) {
                std::string text = Win1251ToUtf8(t.GetString(i));
                const size_t a = text.find_first_not_of(' ');
                row[t.Field(i).name] = a == std::string::npos ? "" : text.substr(a, text.find_last_not_of(' ') - a + 1);
            }
            rows.push_back(row);
        }
        return rows;
    }

    static double Number(const std::map<std::string, std::string>& row, const std::string& column) {
        auto it = row.find(column);
        return it == row.end() || it->second.empty() ? 0 : std::stod(it->second);
    }
};

TEST_F(DemoProject, OpensWithoutWarningAndSavesTheSameBytes) {
    tafile doc(nullptr);
    Load(doc);
    EXPECT_EQ(doc.OtdelCount(), Summary().otdels);
    EXPECT_EQ(doc.PodCount(), Summary().pods);
    EXPECT_EQ(doc.LineCount(), Summary().lines);
    EXPECT_EQ(doc.Gs->code, "MT");
    EXPECT_EQ(doc.CoordSystem, 9);
    // About thirty compartments of about ten sub-compartments: what a new user should see.
    EXPECT_GE(doc.OtdelCount(), 25);
    EXPECT_LE(doc.OtdelCount(), 35);
    EXPECT_GE(doc.PodCount(), 250);
    EXPECT_LE(doc.PodCount(), 350);
    // Written again on the same day, the document gives the file it came from: nothing was
    // lost or rounded.
    const std::chrono::year_month_day day = demo::tdemoparams{}.date;
    Engine().Today = [day] { return day; };
    const std::string again = WriteForestMap(doc), file = test::ReadBytes(MapFile());
    const size_t differs = std::mismatch(again.begin(), again.end(), file.begin(), file.end()).first - again.begin();
    EXPECT_EQ(again.size(), file.size());
    EXPECT_EQ(differs, again.size()) << again.substr(differs > 200 ? differs - 200 : 0, 400) << "\n---\n"
                                     << file.substr(differs > 200 ? differs - 200 : 0, 400);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(DemoProject, ContoursTileTheForestWithSharedLines) {
    tafile doc(nullptr);
    Load(doc);
    // How many contours run each line, and in which direction.
    std::map<const tline*, std::vector<bool>> runs;
    double sum = 0;
    for (int32_t i = 0; i < doc.OtdelCount(); ++i)
        for (tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next) {
            ASSERT_TRUE(c->CalcArea()) << MikToUtf8(c->OtdelNo) << "/" << MikToUtf8(c->Name) << " does not close";
            EXPECT_GT(c->Area, 0);
            sum += c->Area;
            for (tlineref* r = c->Lines; r; r = r->Next)
                runs[r->Line].push_back(r->Forward != 0);
        }
    // Inner lines are run by two contours, one each way; the lines run by one contour are
    // the forest's outline, and the area they enclose is the sum of the contours' areas.
    double twiceOutline = 0;
    int shared = 0;
    for (const auto& [line, directions] : runs) {
        ASSERT_LE(directions.size(), 2u);
        if (directions.size() == 2) {
            EXPECT_NE(directions[0], directions[1]);
            ++shared;
            continue;
        }
        EXPECT_EQ(line->Type, 9) << "only the enterprise's boundary has the forest on one side";
        const int32_t step = directions[0] ? 1 : -1;
        const int32_t first = directions[0] ? line->First : line->Last;
        for (int32_t n = first; n != (directions[0] ? line->Last : line->First); n += step) {
            const tsinglepoint a = doc.Points->GetPoint(n), b = doc.Points->GetPoint(n + step);
            twiceOutline += double(a.x) * b.y - double(b.x) * a.y;
        }
    }
    EXPECT_GT(shared, doc.PodCount());
    EXPECT_NEAR(sum, twiceOutline / 2, twiceOutline / 2 * 1e-5);
    // Between 1000 and 2000 hectares: a forest enterprise's district, not a park.
    EXPECT_GT(sum / 10000, 1000);
    EXPECT_LT(sum / 10000, 2000);
    // Every line of the document is a boundary of the contours, a road or a stream.
    EXPECT_EQ(int(runs.size()), doc.LineCount());
}

TEST_F(DemoProject, TheMapChecksFindNoError) {
    // The settlements of the program folder as the program seeds it: the demo's territories
    // are known ones.
    fs::copy_file(std::string(QM_SHARE_DIR) + "/NZEML.DBF", dir.path / "NZEML.DBF",
                  fs::copy_options::overwrite_existing);
    FreeLookupTables();
    tafile doc(nullptr);
    Load(doc);
    doc.CheckMap(nullptr);
    Terrdbfile errors;
    errors.Init(doc.FileName);
    const std::vector<terrrec> rows = test::ErrorRows(errors);
    for (const terrrec& r : rows)
        ADD_FAILURE() << "error " << r.code << " in " << Win1251ToUtf8(r.otdel) << "/" << Win1251ToUtf8(r.pod) << " ("
                      << r.ipara << ", " << r.rpara << ")";
    EXPECT_TRUE(fs::exists(DemoFolder() / "MT2025er.DBF"));
    EXPECT_TRUE(reports.empty()) << reports.front();
    FreeLookupTables();
}

TEST_F(DemoProject, TableAreasAgreeWithTheContours) {
    tafile doc(nullptr);
    Load(doc);
    std::map<std::pair<std::string, std::string>, double> mapAreas; // Windows-1251 keys
    std::map<std::string, double> otdelHectares;
    for (int32_t i = 0; i < doc.OtdelCount(); ++i)
        for (tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next) {
            ASSERT_TRUE(c->CalcArea());
            mapAreas[{Win1251ToUtf8(OemToAnsiStr(c->OtdelNo)), MikToUtf8(c->Name)}] += c->Area;
            otdelHectares[c->OtdelNo] += std::nearbyint(c->Area / 1000) / 10;
        }
    const auto rows = Rows(DemoFolder() / "MTpo.DBF");
    ASSERT_EQ(rows.size(), mapAreas.size());
    for (const auto& row : rows) {
        const auto it = mapAreas.find({row.at("OTDEL"), row.at("POD")});
        ASSERT_NE(it, mapAreas.end()) << row.at("OTDEL") << "/" << row.at("POD");
        const double area = it->second;
        SCOPED_TRACE(row.at("OTDEL") + "/" + row.at("POD"));
        EXPECT_EQ(Number(row, "AREA"), std::nearbyint(area));
        EXPECT_DOUBLE_EQ(Number(row, "XA"), std::nearbyint(area / 1000) / 10);
        EXPECT_DOUBLE_EQ(Number(row, "LAREA"), std::nearbyint(area / 100) / 100);
    }
    const auto otdels = Rows(DemoFolder() / "MTO.DBF");
    ASSERT_EQ(int(otdels.size()), doc.OtdelCount());
    for (const auto& row : otdels)
        EXPECT_NEAR(Number(row, "XA"), otdelHectares[row.at("OTDEL")], 0.051) << row.at("OTDEL");
}

// Every code the tables hold names a row of its nomenclature table in the program folder.
TEST_F(DemoProject, EveryCodeIsInItsNomenclatureTable) {
    struct tcode {
        const char* table;  // of the project
        const char* column; // in it
        const char* nom;    // nomenclature table of the seed
        const char* key;    // its code column
    };
    const tcode codes[] = {
        {"MTpo", "VT", "NVT", "VT"},
        {"MTpo", "VG", "NVG", "VG"},
        {"MTpo", "VP", "NVP", "VP"},
        {"MTpo", "KLAS", "NKLAS", "KLAS"},
        {"MTpo", "MESTORASTE", "NMESTO", "MESTORASTE"},
        {"MTpo", "PODPOAS", "NPODPOAS", "PODPOAS"},
        {"MTpo", "OBLAST", "NOBLAST", "OBLAST"},
        {"MTpo", "IZL", "NIZL", "IZL"},
        {"MTpo", "RELEF", "NRELEF", "RELEF"},
        {"MTpo", "STROEJ", "NSTROEJ", "STROEJ"},
        {"MTpo", "POCHVA", "NPOCHVA", "POCHVA"},
        {"MTpo", "MEHS", "NMEHSAST", "SASTAV"},
        {"MTpo", "KAMEN", "NKAMEN", "KAMEN"},
        {"MTpo", "DEPTH", "NDEPTH", "DEPTH"},
        {"MTpo", "WLAJNOST", "NVL", "VLAGA"},
        {"MTpo", "EROZIA", "NEROZIA", "EROZIA"},
        {"MTpo", "OSNSKALA", "NOSS", "OSS"},
        {"MTpo", "BOGAT", "NBOG", "BOG"},
        {"MTpo", "VS", "NVS", "VS"},
        {"MTpo", "PRED1", "NPRED", "PRED"},
        {"MTpo", "SECH1", "NSECH", "SECH"},
        {"MTpo", "DV1", "NDV", "DV"},
        {"MTpo", "PR1", "NPROIZ", "PROIZ"},
        {"MTdv", "DV", "NDV", "DV"},
        {"MTdv", "ET", "NETAJDV", "ETAJ"},
        {"MTdv", "PR", "NPROIZ", "PROIZ"},
        {"MTco", "DV", "NDV", "DV"},
    };
    for (const tcode& code : codes) {
        SCOPED_TRACE(std::string(code.table) + "." + code.column);
        std::set<double> known;
        const auto nom = Rows(fs::path(QM_SHARE_DIR) / (std::string(code.nom) + ".DBF"));
        ASSERT_FALSE(nom.empty()) << code.nom;
        for (const auto& row : nom)
            known.insert(Number(row, code.key));
        int used = 0;
        for (const auto& row : Rows(DemoFolder() / (std::string(code.table) + ".DBF"))) {
            const double value = Number(row, code.column);
            if (value == 0) continue; // not described (a glade has no species)
            ++used;
            EXPECT_TRUE(known.count(value)) << value;
        }
        EXPECT_GT(used, 0) << "the column is never filled";
    }
}

// What a forest engineer expects of the stands: shares add up to ten, the stock follows
// the area, the species change with the altitude, the kind of each sub-compartment fits it.
TEST_F(DemoProject, StandsArePlausible) {
    const auto pods = Rows(DemoFolder() / "MTpo.DBF");
    std::map<std::pair<std::string, std::string>, const std::map<std::string, std::string>*> byKey;
    for (const auto& row : pods)
        byKey[{row.at("OTDEL"), row.at("POD")}] = &row;
    std::map<std::pair<std::string, std::string>, int> shares, futureShares;
    std::set<double> species;
    std::map<double, double> speciesType; // NDV: 1 coniferous, 2 broadleaved
    for (const auto& row : Rows(fs::path(QM_SHARE_DIR) / "NDV.DBF"))
        speciesType[Number(row, "DV")] = Number(row, "DVTYP");
    // Shares of the coniferous and the broadleaved species, and the group of the main species
    // (the first row: largest share first).
    std::map<std::pair<std::string, std::string>, std::array<int, 3>> groups;
    for (const auto& row : Rows(DemoFolder() / "MTdv.DBF")) {
        const auto key = std::pair{row.at("OTDEL"), row.at("POD")};
        ASSERT_TRUE(byKey.count(key));
        const int type = int(speciesType[Number(row, "DV")]);
        ASSERT_TRUE(type == 1 || type == 2) << Number(row, "DV");
        std::array<int, 3>& g = groups[key];
        if (g[1] + g[2] == 0) g[0] = type;
        g[size_t(type)] += int(Number(row, "U"));
        shares[key] += int(Number(row, "U"));
        species.insert(Number(row, "DV"));
        const double hectares = Number(*byKey[key], "XA");
        EXPECT_NEAR(Number(row, "HOARD"), Number(row, "HOARDH") * hectares, 0.5 + 1e-9);
        EXPECT_GE(Number(row, "W"), 5);
        EXPECT_LE(Number(row, "W"), 160);
        EXPECT_GE(Number(row, "P"), 1);
        EXPECT_LE(Number(row, "P"), 10);
    }
    for (const auto& row : Rows(DemoFolder() / "MTco.DBF"))
        futureShares[{row.at("OTDEL"), row.at("POD")}] += int(Number(row, "U"));
    // The kind of a sub-compartment (NVP) follows what grows there: seed stands (1), coppice
    // stands (2) and plantations (3) by the origin of their main species (NPROIZ 1 seed, 2
    // coppice, 3 planted); clearings (7) and glades (9) have no trees.
    std::map<int, int> kinds;
    for (const auto& row : pods) {
        const auto key = std::pair{row.at("OTDEL"), row.at("POD")};
        SCOPED_TRACE(key.first + "/" + key.second);
        const int vp = int(Number(row, "VP"));
        ++kinds[vp];
        if (vp == 7 || vp == 9) {
            EXPECT_EQ(shares.count(key), 0u);
            // Open places are numbered, stands lettered.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(row.at("POD")[0])));
            // A clearing is wooded land to be planted: its forest kind (the high forest it was
            // cut from) and what it is to become.
            EXPECT_EQ(Number(row, "VG") > 0, vp == 7);
            if (vp == 7) {
                EXPECT_TRUE(Number(row, "VG") == 1 || Number(row, "VG") == 2) << Number(row, "VG");
            }
            EXPECT_EQ(futureShares[key], vp == 7 ? 10 : 0);
            continue;
        }
        ASSERT_TRUE(vp >= 1 && vp <= 3) << vp;
        EXPECT_EQ(Number(row, "PR1"), vp);
        // The forest kind (NVG) as the statistical forms count it: coppice for conversion (4),
        // a high stand coniferous (1) or broadleaved (2) by its leading group, the larger
        // share, a tie by the group of its main species.
        const std::array<int, 3>& g = groups[key];
        const int leading = g[1] != g[2] ? (g[1] > g[2] ? 1 : 2) : g[0];
        EXPECT_EQ(Number(row, "VG"), vp == 2 ? 4 : leading);
        EXPECT_EQ(shares[key], 10);
        EXPECT_EQ(futureShares[key], 10);
    }
    for (int vp : {1, 2, 3, 7, 9})
        EXPECT_GT(kinds[vp], 0) << vp;
    EXPECT_GT(kinds[1] + kinds[2] + kinds[3], 10 * (kinds[7] + kinds[9]));
    // Beech, the oaks, spruce, fir and the pines all grow here.
    for (double dv : {1, 2, 4, 11, 14, 16})
        EXPECT_TRUE(species.count(dv)) << dv;
}

TEST_F(DemoProject, TheRegisterHoldsItAsAWorkingProject) {
    tprojectsdbfile projects;
    projects.Init(Engine().ProgramFolder);
    tproject project;
    ASSERT_TRUE(projects.FindProject("MT", W1251("demo\\MT2025.A"), project));
    EXPECT_EQ(project.status, 2);
    EXPECT_EQ(project.cs, 9);
    EXPECT_EQ(Win1251ToUtf8(project.gsime), "ДГС Тихолес");
    // The key is the one the map computes from where it lies.
    tafile doc(nullptr);
    Load(doc);
    EXPECT_EQ(AnsiUpperCase(doc.ProjectPath()), project.path);
    EXPECT_EQ(Rows(dir.path / "projects.dbf").size(), 1u);
}

TEST_F(DemoProject, TheSameSeedGivesTheSameFiles) {
    const fs::path again = dir.path / "again";
    const Result<demo::tdemosummary> made = demo::MakeDemoProject(again);
    ASSERT_TRUE(made.ok()) << Win1251ToUtf8(made.status().message());
    for (const char* file : {"MT2025.A", "MTpo.DBF", "MTdv.DBF", "MTco.DBF"})
        EXPECT_TRUE(test::ReadBytes(again / "data" / "demo" / file) == test::ReadBytes(DemoFolder() / file)) << file;
}

} // namespace
} // namespace qm
