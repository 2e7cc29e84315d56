// The demo project's round trip through ZEM 2.11 in the main window: "Запис като" › "ZEM
// 2.11", then "Проекти" › "Добави проект" reads the file into a new project, whose tables
// python's dbfread compares with the demo's column by column (zemroundtrip.py) and whose
// error table it finds empty. A composition area over its stand's area is what the data test
// finds before the export and what the import then reports.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/forms/projcad.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/forest/keys.h"
#include "db/tables/dbfields.h"
#include "forest/numbering.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemimport.h"
#include "reports/equalize.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/errtablerows.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ZemRoundTrip : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
    }
    // "Запис като" › "ZEM 2.11" of the demo, then "Проекти" › "Добави проект": the new
    // project's map, in the window the import opened.
    const tafile* ExportAndAdd(tscriptedzemprompts& prompts) {
        fs::create_directories(dir.path / "out");
        const std::string zem = dir.Folder() + "out/MT2025.zem";
        chosen = {QString::fromStdString(zem)};
        form->Action(QStringLiteral("ZEM 2.11"))->trigger();
        EXPECT_TRUE(fs::exists(zem));
        form->ZemPromptsHook = &prompts;
        const auto added = OnceOnDialog<Tfprojcad>([](Tfprojcad& register_) {
            register_.AddProjectButton->click();
            register_.reject();
        });
        form->Action(QStringLiteral("Проекти"))->trigger();
        EXPECT_TRUE(*added);
        EXPECT_EQ(form->MapWindows().size(), 2) << ::testing::PrintToString(test::DialogTexts(dialogs));
        EXPECT_TRUE(WaitIdle());
        if (form->MapWindows().size() != 2) return nullptr;
        return Window()->Child().CurFile();
    }
    // The error table beside a map as python's dbfread reads it: one line per live row
    // "COD table nom OTDEL/POD" (keys trimmed), then "deleted <count>".
    static std::string ErrorTable(const std::string& mapFile) {
        const fs::path map(mapFile);
        fs::path table;
        for (const auto& entry : fs::directory_iterator(map.parent_path()))
            if (QString::fromStdString(entry.path().filename().string())
                    .compare(QString::fromStdString(map.stem().string() + "er.dbf"), Qt::CaseInsensitive) == 0)
                table = entry.path();
        if (table.empty()) return "no table";
        return test::RunCapture(
            "/usr/bin/python3 -c 'import dbfread, sys\n"
            "t = dbfread.DBF(sys.argv[1], encoding=\"cp1251\")\n"
            "for r in t: print(r[\"COD\"], r[\"table\"], r[\"nom\"], r[\"OTDEL\"].strip() + \"/\" + "
            "r[\"POD\"].strip())\n"
            "print(\"deleted\", len(list(t.deleted)))' " +
            table.string());
    }
    // The rows of an error table of one code as "table nom OTDEL/POD", sorted.
    static std::string ErrorRows(const std::string& mapFile, int code) {
        std::istringstream lines(ErrorTable(mapFile));
        std::vector<std::string> rows;
        const std::string prefix = std::to_string(code) + " ";
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(prefix)) rows.push_back(line.substr(prefix.size()));
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string& row : rows)
            text += row + "\n";
        return text;
    }
    // The differences zemroundtrip.py finds between the demo and the imported project.
    std::vector<std::string> Differences(const tafile& imported) {
        const std::string script =
            (fs::path(QM_TEST_FIXTURES).parent_path() / "app" / "forms" / "zemroundtrip.py").string();
        const std::string report = test::RunCapture("/usr/bin/python3 " + script + " MT " + dir.Folder() +
                                                    "data/demo " + fs::path(imported.FileName).parent_path().string());
        std::istringstream lines(report);
        std::vector<std::string> differences;
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("compared ")) differences.push_back(line);
        return differences;
    }
    tafile& Demo() { return *Window()->Child().CurFile(); }
    std::string LastMessage() const {
        const std::vector<std::string> texts = test::DialogTexts(dialogs);
        return texts.empty() ? std::string() : texts.back();
    }
    QStringList chosen;
};

TEST_F(ZemRoundTrip, TheDemoComesBackFromZem211WithEveryColumnTheFileCarries) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // The data test on the demo finds nothing: what it passes, the exchange carries whole.
    form->Action(QStringLiteral("Тест на данните"))->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastMessage(), "Тест на данните: не са намерени грешки.");

    // "Проекти" › "Добави проект": the file becomes a project of its own, in a new window.
    tscriptedzemprompts prompts;
    dialogs.asked.clear();
    const tafile* added = ExportAndAdd(prompts);
    ASSERT_NE(added, nullptr);
    const tafile& imported = *added;
    const fs::path project = fs::path(imported.FileName).parent_path();
    ASSERT_NE(project, dir.path / "data" / "demo");
    EXPECT_TRUE(prompts.Asked.empty()) << "a new project holds no data to replace";

    const std::string script =
        (fs::path(QM_TEST_FIXTURES).parent_path() / "app" / "forms" / "zemroundtrip.py").string();
    const std::string report =
        test::RunCapture("/usr/bin/python3 " + script + " MT " + dir.Folder() + "data/demo " + project.string());
    std::istringstream lines(report);
    std::vector<std::string> differences;
    std::string summary;
    for (std::string line; std::getline(lines, line);)
        (line.starts_with("compared ") ? summary : differences.emplace_back()) = line;
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << report;
    EXPECT_TRUE(summary.starts_with("compared ")) << report;

    // Nothing of the file was refused or found missing (the glades have no forest kind), and
    // the import said nothing of errors.
    EXPECT_EQ(ErrorTable(imported.FileName), "deleted 0\n");
    for (const std::string& text : test::DialogTexts(dialogs))
        EXPECT_EQ(text.find("списъка на грешките"), std::string::npos) << text;
}

// A composition row of 1/а over the stand's 4,79 ha, as a cut leaves it: the data test finds
// it (213 for the composition's AREA, as the import would give it), and once mended, says
// it found nothing though the error table keeps the row deleted. Left so and exported, the
// import reads it as 213 with a stored 0 and says how many errors it wrote and where.
TEST_F(ZemRoundTrip, ACompositionOverItsStandIsFoundBeforeTheExportAndReportedByTheImport) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    tafile& demo = *Window()->Child().CurFile();
    ASSERT_TRUE(demo.Gs && demo.Gs->co);
    tcorec row;
    ASSERT_TRUE(demo.Gs->co->FindRow("1", W1251("а"), row, 1));
    ASSERT_DOUBLE_EQ(row.ar, 3.4);
    auto setArea = [&](double area) {
        row.ar = area;
        demo.Gs->co->PutRow("1", W1251("а"), row, 1);
    };
    auto dataTest = [&] {
        form->Action(QStringLiteral("Тест на данните"))->trigger();
        EXPECT_TRUE(WaitIdle());
        return LastMessage();
    };

    setArea(4.9);
    EXPECT_EQ(dataTest(), "Тест на данните: в списъка на грешките има 1 записа.");
    EXPECT_EQ(ErrorTable(demo.FileName), "213 6 8 1/а\ndeleted 0\n");
    // Its area to the tenth the exchange writes (4,8 of 4,79 ha) is no excess.
    setArea(4.8);
    EXPECT_EQ(dataTest(), "Тест на данните: не са намерени грешки.");
    // The mended row stays in the file, deleted: the count is of the live rows.
    EXPECT_EQ(ErrorTable(demo.FileName), "deleted 1\n");

    setArea(4.9);
    tscriptedzemprompts prompts;
    dialogs.asked.clear();
    const tafile* imported = ExportAndAdd(prompts);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(ErrorTable(imported->FileName), "213 6 8 1/а\ndeleted 0\n");
    EXPECT_EQ(LastMessage(), "Вносът на " + dir.Folder() +
                                 "out/MT2025.zem завърши: в списъка на грешките има 1 записа (Данни › Списък на "
                                 "грешките).");
    tcorec stored;
    ASSERT_TRUE(imported->Gs->co->FindRow("1", W1251("а"), stored, 1));
    EXPECT_EQ(stored.ar, 0);
}

// The demo with every compartment equalised as its planimetry sheet does it, through ZEM
// 2.11 and back: the file carries areas but no hectares, and the import gives each
// sub-compartment its XA by the same rule, so that every compartment's XA is the sum of its
// parts' XA and every part reads as it did in the demo.
TEST_F(ZemRoundTrip, AnEqualisedDemoComesBackWithCompartmentsThatAddUp) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    tafile& demo = Demo();
    ASSERT_TRUE(demo.Gs && demo.Gs->O && demo.Gs->O->CheckOpen());
    const std::string folder = dir.Folder() + "data/demo/";
    const std::string code = TrimSpaces(demo.Gs->code);
    std::vector<std::string> otdels;
    DbfTable& o = demo.Gs->O->Table();
    for (o.First(); o.HasRecord() && !o.Eof(); o.Next())
        otdels.push_back(FieldStr(o, BindField(o, "OTDEL")));
    ASSERT_FALSE(otdels.empty());
    for (const std::string& otdel : otdels)
        ASSERT_TRUE(EqualizeAndStoreCompartment(folder, code + "o.dbf", code + "po.dbf", otdel).ok()) << otdel;

    tscriptedzemprompts prompts;
    dialogs.asked.clear();
    const tafile* imported = ExportAndAdd(prompts);
    ASSERT_NE(imported, nullptr);
    const std::vector<std::string> differences = Differences(*imported);
    std::string shown;
    for (const std::string& line : differences)
        shown += line + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << shown;
    EXPECT_EQ(ErrorTable(imported->FileName), "deleted 0\n");
}

// A stand whose forest kind and first purpose were never typed (as "Нов" leaves them): the
// data test finds every value the import of its own export then reports missing (221, with
// the same tables and fields), and the demo as shipped gives neither any.
TEST_F(ZemRoundTrip, TheDataTestFindsTheValuesTheImportReportsMissing) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    tafile& demo = Demo();
    ASSERT_TRUE(demo.Gs && demo.Gs->po);
    totdel* otdel = nullptr;
    ASSERT_TRUE(demo.FindOtdelTrimmed("27", otdel));
    // Its first stand, which has a forest kind.
    std::string pod;
    tpodrec row;
    for (const tcontour* c = otdel->Pods; c && pod.empty(); c = c->Next)
        if (demo.Gs->po->FindPod("27", OemToAnsiStr(TrimSpaces(c->Name)), false, row) && row.vp > 0 && row.vp < 7)
            pod = OemToAnsiStr(TrimSpaces(c->Name));
    ASSERT_FALSE(pod.empty());
    row.vg = 0;
    row.preds[0] = 0;
    demo.Gs->po->PutPod("27", pod, false, row);

    form->Action(QStringLiteral("Тест на данните"))->trigger();
    ASSERT_TRUE(WaitIdle());
    const std::string found = ErrorRows(demo.FileName, 221);
    // VIDGORA and PREDNA of PODOTDELI, PURPOSE1 of PODOTDELI1.
    const std::string key = "27/" + Win1251ToUtf8(pod);
    EXPECT_EQ(found, "3 6 " + key + "\n3 9 " + key + "\n4 56 " + key + "\n");

    tscriptedzemprompts prompts;
    const tafile* imported = ExportAndAdd(prompts);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(ErrorRows(imported->FileName, 221), found);
    // Nothing else.
    const std::string all = ErrorTable(imported->FileName);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4) << all;
}

// A sub-compartment that has rows but no contour ("Нов" in the sub-compartment form, never
// drawn) has nothing to stand for in the file: the export says which ones it left out.
TEST_F(ZemRoundTrip, RowsWithoutAContourAreNamedByTheExport) {
    tafile& demo = Demo();
    ASSERT_TRUE(demo.Gs && demo.Gs->po);
    tpodrec row;
    for (const char* pod : {"я", "ю"}) {
        row.Clear("27", W1251(pod));
        row.vt = 2;
        row.vp = 1;
        demo.Gs->po->PutPod("27", W1251(pod), false, row);
    }
    fs::create_directories(dir.path / "out");
    chosen = {QString::fromStdString(dir.Folder() + "out/MT2025.zem")};
    dialogs.asked.clear();
    form->Action(QStringLiteral("ZEM 2.11"))->trigger();
    ASSERT_TRUE(WaitIdle());
    const std::vector<std::string> texts = test::DialogTexts(dialogs);
    ASSERT_EQ(texts.size(), 1) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "Подотдели с данни в таблиците, но без контур на картата, не са записани във файла (2): "
                        "27/ю, 27/я.");
    EXPECT_TRUE(fs::exists(dir.path / "out" / "MT2025.zem"));
}

// Stands that the data test passed and whose export the import then reported: a name with a
// Latin letter (223) and a territory the project lacks or whose EKATTE names no settlement
// (220). The data test finds them by the import's own rule, with the same code, table and
// field; the demo's other stands, Cyrillic and in known territories, give neither. The
// export refuses a stand whose territory the project lacks, naming it, and writes nothing:
// written as 00000, it came back in a nameless territory numbered before the project's
// own. Given its territory again, the project goes out; the import names the Latin "1a"
// once, as the data test does (not once for each of its rows in four tables), and every
// stand comes back in the territory of its code (python's dbfread reads both projects).
TEST_F(ZemRoundTrip, TheDataTestFindsTheNamesAndTerritoriesTheImportReports) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    tafile& demo = Demo();
    ASSERT_TRUE(demo.Gs && demo.Gs->po && demo.Gs->ze);
    constexpr int32_t kMissingTerritory = 99, kUnknownEkatte = 98;
    ASSERT_TRUE(GetZemlName("99998").empty());
    ASSERT_TRUE(demo.Gs->ze->PutZeml(kUnknownEkatte, "99998", W1251("Никое")).ok());
    totdel* otdel = nullptr;
    ASSERT_TRUE(demo.FindOtdelTrimmed("27", otdel));
    std::vector<std::string> pods; // Windows-1251
    for (const tcontour* c = otdel->Pods; c; c = c->Next) {
        const std::string pod = OemToAnsiStr(TrimSpaces(c->Name));
        if (!pod.empty() && std::find(pods.begin(), pods.end(), pod) == pods.end()) pods.push_back(pod);
    }
    ASSERT_GE(pods.size(), 3u);
    const auto setTerritory = [&](const std::string& pod, int32_t zeml) {
        tpodrec row;
        ASSERT_TRUE(demo.Gs->po->FindPod("27", pod, false, row)) << pod;
        row.zeml = zeml;
        demo.Gs->po->PutPod("27", pod, false, row);
    };
    tpodrec lacking;
    ASSERT_TRUE(demo.Gs->po->FindPod("27", pods[1], false, lacking));
    const int32_t ownTerritory = lacking.zeml;
    struct tcase {
        std::string pod;
        std::string renamed; // "" keeps the name
        int32_t zeml;        // 0 keeps the territory
        std::string found;   // "code table nom", the data test's and the import's
    };
    const tcase cases[] = {
        {pods[0], "1a", 0, "223 3 0"},
        {pods[1], "", kMissingTerritory, "220 4 0"},
        {pods[2], "", kUnknownEkatte, "220 4 0"},
    };
    const tinventory inv{fs::path(demo.FileName).parent_path().string() + "/", demo.Gs->code,
                         fs::path(demo.Gs->po->TableName()).filename().string()};
    std::vector<std::string> expected;
    for (const tcase& c : cases) {
        std::string pod = c.pod;
        if (!c.renamed.empty()) {
            ASSERT_TRUE(RenamePodRows(inv, OtdelKey("27"), PodKey(pod), OtdelKey("27"), PodKey(c.renamed)).ok());
            ASSERT_TRUE(demo.RenamePod("27", AnsiToOemStr(pod), c.renamed, "27"));
            pod = c.renamed;
        }
        if (c.zeml) setTerritory(pod, c.zeml);
        expected.push_back(c.found + " 27/" + Win1251ToUtf8(pod));
    }
    std::sort(expected.begin(), expected.end());

    form->Action(QStringLiteral("Тест на данните"))->trigger();
    ASSERT_TRUE(WaitIdle());
    // Every 220 and 223 row as "code table nom OTDEL/POD", sorted.
    const auto rows = [](const std::string& mapFile) {
        std::vector<std::string> found;
        for (const int code : {220, 223}) {
            std::istringstream lines(ErrorRows(mapFile, code));
            for (std::string line; std::getline(lines, line);)
                found.push_back(std::to_string(code) + " " + line);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(rows(demo.FileName), expected);

    // "Запис като" › "ZEM 2.11" names the stand of the missing territory and writes nothing,
    // however often it is asked.
    fs::create_directories(dir.path / "out");
    const std::string zem = dir.Folder() + "out/MT2025.zem";
    chosen = {QString::fromStdString(zem)};
    const std::string refusal = "Файлът не е записан: землищата на подотдели липсват в таблицата на землищата (1): "
                                "27/" +
                                Win1251ToUtf8(pods[1]) + " (землище 99). Задайте им землище и запишете отново.";
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialogs.asked.clear();
        form->Action(QStringLiteral("ZEM 2.11"))->trigger();
        EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{refusal});
        EXPECT_FALSE(fs::exists(zem));
        EXPECT_FALSE(fs::exists(dir.path / "out" / "MT2025.prt"));
    }

    setTerritory(pods[1], ownTerritory);
    expected.erase(std::find(expected.begin(), expected.end(), "220 4 0 27/" + Win1251ToUtf8(pods[1])));
    tscriptedzemprompts prompts;
    const tafile* imported = ExportAndAdd(prompts);
    ASSERT_NE(imported, nullptr);
    const std::string all = ErrorTable(imported->FileName);
    EXPECT_EQ(rows(imported->FileName), expected) << all;
    // The renamed stand kept its rows: nothing else.
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("220 ") || line.starts_with("223 ") || line == "deleted 0") << line;

    // Each stand's territory code in both projects, and the territories the new project
    // holds: every stand is where it was, and no territory without a code came with them.
    const std::string territories =
        test::RunCapture("/usr/bin/python3 -c 'import dbfread, os, sys\n"
                         "def table(folder, code):\n"
                         "    name = [n for n in os.listdir(folder) if n.lower() == \"mt\" + code + \".dbf\"][0]\n"
                         "    return dbfread.DBF(os.path.join(folder, name), encoding=\"cp1251\")\n"
                         "def stands(folder):\n"
                         "    codes = {r[\"ZEML\"]: r[\"EKNM\"].strip() for r in table(folder, \"ze\")}\n"
                         "    return {(r[\"OTDEL\"].strip(), r[\"POD\"].strip()): codes.get(r[\"ZEML\"], \"none\")\n"
                         "            for r in table(folder, \"po\")}\n"
                         "before, after = stands(sys.argv[1]), stands(sys.argv[2])\n"
                         "print(len(before), len(after))\n"
                         "for k in sorted(before):\n"
                         "    if before[k] != after.get(k): print(\"/\".join(k), before[k], after.get(k))\n"
                         "print(\"ze\", *sorted(r[\"EKNM\"].strip() for r in table(sys.argv[2], \"ze\")))' " +
                         dir.Folder() + "data/demo " + fs::path(imported->FileName).parent_path().string());
    std::istringstream found(territories);
    std::vector<std::string> printed;
    for (std::string line; std::getline(found, line);)
        printed.push_back(line);
    ASSERT_EQ(printed.size(), 2u) << territories;
    std::istringstream sizes(printed[0]);
    size_t before = 0, after = 0;
    sizes >> before >> after;
    EXPECT_GT(before, 0u) << territories;
    EXPECT_EQ(after, before) << territories;
    EXPECT_EQ(printed[1], "ze 99901 99902 99998") << territories;
}

} // namespace
} // namespace qm
