// The acceptance protocol, the pre-compartment sheet, the taxation description, the
// management and planimetry sheets and the ownership mismatch list of a copy of the demo
// project, each to a PDF that pdftotext reads back; after the management sheet with
// equalisation, every compartment's parts add up to its area, whatever sheet prints next.
// Skipped when the demo has not been built.
#include "reports/equalize.h"
#include "reports/ogfrows.h"
#include "reports/runreport.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"

#include "db/codes/dmnom.h"
#include "db/codes/lookups.h"
#include "db/forest/dmdata.h"
#include "db/tables/dbfcache.h"
#include "map/elements/podlabel.h"
#include "platform/dbase/dbftable.h"
#include "platform/report/ndrfile.h"
#include "platform/report/reportfonts.h"
#include "platform/report/reportnumber.h"

#include "core/messagedialogs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

// The output dialog of a report whose "към WORD" writes the report's document into rtf;
// without a file it prints as the scripted one does.
class twordui : public test::tscriptedreportui {
public:
    std::string rtf;
    bool OutputSetup(treportcontext& c, treportsetup& s) override {
        if (rtf.empty() || !c.WordExport) return test::tscriptedreportui::OutputSetup(c, s);
        EXPECT_TRUE(c.WordExport(rtf).ok());
        return false;
    }
};

class DemoReports : public ::testing::Test {
protected:
    void SetUp() override {
        share = fs::path(QM_SHARE_DIR);
        const fs::path demo = share / "data" / "demo";
        if (!fs::exists(demo / "MT2025.A")) GTEST_SKIP() << "the demo project is not built";
        // The reports write into the project (the equalisation): they work on a copy.
        fs::copy(demo, project.path, fs::copy_options::recursive);
        // The reports write their work tables into the program folder: a copy of it, so that
        // tests seeding their own folders from the shipped one never meet a half-written file.
        fs::copy(share, program.path, fs::copy_options::recursive);
        Engine().ProgramFolder = program.path.string() + "/";
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2025} / 6 / 2}; };
        MakeDbfCache();
        doc = std::make_unique<tafile>(nullptr);
        doc->FileName = (project.path / "MT2025.A").string();
        doc->ZemFile = "MT2025.zem";
        doc->Gs = std::make_unique<tgs>();
        doc->Gs->Init("MT");
        scope = std::make_unique<DialogsScope>(dialogs);
        nom = std::make_unique<T_dmNom>();
        nom->FormCreate(Engine().ProgramFolder);
        dm = std::make_unique<T_DMData>(*nom, project.path.string() + "/", "MT");
        _DMData = dm.get();
        dialogs.asked.clear();
    }
    void TearDown() override {
        _DMData = nullptr;
        dm.reset();
        nom.reset();
        scope.reset();
        FreeLookupTables();
        FreeDbfCache();
    }
    // Runs the report to a PDF; its text as pdftotext reads it.
    std::string Run(uint8_t number) {
        ui.previews.clear();
        RunReport(number, doc.get(), "", 0, context, ui);
        EXPECT_TRUE(ui.messages.empty()) << int(number) << ": " << (ui.messages.empty() ? "" : ui.messages.front());
        EXPECT_EQ(ui.previews.size(), 1u) << int(number);
        if (ui.previews.empty()) return {};
        const std::string pdf = (out.path / ("report" + std::to_string(number) + ".pdf")).string();
        EXPECT_TRUE(WritePdfFile(ui.previews[0], pdf).ok());
        // QM_KEEP_REPORTS=<folder> keeps the PDFs to look at.
        if (const char* keep = std::getenv("QM_KEEP_REPORTS"))
            fs::copy_file(pdf, fs::path(keep) / ("demo-report" + std::to_string(number) + ".pdf"),
                          fs::copy_options::overwrite_existing);
        return test::RunCommand("pdftotext -layout " + pdf + " -");
    }
    // The report's document for the word processor (file name without folder) as LibreOffice
    // lays it out, read by pdftotext; empty when it could not be converted.
    std::string WordText(uint8_t number, const std::string& name) {
        twordui word;
        word.rtf = (out.path / name).string();
        RunReport(number, doc.get(), "", 0, context, word);
        const fs::path pdf = test::SofficeConvert(word.rtf, "pdf", out.path / "lo");
        EXPECT_FALSE(pdf.empty()) << name;
        fs::remove(word.rtf);
        return pdf.empty() ? std::string() : test::PdfText(pdf);
    }
    bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }
    // The tree-species and future-composition queries of the sub-compartment the table
    // stands on, as the sub-compartment form opens them.
    bool OpenSpeciesQueries() {
        for (tquery* q : {&dm->qDV, &dm->qCO}) {
            q->Close();
            q->SetSQL(std::string("select * from '") + (q == &dm->qDV ? "MTdv.DBF" : "MTco.DBF") +
                      "' where OTDEL=:o and POD=:p order by NUMBER");
            q->SetParam("o", dm->tpo.FieldByName("OTDEL").AsString());
            q->SetParam("p", dm->tpo.FieldByName("POD").AsString());
            if (!q->Open().ok()) return false;
        }
        return true;
    }

    test::EngineReset reset;
    test::TempDir program{"program"}, project, out;
    fs::path share;
    std::unique_ptr<tafile> doc;
    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
    std::unique_ptr<T_dmNom> nom;
    std::unique_ptr<T_DMData> dm;
    treportcontext context;
    test::tscriptedreportui ui;
};

// The rows of a printed ОГФ 1 in their order: the label and the total cell (the five
// forest-kind cells, the total and the share follow the label).
std::vector<std::pair<std::string, std::string>> Ogf1Rows(const std::string& text) {
    static const std::regex row(R"(^\s*(\S.*?)((?:\s+(?:-|[0-9]+,[0-9])){7})\s*$)");
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        std::istringstream cells(m[2].str());
        std::vector<std::string> cell{std::istream_iterator<std::string>(cells), {}};
        rows.emplace_back(m[1].str(), cell[5]);
    }
    return rows;
}

std::string TenthsText(int64_t hundredths) {
    const int64_t t = HundredthsToTenths(hundredths);
    return std::to_string(t / 10) + "," + std::to_string(t % 10);
}

// ОГФ 1 of the demo holds every hectare once, in the row of its land kind: the natural
// stands in the "Ест. пр." rows by the fullness of their second storey, the plantations in
// their own row of the stands, the clearings and glades with the unforested wooded land;
// its whole area is the balance's. The expected areas come from a plain scan of the
// sub-compartment and tree-species files.
TEST_F(DemoReports, Ogf1AgreesWithTheBalance) {
    std::map<std::pair<std::string, std::string>, int64_t> thinnest; // least second-storey fullness
    {
        DbfTable dv;
        ASSERT_TRUE(dv.Open(project.path / "MTdv.DBF").ok());
        const int o = dv.FieldIndex("OTDEL"), pod = dv.FieldIndex("POD"), et = dv.FieldIndex("ET"),
                  p = dv.FieldIndex("P");
        for (dv.First(); !dv.Eof(); dv.Next()) {
            const int64_t fullness = std::llround(dv.GetNumber(p).value);
            if (std::llround(dv.GetNumber(et).value) != 2 || fullness <= 0) continue;
            const auto key = std::pair{dv.GetString(o), dv.GetString(pod)};
            const auto it = thinnest.find(key);
            thinnest[key] = it == thinnest.end() ? fullness : std::min(it->second, fullness);
        }
    }
    // Hundredths of a hectare by land kind; natural stands (kinds 1 and 2) of a second storey
    // thinner than 0.4 apart.
    constexpr int kThin = -1;
    std::map<int, int64_t> area;
    {
        DbfTable po;
        ASSERT_TRUE(po.Open(project.path / "MTpo.DBF").ok());
        const int o = po.FieldIndex("OTDEL"), pod = po.FieldIndex("POD"), vp = po.FieldIndex("VP"),
                  larea = po.FieldIndex("LAREA");
        for (po.First(); !po.Eof(); po.Next()) {
            int kind = int(std::llround(po.GetNumber(vp).value));
            const auto it = thinnest.find({po.GetString(o), po.GetString(pod)});
            if ((kind == 1 || kind == 2) && it != thinnest.end() && it->second < 4) kind = kThin;
            area[kind] += std::llround(po.GetNumber(larea).value * 100);
        }
    }
    // The demo has cultures, clearings and glades: each must show in its row.
    for (int kind : {3, 7, 9})
        ASSERT_GT(area[kind], 0) << kind;

    const std::string balance = Run(8);
    QM_NEED_TOOL(!balance.empty(), "pdftotext");
    const std::string ogf1 = Run(9);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(balance, m, std::regex("Общо в ха:.* ([0-9]+,[0-9])\\s*\n"))) << balance;
    const std::string whole = m[1];
    ASSERT_TRUE(std::regex_search(ogf1, m, std::regex("всичко устроена площ:.* ([0-9]+,[0-9]) +100,0"))) << ogf1;
    EXPECT_EQ(m[1], whole);
    EXPECT_EQ(whole, "1492,6");

    std::map<std::string, int64_t> expected = {
        {"Ест. пр. 0.4-1.0", area[1] + area[2]},
        {"Култура", area[3]},
        {"Всичко насаждения:", area[kThin] + area[1] + area[2] + area[3] + area[4] + area[5]},
        {"Сечище", area[7]},
        {"Поляна", area[9]},
        {"Всичко незал. дървопр.:", area[7] + area[8] + area[9]},
    };
    if (area[kThin] != 0) expected["Ест. пр. 0.1-0.3"] = area[kThin];
    const auto rows = Ogf1Rows(ogf1);
    std::vector<std::string> labels;
    for (const auto& [label, total] : rows) {
        labels.push_back(label);
        if (const auto it = expected.find(label); it != expected.end()) {
            EXPECT_EQ(total, TenthsText(it->second)) << label;
        }
    }
    for (const auto& [label, hundredths] : expected)
        EXPECT_EQ(std::count(labels.begin(), labels.end(), label), 1) << label << "\n" << ogf1;
    // Each row in its block: the plantations with the stands, the clearings and glades after
    // the afforested area.
    const auto at = [&](const char* label) { return std::find(labels.begin(), labels.end(), label) - labels.begin(); };
    EXPECT_LT(at("Култура"), at("Всичко насаждения:"));
    EXPECT_GT(at("Сечище"), at("Всичко залесена площ:"));
    EXPECT_LT(at("Поляна"), at("Всичко незал. дървопр.:"));
}

// Every stand of ОГФ 1 is in ОГФ 2, 3 and 6: the demo files its stands under the forest
// kinds the forms count. ОГФ 2 and 6 sum the wooded area by the species' shares, ОГФ 3 the
// stock; the expected sums come from a plain scan of the files, rounded as the forms round
// (ОГФ 2 its exact total once, ОГФ 6 each fullness row).
TEST_F(DemoReports, EveryStandOfOgf1IsInOgf2And6) {
    std::map<std::pair<std::string, std::string>, int64_t> stands; // wooded area, tenths of a hectare
    std::map<std::pair<std::string, std::string>, int> kindOf;
    {
        DbfTable po;
        ASSERT_TRUE(po.Open(project.path / "MTpo.DBF").ok());
        const int o = po.FieldIndex("OTDEL"), pod = po.FieldIndex("POD"), vp = po.FieldIndex("VP"),
                  vg = po.FieldIndex("VG"), xa = po.FieldIndex("XA");
        for (po.First(); !po.Eof(); po.Next()) {
            if (std::llround(po.GetNumber(vp).value) >= 6) continue;
            const auto key = std::pair{po.GetString(o), po.GetString(pod)};
            stands[key] = std::llround(po.GetNumber(xa).value * 10);
            kindOf[key] = int(std::llround(po.GetNumber(vg).value));
        }
    }
    ASSERT_FALSE(stands.empty());
    int64_t area = 0, stock = 0;                              // hundredths of a hectare, cubic metres
    std::map<std::pair<int, int>, int64_t> byKindAndFullness; // hundredths
    {
        DbfTable dv;
        ASSERT_TRUE(dv.Open(project.path / "MTdv.DBF").ok());
        const int o = dv.FieldIndex("OTDEL"), pod = dv.FieldIndex("POD"), u = dv.FieldIndex("U"),
                  p = dv.FieldIndex("P"), hoard = dv.FieldIndex("HOARD");
        for (dv.First(); !dv.Eof(); dv.Next()) {
            const auto key = std::pair{dv.GetString(o), dv.GetString(pod)};
            const auto it = stands.find(key);
            if (it == stands.end()) continue;
            const int64_t part = it->second * std::llround(dv.GetNumber(u).value);
            area += part;
            stock += std::llround(dv.GetNumber(hoard).value);
            byKindAndFullness[{kindOf[key], int(std::llround(dv.GetNumber(p).value))}] += part;
        }
    }
    int64_t ogf6 = 0; // tenths
    for (const auto& [cell, hundredths] : byKindAndFullness) {
        ASSERT_TRUE(cell.first >= 1 && cell.first <= 7 && cell.second >= 1 && cell.second <= 10);
        ogf6 += HundredthsToTenths(hundredths);
    }

    QM_NEED_TOOL(!Run(15).empty(), "pdftotext");
    Run(16);
    Run(17);
    const togfrows& t = OgfRows();
    EXPECT_EQ(Win1251ToUtf8(t.ogf2[51].label), "Общо за всички видове гори");
    EXPECT_EQ(std::llround(t.ogf2[51].values[0] * 10), HundredthsToTenths(area));
    EXPECT_EQ(t.ogf3[51].values[0], stock);
    int64_t pages = 0;
    for (int kind = 1; kind <= 7; ++kind)
        pages += std::llround(t.ogf6[size_t((kind - 1) * 12 + 10)].values[13] * 10);
    EXPECT_EQ(pages, ogf6);
}

TEST_F(DemoReports, TheSixReportsPrint) {
    // The management sheet of every compartment, equalised first.
    dialogs.answers = {mrYes};
    context.ManagementSheetNumber = 0;
    std::string text = Run(13);
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    EXPECT_TRUE(Has(text, "Стопански лист №0")) << text;
    EXPECT_TRUE(Has(text, "Брой подотдели"));
    {
        std::map<std::string, int64_t> tenths, area, row;
        DbfTable po;
        ASSERT_TRUE(po.Open(project.path / "MTpo.DBF").ok());
        const int o = po.FieldIndex("OTDEL"), a = po.FieldIndex("AREA"), x = po.FieldIndex("XA");
        for (po.First(); !po.Eof(); po.Next()) {
            tenths[po.GetString(o)] += std::llround(po.GetNumber(x).value * 10);
            area[po.GetString(o)] += std::llround(po.GetNumber(a).value);
        }
        DbfTable compartments;
        ASSERT_TRUE(compartments.Open(project.path / "MTO.DBF").ok());
        const int co = compartments.FieldIndex("OTDEL"), cx = compartments.FieldIndex("XA");
        for (compartments.First(); !compartments.Eof(); compartments.Next())
            row[compartments.GetString(co)] = std::llround(compartments.GetNumber(cx).value * 10);
        ASSERT_FALSE(tenths.empty());
        // Each compartment's parts add up to its row, its rounded area or a step of the sheet.
        for (const auto& [otdel, t] : tenths) {
            EXPECT_EQ(t, row[otdel]) << otdel;
            EXPECT_LE(std::llabs(t - SquareMetresToTenths(area[otdel])), 1) << otdel;
        }
    }

    // The planimetry sheet of the compartment the form stands on.
    ASSERT_TRUE(dm->tOtdeli.Active());
    dm->tOtdeli.First();
    text = Run(14);
    EXPECT_TRUE(Has(text, "Планиметражна ведомост за отдел №1")) << text;
    EXPECT_TRUE(Has(text, "Общо:"));

    // The pre-compartment sheet of the compartment shown last.
    Engine().CurrentOtdelNumber = dm->tOtdeli.FieldByName("OTDEL").AsString();
    text = Run(10);
    EXPECT_TRUE(Has(text, "ПРЕДОТДЕЛЕН ЛИСТ")) << text;
    EXPECT_TRUE(Has(text, "ВСИЧКО В ОТДЕЛА"));

    // The taxation description of the first sub-compartment with species.
    ASSERT_TRUE(dm->tpo.Active());
    dm->tpo.First();
    ASSERT_TRUE(OpenSpeciesQueries());
    text = Run(11);
    EXPECT_TRUE(Has(text, "Таксационно описание")) << text;
    EXPECT_TRUE(Has(text, "Всичко"));
    EXPECT_TRUE(Has(text, "Система: Quillmarsh V1.00"));

    // The ownership mismatch list (the demo's share table is empty).
    text = Run(18);
    EXPECT_TRUE(Has(text, "Справка за несъответствие по вид собственост")) << text;

    // The protocol of a tested delivery.
    test::MakeDbf(project.path / "MT2025er.dbf", {DbfFieldDef{"COD", 'N', 3}}, {{12.0}, {140.0}, {250.0}});
    text = Run(1);
    EXPECT_TRUE(Has(text, "ПРОТОКОЛ")) << text;
    EXPECT_TRUE(Has(text, "Файл: MT2025.zem"));
}

// Compartment 1 of the demo (404 497 m² in eight stands whose areas round to 40,5 ha in all)
// shows one map area once its planimetry sheet has equalised it: the sheet's total and its
// own row of the compartment table (what its form shows; a plain scan of the file) read 40,4.
// The protocol's row and the compartment's map label, both its stands' 40,45 ha of the
// documents, read 40,5: the documents' sum as it reads, a half away from zero.
TEST_F(DemoReports, OneCompartmentShowsOneAreaOnceEqualised) {
    auto rowXa = [&] {
        DbfTable o;
        EXPECT_TRUE(o.Open(project.path / "MTO.DBF").ok());
        const int f = o.FieldIndex("OTDEL"), x = o.FieldIndex("XA");
        for (o.First(); !o.Eof(); o.Next())
            if (o.GetString(f) == "    1") return int64_t(std::llround(o.GetNumber(x).value * 10));
        return int64_t(-1);
    };
    ASSERT_EQ(rowXa(), 405);
    ASSERT_TRUE(dm->tOtdeli.Active());
    dm->tOtdeli.First();
    ASSERT_EQ(dm->tOtdeli.FieldByName("OTDEL").AsString(), "    1");
    const std::string sheet = Run(14);
    QM_NEED_TOOL(!sheet.empty(), "pdftotext");
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(Общо: 8 бр\.\s+40,4\b)"))) << sheet;
    EXPECT_EQ(rowXa(), 404);
    EXPECT_EQ(dm->tOtdeli.FieldByName("XA").AsFloat(), 40.4); // the open form reads it too

    test::MakeDbf(project.path / "MT2025er.dbf", {DbfFieldDef{"COD", 'N', 3}}, {{12.0}});
    const std::string protocol = Run(1);
    EXPECT_TRUE(std::regex_search(protocol, std::regex(R"(\n\s*1\s+8\s+40,5\s)"))) << protocol;
    // The protocol's column is the area by document, and says so.
    EXPECT_TRUE(Has(protocol, "Площ по док. (ха.)")) << protocol;

    EXPECT_EQ(LabelAreaText(404500.0), "40,5"); // 4,79 + 4,19 + 6,17 + ... ha of the documents
}

// After "Стопански лист" › "Да" the demo has one area per compartment: the row of the
// compartment table holds what its sub-compartments add up to (compartment 5 takes the
// project's surplus: 56,8 of its 569 182 m²), the compartments add up to the project's
// 1 492,6 ha, and the management sheet and every planimetry sheet print those figures
// whatever was printed before them. python over the tables is the oracle.
TEST_F(DemoReports, EveryCompartmentKeepsOneAreaWhateverSheetPrintsLast) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const fs::path script = out.path / "areas.py";
    {
        std::ofstream py(script);
        py << "import collections, dbfread, sys\n"
              "folder = sys.argv[1]\n"
              "parts = collections.Counter()\n"
              "for r in dbfread.DBF(folder + '/MTpo.DBF', encoding='cp1251'):\n"
              "    parts[r['OTDEL'].strip()] += round((r['XA'] or 0) * 10)\n"
              "total = 0\n"
              "for r in dbfread.DBF(folder + '/MTO.DBF', encoding='cp1251'):\n"
              "    o, x = r['OTDEL'].strip(), round((r['XA'] or 0) * 10)\n"
              "    total += x\n"
              "    if x != parts[o]: print('compartment', o, 'row', x, 'parts', parts[o])\n"
              "print('total', total, 'parts', sum(parts.values()))\n";
    }
    auto oracle = [&] { return test::RunCapture("/usr/bin/python3 " + script.string() + " " + project.path.string()); };
    // The management sheet's rows "compartment|count|ha", the totals last.
    auto management = [&](int answer) {
        dialogs.answers = {answer};
        context.ManagementSheetNumber = 0;
        Run(13);
        return ui.previews.empty() ? std::vector<std::string>() : test::TableRows(ui.previews[0], 2.6);
    };
    // The planimetry sheet's totals "Общо: N бр.|ha" of a compartment.
    auto planimetry = [&](const std::string& otdel) {
        EXPECT_TRUE(dm->tOtdeli.Locate("OTDEL", {otdel})) << otdel;
        Run(14);
        const std::vector<std::string> rows =
            ui.previews.empty() ? std::vector<std::string>() : test::TableRows(ui.previews[0], 2.8);
        return rows.empty() ? std::string() : rows.back();
    };
    std::vector<std::string> compartments;
    for (dm->tOtdeli.First(); !dm->tOtdeli.Eof(); dm->tOtdeli.Next())
        compartments.push_back(dm->tOtdeli.FieldByName("OTDEL").AsString());
    ASSERT_EQ(compartments.size(), 30u);

    // Planimetry sheets first, as a user may print them before the management sheet.
    for (const std::string& otdel : compartments)
        planimetry(otdel);
    const std::vector<std::string> sheet = management(mrYes);
    ASSERT_EQ(sheet.size(), compartments.size() + 1);
    EXPECT_TRUE(sheet.back().ends_with("|1492,6")) << sheet.back();
    EXPECT_EQ(sheet[4], "5|11|56,8");
    EXPECT_EQ(oracle(), "total 14926 parts 14926\n");
    std::map<std::string, std::string> listed; // compartment -> "count бр.|ha"
    for (size_t i = 0; i < compartments.size(); ++i) {
        const std::vector<std::string> cells = [&] {
            std::vector<std::string> c;
            std::istringstream in(sheet[i]);
            for (std::string cell; std::getline(in, cell, '|');)
                c.push_back(cell);
            return c;
        }();
        ASSERT_EQ(cells.size(), 3u) << sheet[i];
        listed[compartments[i]] = "Общо: " + cells[1] + " бр.|" + cells[2];
    }

    // Every order after it prints the same figures and leaves the tables so.
    for (auto otdel = compartments.rbegin(); otdel != compartments.rend(); ++otdel)
        EXPECT_EQ(planimetry(*otdel), listed[*otdel]) << *otdel;
    EXPECT_EQ(management(mrNo), sheet);
    EXPECT_EQ(planimetry(compartments[4]), "Общо: 11 бр.|56,8");
    EXPECT_EQ(management(mrNo), sheet);
    EXPECT_EQ(management(mrYes), sheet);
    for (const std::string& otdel : compartments)
        EXPECT_EQ(planimetry(otdel), listed[otdel]) << otdel;
    EXPECT_EQ(management(mrNo), sheet);
    EXPECT_EQ(oracle(), "total 14926 parts 14926\n");
}

// ОГФ 2 of the demo in the word processor holds the figures of the printed form, cell for
// cell: the numbers of the printed page (pdftotext) and those of the Word table (LibreOffice
// to PDF, pdftotext) are the same list.
TEST_F(DemoReports, Ogf2InTheWordProcessorShowsThePrintedFigures) {
    auto figures = [](const std::string& text) {
        std::vector<std::string> found;
        static const std::regex number(R"((?:^|\s)([0-9]+,[0-9])(?=\s|$))");
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
            found.push_back((*it)[1].str());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::string paper = Run(15);
    QM_NEED_TOOL(!paper.empty() && test::HaveSoffice(), "pdftotext and soffice");
    const std::vector<std::string> printed = figures(paper), inWord = figures(WordText(15, "OGF2.rtf"));
    EXPECT_GT(printed.size(), 20u);
    EXPECT_EQ(printed, inWord);
}

// The pre-compartment sheet of every compartment of the demo totals the areas it lists
// once rounded, as the management sheet and the protocol do: "ВСИЧКО В ОТДЕЛА" is the
// rounded sum of the compartment's stored areas (a plain scan of the sub-compartment file).
TEST_F(DemoReports, ThePreCompartmentSheetTotalsTheAreasRoundedOnce) {
    std::map<std::string, int64_t> hundredths;
    {
        DbfTable po;
        ASSERT_TRUE(po.Open(project.path / "MTpo.DBF").ok());
        const int o = po.FieldIndex("OTDEL"), pod = po.FieldIndex("POD"), larea = po.FieldIndex("LAREA");
        for (po.First(); !po.Eof(); po.Next())
            if (po.GetString(pod).find('*') == std::string::npos)
                hundredths[po.GetString(o)] += ToHundredths(po.GetNumber(larea).value);
    }
    ASSERT_EQ(hundredths.size(), 30u);
    for (const auto& [otdel, area] : hundredths) {
        Engine().CurrentOtdelNumber = otdel;
        const std::string text = Run(10);
        QM_NEED_TOOL(!text.empty(), "pdftotext");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex("ВСИЧКО В ОТДЕЛА +([0-9]+,[0-9])"))) << text;
        EXPECT_EQ(m[1].str(), TenthsText(area)) << "compartment " << otdel;
    }
    // Compartment 8 of 48,54 ha, whose rounded rows add up to 48,7.
    Engine().CurrentOtdelNumber = "    8";
    const std::string eight = Run(10);
    EXPECT_NE(eight.find("48,5"), std::string::npos) << eight;
}

// The taxation description of sub-compartments of the demo: on paper the footer's line
// stands clear of the last row of the afforestation form; for the word processor the
// description keeps to one page as LibreOffice lays it out.
TEST_F(DemoReports, TheTaxationDescriptionFitsItsPageOnPaperAndInTheWordProcessor) {
    ASSERT_TRUE(dm->tpo.Active());
    // The first sub-compartment, and one with three tree species.
    for (const auto& [otdel, pod] : {std::pair{"    1", "       а"}, std::pair{"    1", "       б"}}) {
        SCOPED_TRACE(pod);
        for (dm->tpo.First(); !dm->tpo.Eof(); dm->tpo.Next())
            if (dm->tpo.FieldByName("OTDEL").AsString() == otdel && dm->tpo.FieldByName("POD").AsString() == W1251(pod))
                break;
        ASSERT_FALSE(dm->tpo.Eof());
        ASSERT_TRUE(OpenSpeciesQueries());
        const std::string text = Run(11);
        QM_NEED_TOOL(!text.empty(), "pdftotext");
        // The enterprise's name says its kind already: said once.
        EXPECT_NE(test::Squeeze(text).find("ДГС Тихолес 20"), std::string::npos) << text;
        EXPECT_EQ(text.find("ДГС ДГС"), std::string::npos) << text;
        // On paper: the footer's line and the lowest ink of the texts above it.
        const treportpage& page = ui.previews[0].pages.back();
        const treportitem* footer = nullptr;
        for (const treportitem& it : page.items)
            if (it.kind == titemkind::Text && it.text == W1251("Система: Quillmarsh V1.00")) footer = &it;
        ASSERT_NE(footer, nullptr);
        const treportitem* line = nullptr;
        for (const treportitem& it : page.items)
            if (it.kind == titemkind::Line && it.y == it.y2 && it.y < footer->y && (!line || it.y > line->y))
                line = &it;
        ASSERT_NE(line, nullptr);
        const treportmetrics metrics;
        double lowest = 0;
        for (const treportitem& it : page.items)
            if (it.kind == titemkind::Text && it.y < line->y)
                lowest = std::max(lowest, it.y + metrics.Descent(it.font));
        EXPECT_GT(line->y - lowest, 0.1) << "the footer's line runs through the form above it";

        // In the word processor.
        twordui word;
        word.rtf = (out.path / "TaksOpis.rtf").string();
        RunReport(11, doc.get(), "", 0, context, word);
        ASSERT_TRUE(fs::exists(word.rtf));
        QM_NEED_TOOL(test::HaveSoffice() && test::HavePoppler(), "soffice and poppler-utils");
        const fs::path pdf = test::SofficeConvert(word.rtf, "pdf", out.path / "lo");
        ASSERT_FALSE(pdf.empty());
        if (const char* keep = std::getenv("QM_KEEP_REPORTS"))
            fs::copy_file(pdf, fs::path(keep) / ("TaksOpis" + std::to_string(pod[7] & 0xFF) + ".pdf"),
                          fs::copy_options::overwrite_existing);
        EXPECT_EQ(test::PdfPages(test::PdfInfo(pdf)), 1);
        const std::string words = test::Squeeze(test::PdfText(pdf));
        EXPECT_EQ(words.find("ДГС ДГС"), std::string::npos) << words;
        for (const char* shown : {"Таксационно описание", "Всичко:", "вид сеч:", "насоки:", "Система:", "ДГС Тихолес,"})
            EXPECT_NE(words.find(shown), std::string::npos) << shown << "\n" << words;
        fs::remove(word.rtf);
    }
}

// The taxation description totals the stock and the usage as their rows print them, on
// paper and in the word processor: usages of 203,6 and 42,6 m³ total 246,2, not 246. The
// sums of the species file as python's dbfread reads it say the same.
TEST_F(DemoReports, TheTaxationDescriptionTotalsTheColumnsAsTheirRowsPrint) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    struct tcase {
        const char* otdel;
        const char* pod; // UTF-8
        const char* stock;
        const char* usage;
    };
    const tcase cases[] = {
        {"   15", "       к", "1231", "246,2"}, // two species
        {"    1", "       б", "1542", "154,2"}, // three
        {"   15", "       б", "760", "152"},    // whole usages
    };
    const std::regex paperTotals("Всичко\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)");
    const std::regex wordTotals("Всичко:\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)");
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(c.otdel) + "/" + c.pod);
        const std::string sums = test::RunCapture(
            "/usr/bin/python3 -c \"import dbfread,sys\n"
            "rows=[r for r in dbfread.DBF(sys.argv[1], encoding='cp1251') if r['OTDEL']==sys.argv[2] and "
            "r['POD']==sys.argv[3]]\n"
            "print('%.1f %.1f' % (sum(r['HOARD'] for r in rows), sum(r['USAGE'] for r in rows)))\" " +
            test::ShellQuote((project.path / "MTdv.DBF").string()) + " '" + c.otdel + "' '" + c.pod + "'");
        const auto number = [](std::string text) {
            std::replace(text.begin(), text.end(), ',', '.');
            return std::stod(text);
        };
        std::istringstream read(sums);
        double stock = -1, usage = -1;
        read >> stock >> usage;
        EXPECT_DOUBLE_EQ(stock, number(c.stock)) << sums;
        EXPECT_DOUBLE_EQ(usage, number(c.usage)) << sums;

        ASSERT_TRUE(dm->tpo.Locate("OTDEL;POD", {std::string(c.otdel), W1251(c.pod)}));
        ASSERT_TRUE(OpenSpeciesQueries());
        const std::string paper = Run(11);
        QM_NEED_TOOL(!paper.empty(), "pdftotext");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(paper, m, paperTotals)) << paper;
        EXPECT_EQ(m[2].str(), c.stock) << m[0];
        EXPECT_EQ(m[4].str(), c.usage) << m[0];

        QM_NEED_TOOL(test::HaveSoffice() && test::HavePoppler(), "soffice and poppler-utils");
        const std::string words = WordText(11, "TaksOpis.rtf");
        ASSERT_TRUE(std::regex_search(words, m, wordTotals)) << words;
        EXPECT_EQ(m[2].str(), c.stock) << m[0];
        EXPECT_EQ(m[4].str(), c.usage) << m[0];
    }
}

// ОГФ 1 in the word processor carries the texts of the printed form, row by row and cell
// by cell: a forest kind that a land kind does not have reads "-" in both (the printed page
// and the Word table as LibreOffice lays it out, both read by pdftotext).
TEST_F(DemoReports, Ogf1InTheWordProcessorShowsThePrintedCells) {
    const auto cells = [](const std::string& text) {
        static const std::regex row(R"(^\s*\S.*?((?:\s+(?:-|[0-9]+,[0-9])){7})\s*$)");
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (!std::regex_match(line, m, row)) continue;
            std::istringstream values(m[1].str());
            rows.emplace_back(std::istream_iterator<std::string>(values), std::istream_iterator<std::string>());
        }
        return rows;
    };
    const std::string paper = Run(9);
    QM_NEED_TOOL(!paper.empty() && test::HaveSoffice(), "pdftotext and soffice");
    const auto printed = cells(paper), inWord = cells(WordText(9, "BalOGf1.rtf"));
    ASSERT_GE(printed.size(), 8u) << paper; // four land kinds and the six totals of the demo
    EXPECT_EQ(inWord, printed);
    EXPECT_TRUE(std::any_of(printed.front().begin(), printed.front().end(), [](const auto& c) { return c == "-"; }))
        << "the first stands have a forest kind without area";
}

} // namespace
} // namespace qm
