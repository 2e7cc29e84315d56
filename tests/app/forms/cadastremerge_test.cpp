// A territory read again and merged ("CAD кадастър" › "Смесване") on the demo project,
// offscreen: the one map that goes on drawing it holds each element once, as a first reading
// of the territory as it now is would; the parcels' areas in its table are those of a first
// reading. The oracles are python3 over the exchange files (tests/support/cadgeometry.py),
// over the saved map file (tests/support/cadmapfile.py) and over the territory's table.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/cadfile/cadimport.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"
#include "tests/app/forms/cadreadings.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/peers.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::Edited;

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// "easting northing" lines as whole centimetres, in order: the file gives centimetres, and
// the map's singles lie within a fraction of one of them.
std::vector<std::pair<int64_t, int64_t>> Centimetres(const std::string& text) {
    std::vector<std::pair<int64_t, int64_t>> out;
    std::istringstream in(text);
    for (double e = 0, n = 0; in >> e >> n;)
        out.emplace_back(std::llround(e * 100), std::llround(n * 100));
    std::sort(out.begin(), out.end());
    return out;
}

// The nested parcels and buildings of the fixture, with a survey point, a sign and two drawn
// texts beside them.
std::string Territory() {
    const std::string nested = test::ReadBytes(fs::path(QM_TEST_FIXTURES) / "cad" / "nested.cad");
    return Edited(nested,
                  {{"END_LAYER\r\n", "P 2 2001 4611035.00 326050.00 512.30 1 0.05 0.05 2 0.1 0 0 0 1 \"05.03.2024\" "
                                     "\"05.03.2024\"\r\n"
                                     "S 20 0 4611035.00 326055.00 50.0 1.0\r\n"
                                     "T 1 0 4611036.00 326050.00 0 0 0 100.0 CC\r\n\"Gorna livada\"\r\n"
                                     "T 1 0 4611036.00 326060.00 0 0 0 100.0 CC\r\n\"Dolna livada\"\r\n"
                                     "END_LAYER\r\n"}});
}

class CadastreMerge : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        InstallCadImport();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    fs::path DemoFolder() const { return dir.path / "data" / "demo"; }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // The file written under the name and read through "CAD кадастър"; an existing territory
    // is answered with the answer given, and every question after it with Да. F2 saves the
    // demo map then, as the testers did.
    void Read(const fs::path& file, const std::string& text, const QString& answer = {}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        chosen = {QString::fromStdString(file.string())};
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrYes);
        QTimer* answering = answer.isEmpty() ? nullptr : test::AnswerTerritory(form.get(), answer);
        Trigger("CAD кадастър");
        delete answering;
        Trigger("Запис на файл");
    }
    // The parcels' and buildings' areas in the territory's table: PLOST by NOMKE.
    std::map<std::string, double> Plost() {
        std::map<std::string, double> plost;
        for (const std::string& line :
             Lines(test::SupportScript("cadgeometry.py", "plost", DemoFolder() / "23481KE.DBF"))) {
            std::istringstream row(line);
            std::string nomke;
            row >> nomke >> plost[nomke];
        }
        return plost;
    }
    // The one attached map is the map file named, and it holds what a first reading of the
    // exchange file gives: as many elements of each kind, every vertex as often as the file
    // gives it, the same contours, and in memory as in its file.
    void HoldsAsRead(const fs::path& map, const fs::path& cad) {
        std::vector<std::string> listed;
        for (const auto& [path, visible] : Doc().CadFileList())
            listed.push_back(path);
        EXPECT_EQ(listed, std::vector<std::string>{"demo\\" + map.filename().string()});
        const std::string counts = test::SupportScript("cadmapfile.py", "counts", map);
        EXPECT_EQ(counts, test::SupportScript("cadgeometry.py", "counts", cad));
        EXPECT_EQ(Centimetres(test::SupportScript("cadmapfile.py", "vertices", map)),
                  Centimetres(test::SupportScript("cadgeometry.py", "vertices", cad)));
        std::vector<std::string> drawn = Lines(test::SupportScript("cadmapfile.py", "contours", map)), given;
        for (const std::string& line : Lines(test::SupportScript("cadgeometry.py", "areas", cad)))
            given.push_back(line.substr(0, line.find(' ')));
        EXPECT_EQ(drawn.size(), given.size()) << ::testing::PrintToString(drawn);
        // The window draws what the file holds.
        tafilec* attached = Doc().FindCadFile(map.string());
        ASSERT_NE(attached, nullptr);
        ASSERT_TRUE(tafilecs::LoadOnFirstUse(*attached).ok());
        EXPECT_EQ("lines " + std::to_string(attached->CountLines()) + "\ncontours " +
                      std::to_string(attached->CountContours()) + "\ntexts " + std::to_string(attached->CountTexts()),
                  counts.substr(0, counts.find("\nsigns")));
    }
    // The areas of the table are those python measures over the exchange file: each contour's
    // ring less the rings its CONTROL block puts inside it.
    void AreasAsRead(const fs::path& cad) {
        const std::map<std::string, double> plost = Plost();
        for (const std::string& line : Lines(test::SupportScript("cadgeometry.py", "net", cad))) {
            std::istringstream row(line);
            std::string ident;
            double net = 0;
            row >> ident >> net;
            ASSERT_TRUE(plost.count(test::CadKey(ident))) << ident;
            EXPECT_NEAR(plost.at(test::CadKey(ident)), net, 0.005 + 1e-9) << ident;
        }
    }

    QStringList chosen; // what the file dialogs answer
};

// The same file read again under other names and merged, twice, and then under the name of
// the map it made, which the window holds: the map is each time as after the first reading,
// where it held every element twice, then four times, and the parcel with a parcel inside
// and the building with a building inside lost the inner one's area once more each time.
TEST_F(CadastreMerge, AMapMergedWithItsOwnFileHoldsEachElementOnce) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const std::string text = Territory();
    const fs::path first = dir.path / "in" / "medium.cad";
    Read(first, text);
    HoldsAsRead(DemoFolder() / "medium.a", first);
    AreasAsRead(first);
    const std::map<std::string, double> once = Plost();
    ASSERT_EQ(once.size(), 9u);

    for (const char* name : {"copy.cad", "again.cad"}) {
        SCOPED_TRACE(name);
        Read(dir.path / "in" / name, text, QStringLiteral("Смесване"));
        const fs::path map = DemoFolder() / fs::path(name).replace_extension(".a");
        HoldsAsRead(map, first);
        EXPECT_EQ(Plost(), once);
    }
    // The same name as the map the window holds, as the office sends an updated file: read,
    // not refused as a map in the way.
    Read(dir.path / "office" / "again.cad", text, QStringLiteral("Смесване"));
    EXPECT_FALSE(Said("е отворен и не може да бъде заменен")) << ::testing::PrintToString(test::DialogTexts(dialogs));
    HoldsAsRead(DemoFolder() / "again.a", first);
    EXPECT_EQ(Plost(), once);
}

// An updated file of the territory under the name of its map: a parcel changed, one added,
// one left out (with a text). Merged, the map holds what a first reading of the file with
// the left-out parcel and text put back holds: the changed parcel as the file has it now, not
// beside its old self, the left-out one as before, and each line and text once; the areas
// are those of that file. Replaced, the map is the updated file alone. A file of another
// territory under that name is still refused.
TEST_F(CadastreMerge, AnUpdatedFileTakesThePlaceOfWhatItChangedAndKeepsWhatItLeftOut) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const std::string before = Territory();
    // 6846.185 moved at one corner; 6846.187 new.
    const std::string added = "L 146 19 0 0 0\r\n"
                              "1055 4611040.00 326050.00;1056 4611040.00 326070.00;1057 4611060.00 326070.00\r\n"
                              "L 146 20 0 0 0\r\n"
                              "1058 4611040.00 326050.00;1059 4611060.00 326050.00;1060 4611060.00 326070.00\r\n"
                              "C 1 6846.187 4611050.00 326060.00 1\r\n"
                              "19 20\r\n";
    const std::string whole =
        Edited(before, {{"1026 4611000.52 326080.33", "1026 4611002.52 326083.33"},
                        {"END_LAYER\r\n", added + "END_LAYER\r\n"},
                        {"D \"6846.343\",1,2,2000\r\n", "D \"6846.343\",1,2,2000\r\nD \"6846.187\",1,2,2000\r\n"}});
    // The file as the office sends it: 6846.343 and the second text left out.
    const std::string updated =
        Edited(whole, {{"L 146 17 0 0 0\r\n1049 4611045.33 326022.08;1050 4611045.41 326035.17;1051 4611060.26 "
                        "326035.09\r\nL 146 18 0 0 0\r\n1052 4611045.33 326022.08;1053 4611060.18 326021.96;1054 "
                        "4611060.26 326035.09\r\nC 1 6846.343 4611052.79 326028.58 1\r\n17 18\r\n",
                        ""},
                       {"CONTUR_AREA 6846.343 194.691\r\n", ""},
                       {"CONTUR_NESTED 6846.186 6846.342 6846.343", "CONTUR_NESTED 6846.186 6846.342"},
                       {"D \"6846.343\",1,2,2000\r\n", ""},
                       {"T 1 0 4611036.00 326060.00 0 0 0 100.0 CC\r\n\"Dolna livada\"\r\n", ""}});
    const fs::path oracle = dir.path / "oracle" / "whole.cad";
    fs::create_directories(oracle.parent_path());
    std::ofstream(oracle, std::ios::binary) << whole;

    Read(dir.path / "in" / "parcels.cad", before);
    ASSERT_NE(Doc().FindCadFile((DemoFolder() / "parcels.a").string()), nullptr);
    Read(dir.path / "office" / "parcels.cad", updated, QStringLiteral("Смесване"));
    EXPECT_FALSE(Said("е отворен и не може да бъде заменен")) << ::testing::PrintToString(test::DialogTexts(dialogs));
    HoldsAsRead(DemoFolder() / "parcels.a", oracle);
    AreasAsRead(oracle);

    // Of another territory, the map of that name is in the way: refused, and left as it is.
    const std::string kept = test::ReadBytes(DemoFolder() / "parcels.a");
    Read(dir.path / "other" / "parcels.cad", Edited(updated, {{"EKATTE 23481", "EKATTE 23482"}}),
         QStringLiteral("Смесване"));
    EXPECT_TRUE(Said("parcels.a е отворен и не може да бъде заменен."))
        << ::testing::PrintToString(test::DialogTexts(dialogs));
    EXPECT_EQ(test::ReadBytes(DemoFolder() / "parcels.a"), kept);

    // Replaced: the updated file alone.
    Read(dir.path / "office" / "parcels.cad", updated, QStringLiteral("Заместваване"));
    const fs::path alone = dir.path / "office" / "parcels.cad";
    HoldsAsRead(DemoFolder() / "parcels.a", alone);
    AreasAsRead(alone);
}

} // namespace
} // namespace qm
