// The import of a ZEM file into a new project folder: a 2.11 file written by the program
// comes back with its geometry, names and rows; a refused file touches nothing; tables that
// hold data are emptied only when the user says so.
#include "core/angles.h"
#include "db/forest/invtables.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/zem/zemprescan.h"
#include "mapio/zem/zemwriter.h"
#include "tests/mapio/zem/zemreadfixture.h"
#include "tests/support/errtablerows.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/folderfiles.h"
#include "tests/support/peerprocess.h"
#include "tests/support/peers.h"
#include "tests/support/stopafter.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ErrRow;

class ZemImport : public test::ZemReadTest {
protected:
    void SetUp() override {
        ZemReadTest::SetUp();
        Nom().LineTypes[71].ZemCode = 174; // the bars of fraction labels come back as lines
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> list;
        for (const DialogRequest& r : dialogs.asked)
            list.push_back(Win1251ToUtf8(r.text));
        return list;
    }
    fs::path Project() const { return fs::path(Engine().DataFolder) / "BL_2024"; }
    // Every file under the data folder with its bytes.
    std::map<std::string, std::string> DataFiles() const { return test::FilesUnder(Engine().DataFolder); }

    tscriptedzemprompts prompts;
};

// The vertex lists of the lines of a type, in a canonical order.
std::vector<std::vector<std::pair<float, float>>> LinesOf(const tafile& doc, int type) {
    std::vector<std::vector<std::pair<float, float>>> lines;
    for (const tline* line = doc.LineChains[size_t(type)].Head; line; line = line->Next) {
        std::vector<std::pair<float, float>> points;
        for (int32_t p = line->First; p <= line->Last; ++p)
            points.emplace_back(line->Vertex(p).x, line->Vertex(p).y);
        lines.push_back(points);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The text of that type and content; none when the document has none.
const ttext* FindText(const tafile& doc, int type, const std::string& string) {
    for (const ttext* text = doc.TextChains[size_t(type)]; text; text = text->Next)
        if (text->Text == string) return text;
    return nullptr;
}

// Compartment, name, area and enclosing sub-compartment of every contour, in order.
std::vector<std::string> ContoursOf(const tafile& doc) {
    std::vector<std::string> list;
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (const tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next)
            list.push_back(MikToUtf8(doc.Otdels->At(i)->Number) + "/" + MikToUtf8(c->Name) + " " +
                           std::to_string(std::lround(c->Area)) +
                           (c->CutLink ? " in " + c->CutLink->OtdelNo + "/" + c->CutLink->PodName : ""));
    return list;
}

// Text in UTF-8 is told from the format's MIK by its Cyrillic letters and well-formed
// sequences; MIK letters alone never form UTF-8.
TEST(ZemLooksUtf8, CyrillicUtf8IsToldFromMik) {
    const struct {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"MIK letters", Utf8ToMik("D 1,\"БЛ\",\"а\"\n"), false},
        {"ASCII only", "HEADER\nVERSION 2.11\n", false},
        {"UTF-8 Cyrillic", "D 1,\"БЛ\",\"а\"\n", true},
        {"UTF-8 without Cyrillic", "T 1 \"\xC2\xB0\"\n", false},
        {"UTF-8 Cyrillic and one MIK letter", "D 1,\"БЛ\"\n" + Utf8ToMik("а"), false},
        {"cut inside a letter", std::string("D \"Б") + "\xD0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zem::ZemLooksUtf8(c.bytes), c.utf8);
    }
}

TEST_F(ZemImport, AFileWrittenAs211ComesBackWithItsGeometryNamesAndRows) {
    tafile source(nullptr);
    BuildSample(source);
    fs::create_directories(dir.path / "out");
    const std::string zem = (dir.path / "out" / "LES.zem").string();
    ASSERT_TRUE(ExportZem(source, zem, 4).ok());
    dialogs.asked.clear();

    tafile doc(nullptr);
    ASSERT_TRUE(ImportZem(doc, zem, nullptr, prompts));
    EXPECT_TRUE(prompts.Asked.empty()) << "no data to replace";
    const std::string map = (Project() / "LES.A").string();
    EXPECT_EQ(doc.FileName, map);
    EXPECT_EQ(test::ReadBytes(Project() / "LES.zem"), test::ReadBytes(zem));

    // The saved map opens with what the file held.
    tafile opened(nullptr);
    const Result<tmapfilereport> loaded = LoadForestMap(opened, map, {});
    ASSERT_TRUE(loaded.ok()) << loaded.status().message();
    for (const tafile* read : {&doc, &opened}) {
        EXPECT_EQ(LinesOf(*read, 2), LinesOf(source, 2));
        EXPECT_EQ(LinesOf(*read, 25), LinesOf(source, 25));
        EXPECT_EQ(LinesOf(*read, 73), LinesOf(source, 30)) << "a double road of type 30";
        ASSERT_NE(read->LineChains[73].Head, nullptr);
        EXPECT_EQ(read->LineChains[73].Head->DoubleRoad, 1);
        EXPECT_FLOAT_EQ(read->LineChains[25].Head->Value, 4);
        // The linear object is not exchanged; every other contour is.
        EXPECT_EQ(ContoursOf(*read),
                  (std::vector<std::string>{"1/1 9200", "1/1 10000", "1/2 400 in 1/1", "1/3 400 in 1/1", "2/а 10000"}));
        EXPECT_EQ(read->Origin.X, source.Origin.X);
        EXPECT_EQ(read->Origin.Y, source.Origin.Y);
        EXPECT_EQ(read->CoordSystem, 3);
        ASSERT_NE(read->UzChains[1], nullptr);
        EXPECT_FLOAT_EQ(read->UzChains[1]->X, 50);
        ASSERT_NE(read->UzChains[20], nullptr);
        // Angles go through grads with three decimals.
        EXPECT_NEAR(std::remainder(read->UzChains[20]->Angle - source.UzChains[20]->Angle, 2 * std::numbers::pi), 0,
                    1e-4);
        // The texts stand at their lower-left corners.
        const ttext* bor = FindText(*read, 1, Mik("Бор"));
        ASSERT_NE(bor, nullptr);
        EXPECT_FLOAT_EQ(bor->X, 87.25f);
        EXPECT_FLOAT_EQ(bor->Y, 190);
        EXPECT_EQ(bor->Style, 0);
        const ttext* x = FindText(*read, 10, "x");
        ASSERT_NE(x, nullptr);
        EXPECT_NEAR(std::remainder(x->Angle - std::numbers::pi, 2 * std::numbers::pi), 0, 1e-4);
        EXPECT_NE(FindText(*read, 10, "12.5"), nullptr) << "a fraction label's texts";
        EXPECT_EQ(LinesOf(*read, 71),
                  (std::vector<std::vector<std::pair<float, float>>>{{{288.75f, 400}, {311.25f, 400}}}));
    }
    EXPECT_EQ(opened.ZemFile, (Project() / "LES.zem").string());
    EXPECT_EQ(opened.ZemProgram, "Quillmarsh V1.00");

    // The rows of the enterprise's tables.
    tgs& gs = *doc.Gs;
    EXPECT_EQ(gs.code, "BL");
    tpodrec pod;
    ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
    EXPECT_EQ(pod.vt, 2);
    EXPECT_EQ(pod.vp, 3);
    EXPECT_EQ(pod.preds, (std::array<int32_t, 10>{12, 13, 14, 15, 16, 17, 18, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(pod.larea, 1.9);
    EXPECT_EQ(pod.wiso, 850);
    EXPECT_EQ(pod.shema, Ansi("8Б2Ц"));
    EXPECT_EQ(pod.explan2, Ansi("ср"));
    EXPECT_EQ(pod.sechs, (std::array<int32_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_DOUBLE_EQ(pod.pcparea2, 1.5);
    EXPECT_TRUE(pod.naturah);
    EXPECT_EQ(pod.mestoob, 150);
    EXPECT_EQ(pod.zonanh, 1200);
    int32_t year = 0;
    EXPECT_TRUE(gs.po->GetIntField("1", "1", false, "SECHGOD", year));
    EXPECT_EQ(year, 2020);
    std::string eknm, name;
    ASSERT_TRUE(gs.ze->GetZeml(pod.zeml, eknm, name));
    EXPECT_EQ(eknm, "04279");
    ASSERT_TRUE(gs.po->FindPod("2", Ansi("а"), false, pod));
    EXPECT_EQ(pod.vs, 99);
    EXPECT_EQ(pod.vp, 101);
    torec o;
    gs.O->FindOtdel("2", o);
    EXPECT_EQ(o.sl, 6);
    EXPECT_EQ(o.tu, 2);
    EXPECT_EQ(o.po, 1);
    EXPECT_EQ(o.vt, 2);
    EXPECT_EQ(gs.tu->GetName(1), Ansi("Бор; Ела"));
    tdvrec dv;
    ASSERT_TRUE(gs.dv->FindRow("1", "1", dv, 1));
    EXPECT_EQ(dv.hoardk, 260);
    EXPECT_EQ(dv.damrange, "1-2;3");
    EXPECT_FALSE(gs.dv->FindRow("1", "1", dv, 2));
    ASSERT_TRUE(gs.dv->FindRow("2", Ansi("а"), dv, 1));
    EXPECT_EQ(dv.dv, 287);
    tcorec co;
    ASSERT_TRUE(gs.co->FindRow("1", "1", co, 1));
    EXPECT_DOUBLE_EQ(co.ar, 1.2);
    EXPECT_EQ(co.shemal, Ansi("1Б"));

    // The error table: what the file lacks (the empty sub-compartment 1/3, whose territory
    // is written as 00000), then the rows of the map checks.
    Terrdbfile table;
    table.Init(map);
    std::vector<ErrRow> rows;
    for (const terrrec& r : test::ErrorRows(table))
        if (r.code < 111 || r.code >= 200)
            rows.push_back({r.code, TrimSpaces(r.otdel), TrimSpaces(r.pod), r.line, r.table, r.ipara, r.nom, r.rpara});
    const int podotdeli = 146, podotdeli1 = 226;                   // the lines of the sample's rows
    const std::vector<ErrRow> expected = {{105, "", "", 76, 0, 0}, // the line of a type without code
                                          {221, "1", "3", podotdeli, 3, 0, 5},
                                          {221, "1", "3", podotdeli, 3, 0, 6},
                                          {221, "1", "3", podotdeli, 3, 0, 7},
                                          {221, "1", "3", podotdeli, 3, 0, 9},
                                          {220, "1", "3", podotdeli1 + 2, 4},
                                          {221, "1", "3", podotdeli1 + 2, 4, 0, 9},
                                          {221, "1", "3", podotdeli1 + 2, 4, 0, 56}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// The file carries the contours' areas but no hectares: the import gives each
// sub-compartment its published area by the rule of the area equalisation, so that each
// compartment's XA, the rounded sum of its parts' square metres, is what its parts' XA add
// up to. Python's dbfread reads the tables.
TEST_F(ZemImport, EveryCompartmentIsTheSumOfItsSubCompartments) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    tafile source(nullptr);
    BuildSample(source);
    fs::create_directories(dir.path / "out");
    const std::string zem = (dir.path / "out" / "LES.zem").string();
    ASSERT_TRUE(ExportZem(source, zem, 4).ok());
    tafile doc(nullptr);
    ASSERT_TRUE(ImportZem(doc, zem, nullptr, prompts));
    const std::string read = test::RunCapture(
        "/usr/bin/python3 -c 'import dbfread, os, sys\n"
        "for t in (\"po\", \"o\"):\n"
        "    name = [n for n in os.listdir(sys.argv[1]) if n.lower() == \"bl\" + t + \".dbf\"][0]\n"
        "    for r in dbfread.DBF(os.path.join(sys.argv[1], name), encoding=\"cp1251\"):\n"
        "        print(t, r[\"OTDEL\"].strip() + \"/\" + r.get(\"POD\", \"\").strip(), int(r[\"AREA\"]), r[\"XA\"])' " +
        Project().string());
    // 1/1 rounds to 1.9 ha, 1/2 and 1/3 to nothing and are shown as 0.1 each; the compartment's
    // 2.0 ha takes the surplus tenth off its largest part.
    EXPECT_EQ(read, "po 1/1 19200 1.8\npo 1/2 400 0.1\npo 1/3 400 0.1\npo 2/а 10000 1.0\n"
                    "o 1/ 20000 2.0\no 2/ 10000 1.0\n");
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ZemImport, ARefusedFileTouchesNothing) {
    // An earlier import of the enterprise with its data and its copy of the file.
    fs::create_directories(Project());
    test::WriteBytes(Project() / "LES.zem", "old copy");
    {
        tgs gs;
        gs.Open("BL", (Project() / "LES.A").string());
        tpodrec pod;
        pod.Clear("1", "1");
        pod.vt = 7;
        gs.po->PutPod("1", "1", false, pod);
    }
    FreeProjectTables();
    const std::map<std::string, std::string> before = DataFiles();

    const std::string dl = "TABLE PODOTDELI";
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
        TMsgDlgType type = mtCustom; // an error box, where it matters
    } cases[] = {
        {"version 2.00",
         {"HEADER", "VERSION    2.00", "DATE       05.03.2024", "END_HEADER"},
         "Грешна версия 2.00 на файла %s",
         mtError},
        {"a version past every number",
         {"HEADER", "DATE       05.03.2024", "VERSION 2.1e99", "END_HEADER"},
         "Грешна версия 2.1e99 на файла %s",
         mtError},
        {"a header without its end",
         {"HEADER", "VERSION    2.11", "DATE       05.03.2024"},
         "Заглавният блок на файла %s не завършва с END_HEADER"},
        {"no enterprise code",
         {"HEADER", "VERSION    2.11", "DATE       05.03.2024", "END_HEADER", dl, "F DL C 2 0", "D 1,\"B\"",
          "END_TABLE"},
         "Липсва код на ДГС"},
        {"no year",
         {"HEADER", "VERSION    2.11", "END_HEADER", dl, "D 1,\"BL\"", "END_TABLE"},
         "Липсва година на проекта"},
        {"the file in UTF-8",
         {"HEADER", "VERSION    2.11", "DATE       05.03.2024", "END_HEADER", dl, "D 1,\"БЛ\"", "END_TABLE"},
         "Файлът %s е записан в UTF-8, а не в кодовата таблица на формата ZEM (MIK). Вносът не е започнат."},
        {"a reference point past the map's range",
         {"HEADER", "VERSION    2.11", "DATE       05.03.2024", "REFERENCE  4610000.000 1e300", "END_HEADER", dl,
          "D 1,\"BL\"", "END_TABLE"},
         "%s: Грешна отправна точка на ред 4: REFERENCE 4610000.000 1e300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.asked.clear();
        const fs::path file = dir.path / "in" / "LES.zem";
        fs::create_directories(file.parent_path());
        test::WriteBytes(file, Join(c.lines));
        tafile doc(nullptr);
        EXPECT_FALSE(ImportZem(doc, file.string(), nullptr, prompts));
        std::string message = c.message;
        if (const size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, file.string());
        EXPECT_EQ(Messages(), std::vector<std::string>{message});
        if (c.type == mtError) {
            EXPECT_EQ(dialogs.asked.at(0).type, mtError);
        }
        EXPECT_EQ(DataFiles(), before);
    }
    // A missing file.
    tafile doc(nullptr);
    dialogs.asked.clear();
    EXPECT_FALSE(ImportZem(doc, (dir.path / "none.zem").string(), nullptr, prompts));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Файлаt:" + (dir.path / "none.zem").string() + " не е намерен"});
}

TEST_F(ZemImport, TablesThatHoldDataAreEmptiedOnlyWhenTheUserSaysSo) {
    tafile source(nullptr);
    BuildSample(source);
    const std::string zem = (dir.path / "LES.zem").string();
    ASSERT_TRUE(ExportZem(source, zem, 4).ok());
    const auto oldData = [this] {
        tgs gs;
        gs.Open("BL", (Project() / "LES.A").string());
        tpodrec pod;
        return gs.po->FindPod("77", "1", false, pod);
    };
    {
        fs::create_directories(Project());
        tgs gs;
        gs.Open("BL", (Project() / "LES.A").string());
        tpodrec pod;
        pod.Clear("77", "1");
        gs.po->PutPod("77", "1", false, pod);
    }
    const struct {
        const char* name;
        int answer;
        int32_t confirm;
        bool imported;
    } cases[] = {{"Отказ", 0, mrYes, false},
                 {"Escape", -1, mrYes, false},
                 {"not sure", 1, mrNo, false},
                 {"replaced", 1, mrYes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Answers = {c.answer};
        prompts.Asked.clear();
        dialogs.asked.clear();
        dialogs.answers = {c.confirm};
        tafile doc(nullptr);
        EXPECT_EQ(ImportZem(doc, zem, nullptr, prompts), c.imported);
        EXPECT_EQ(prompts.Asked,
                  std::vector<std::string>{Ansi("В директорията вече има данни за ДГС ДГС Благоевград")});
        EXPECT_EQ(oldData(), !c.imported);
        EXPECT_EQ(fs::exists(Project() / "LES.A"), c.imported);
        EXPECT_EQ(fs::exists(Project() / "LES.zem"), c.imported) << "the file is copied only once accepted";
        FreeProjectTables();
    }
}

// An import stopped while the file is read or while the map is checked is no import: it
// says where it stopped, saves no map and leaves the enterprise's tables and the error
// table empty, as they were when the reading began.
TEST_F(ZemImport, AStoppedImportIsReportedAndLeavesNoHalfProject) {
    tafile source(nullptr);
    BuildSample(source);
    // Free lines enough for several thousand lines of the file, so that the reading itself
    // looks at the stop request.
    std::vector<tline*> free;
    for (int i = 0; i < 3000; ++i)
        free.push_back(MakeLine(source, {{float(i), 500}, {float(i), 510}}));
    InsertInOrder(source, free);
    const std::string zem = (dir.path / "LES.zem").string();
    ASSERT_TRUE(ExportZem(source, zem, 4).ok());
    int32_t total = 0;
    {
        tafile doc(nullptr);
        test::tstopafter whole;
        dialogs.asked.clear();
        ASSERT_TRUE(ImportZem(doc, zem, &whole, prompts)) << ::testing::PrintToString(Messages());
        total = whole.Calls;
        EXPECT_TRUE(whole.Shown);
        EXPECT_FALSE(whole.Lines.empty());
        EXPECT_EQ(whole.Lines.back(), W1251("Запис на файла"));
    }
    FreeProjectTables();
    fs::remove_all(Project());
    ASSERT_GT(total, 3);
    // The first call comes while the file is read; the last ones while the map is checked.
    for (int32_t at : {1, 2, total - 1, total}) {
        SCOPED_TRACE(at);
        dialogs.asked.clear();
        tafile doc(nullptr);
        test::tstopafter stop(at);
        EXPECT_FALSE(ImportZem(doc, zem, &stop, prompts));
        EXPECT_EQ(stop.Calls, at);
        EXPECT_FALSE(stop.Stopped());
        EXPECT_FALSE(stop.Shown) << "the message is not hidden behind the progress window";
        ASSERT_EQ(Messages().size(), 1u);
        // The place within the step that stopped: the line of the file, or the compartment
        // of the check.
        EXPECT_EQ(Messages()[0].rfind("Четене на " + zem + ": прекъснато при ", 0), 0u) << Messages()[0];
        if (at == 1) {
            EXPECT_NE(Messages()[0].find("при 4096 от "), std::string::npos) << Messages()[0];
        }
        EXPECT_NE(Messages()[0].find("проектът не е прочетен"), std::string::npos);
        EXPECT_FALSE(fs::exists(Project() / "LES.A"));
        tgs gs;
        gs.Open("BL", (Project() / "LES.A").string());
        EXPECT_TRUE(gs.AllEmpty());
        Terrdbfile errorTable;
        errorTable.Init((Project() / "LES.A").string());
        EXPECT_EQ(errorTable.RecordCount(), 0);
        FreeProjectTables();
    }
}

// A project of the enterprise with one sub-compartment row of an earlier import, and a
// file of many PODOTDELI rows for it.
class ZemImportFailures : public ZemImport {
protected:
    void SetUp() override {
        ZemImport::SetUp();
        fs::create_directories(Project());
        {
            tgs gs;
            gs.Open("BL", (Project() / "LES.A").string());
            tpodrec pod;
            pod.Clear("77", "1");
            pod.vt = 7;
            gs.po->PutPod("77", "1", false, pod);
        }
        FreeProjectTables();
        std::vector<std::string> rows;
        for (int i = 1; i <= 400; ++i)
            rows.push_back(PodRow(i, std::to_string(i), "1"));
        std::vector<std::string> lines = {"HEADER", "VERSION    2.11", "DATE       05.03.2024",
                                          "REFERENCE  4600000.000 9500000.000", "END_HEADER"};
        for (const std::string& line : Table(zem::TablePodotdeli, rows))
            lines.push_back(line);
        zem = (dir.path / "LES.zem").string();
        test::WriteBytes(zem, Join(lines));
        before = DataFiles();
    }
    // The row of the earlier import is there, and none of the file's.
    void ExpectTablesAsBefore() {
        tgs gs;
        gs.Open("BL", (Project() / "LES.A").string());
        tpodrec pod;
        EXPECT_TRUE(gs.po->FindPod("77", "1", false, pod));
        EXPECT_EQ(pod.vt, 7);
        EXPECT_FALSE(gs.po->FindPod("5", "1", false, pod));
        EXPECT_EQ(gs.po->RecordCount(), 1);
        FreeProjectTables();
    }

    std::string zem;
    std::map<std::string, std::string> before;
};

// A write that fails (a full disk: here the size the process may write) ends the import at
// once with one message that names the table and the cause, where each row used to bring
// a message of its own; the tables are as they were before the import and no map is saved.
TEST_F(ZemImportFailures, AFullDiskEndsTheImportWithOneMessage) {
    dialogs.asked.clear();
    prompts.Answers = {1};
    dialogs.answers = {mrYes};
    tafile doc(nullptr);
    {
        const test::tfilesizelimit full(48 * 1024);
        EXPECT_FALSE(ImportZem(doc, zem, nullptr, prompts));
    }
    ASSERT_EQ(Messages().size(), 2u) << ::testing::PrintToString(Messages()); // the question, then the failure
    const std::string failure = Messages()[1];
    EXPECT_EQ(failure.rfind("Вносът на " + zem + " е прекъснат: Таблица ", 0), 0u) << failure;
    EXPECT_NE(failure.find("po.DBF: не може да се запише: файлът е твърде голям"), std::string::npos) << failure;
    EXPECT_NE(failure.find("Таблиците на проекта са оставени, както бяха преди вноса."), std::string::npos);
    EXPECT_FALSE(fs::exists(Project() / "LES.A"));
    ExpectTablesAsBefore();
    // Nothing of the attempt is left beside the tables.
    for (const auto& entry : fs::directory_iterator(Project()))
        EXPECT_EQ(entry.path().filename().string().find("~tmp"), std::string::npos) << entry.path();
}

// A project another program has open is not imported into: one message, nothing touched.
TEST_F(ZemImportFailures, AProjectAnotherProgramHasOpenIsLeftAlone) {
    test::tpeerprocess other({QM_DBF_PEER, "hold", Project().string()});
    ASSERT_EQ(other.ReadLine(), "held");
    dialogs.asked.clear();
    tafile doc(nullptr);
    EXPECT_FALSE(ImportZem(doc, zem, nullptr, prompts));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Проектът в папката " + Project().string() +
                                                   " е отворен от друга програма. Вносът не е започнат."});
    EXPECT_EQ(DataFiles(), before);
}

// A project folder that cannot be written to: one message, and nothing is touched.
TEST_F(ZemImportFailures, AReadOnlyFolderIsToldOnce) {
    test::AsOrdinaryUser(dir.path, [&] {
        fs::permissions(Project(), fs::perms::owner_read | fs::perms::owner_exec);
        dialogs.asked.clear();
        tafile doc(nullptr);
        EXPECT_FALSE(ImportZem(doc, zem, nullptr, prompts));
        ASSERT_EQ(Messages().size(), 1u) << ::testing::PrintToString(Messages());
        EXPECT_EQ(Messages()[0].rfind("Вносът на " + zem + " не може да започне: ", 0), 0u) << Messages()[0];
        EXPECT_NE(Messages()[0].find("няма права за достъп"), std::string::npos) << Messages()[0];
        fs::permissions(Project(), fs::perms::owner_all);
        EXPECT_EQ(DataFiles(), before);
    });
}

} // namespace
} // namespace qm
