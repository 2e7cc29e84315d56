// "Списък на подотделите" of the demo project: the rows, their areas and the total against
// the demo's sub-compartment table as python3's dbfread reads its bytes (sorted, rounded and
// summed in exact decimals there), and the snapshot and the PDF it makes. Skipped when the
// demo has not been built or dbfread is missing (outside CI).
#include "reports/forms/mypreview.h"
#include "reports/runreport.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/peers.h"

#include "db/codes/lookups.h"
#include "db/tables/dbfcache.h"
#include "platform/report/ndrfile.h"

#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class DemoList : public ::testing::Test {
protected:
    void SetUp() override {
        share = fs::path(QM_SHARE_DIR);
        demo = share / "data" / "demo";
        if (!fs::exists(demo / "MT2025.A")) GTEST_SKIP() << "the demo project is not built";
        // The reports write their work tables into the program folder: a copy of it, so that
        // tests seeding their own folders from the shipped one never meet a half-written file.
        fs::copy(share, program.path, fs::copy_options::recursive);
        Engine().ProgramFolder = program.path.string() + "/";
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2025} / 6 / 2}; };
        MakeDbfCache();
    }
    void TearDown() override {
        FreeLookupTables();
        FreeDbfCache();
    }
    test::EngineReset reset;
    test::TempDir program{"program"};
    fs::path share, demo;
};

TEST_F(DemoList, TheFullListMatchesTheDemoTables) {
    tafile doc(nullptr);
    doc.FileName = (demo / "MT2025.A").string();
    doc.Gs = std::make_unique<tgs>();
    doc.Gs->Init("MT");
    treportcontext context;
    test::tscriptedreportui ui;
    test::TempDir out;
    ui.dest = rdFile;
    ui.fileName = (out.path / "spis.ndr").string();
    RunReport(3, &doc, "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    Result<tpagestream> pages = ReadNdrFile(ui.fileName);
    ASSERT_TRUE(pages.ok());
    const std::vector<std::string> rows = test::TableRows(pages.value(), 2.4);
    const std::string pdf = (out.path / "spis.pdf").string();
    ASSERT_TRUE(WritePdfFile(pages.value(), pdf).ok());
    // QM_KEEP_REPORTS=<folder> keeps the snapshot and the PDF to look at.
    if (const char* keep = std::getenv("QM_KEEP_REPORTS")) {
        fs::copy_file(pdf, fs::path(keep) / "demo-spis.pdf", fs::copy_options::overwrite_existing);
        fs::copy_file(ui.fileName, fs::path(keep) / "demo-spis.ndr", fs::copy_options::overwrite_existing);
        // QM_SHOW_SECONDS=<n> also shows the preview of the list that long (for a screenshot).
        if (const char* seconds = std::getenv("QM_SHOW_SECONDS")) {
            TfMyPreview preview;
            preview.InitPreview(pages.value());
            preview.resize(1000, 760);
            QTimer::singleShot(std::atoi(seconds) * 1000, &preview, &QDialog::accept);
            preview.exec();
        }
    }

    // dbfread's view of the stored text: the real sub-compartments in key order with their
    // areas as the field holds them rounded to a tenth, a half away from zero ("-" for
    // zero), and the total of the exact sum rounded so; first the number of areas that a
    // tie to the even tenth would print otherwise (5,05 as 5,0), so that the list shows them.
    const std::string script =
        "from dbfread import DBF\n"
        "from decimal import Decimal, ROUND_HALF_UP, ROUND_HALF_EVEN\n"
        "t = DBF('" +
        (demo / "MTpo.DBF").string() +
        "', raw=True)\n"
        "rows = [r for r in t if b'*' not in r['OTDEL'] and b'*' not in r['POD']]\n"
        "rows.sort(key=lambda r: (r['OTDEL'], r['POD']))\n"
        "area = lambda r: Decimal(r['LAREA'].strip().decode() or '0')\n"
        "tenth = lambda d, how: d.quantize(Decimal('0.1'), rounding=how)\n"
        "text = lambda d: str(tenth(d, ROUND_HALF_UP)).replace('.', ',')\n"
        "print(sum(1 for r in rows if tenth(area(r), ROUND_HALF_UP) != tenth(area(r), ROUND_HALF_EVEN)))\n"
        "print(len(rows))\n"
        "print(text(sum(area(r) for r in rows)))\n"
        "for r in rows:\n"
        "    a = area(r)\n"
        "    print(r['OTDEL'].decode('cp1251').strip() + '|' + r['POD'].decode('cp1251').strip() + '|' +\n"
        "          ('-' if tenth(a, ROUND_HALF_UP) == 0 else text(a)))\n";
    std::ofstream(out.path / "expect.py") << script;
    const std::string expect = test::RunCommand("/usr/bin/python3 " + (out.path / "expect.py").string());
    QM_NEED_TOOL(!expect.empty(), "python3 with dbfread");
    std::istringstream lines(expect);
    std::string ties, count, total;
    std::getline(lines, ties);
    std::getline(lines, count);
    std::getline(lines, total);
    EXPECT_GT(std::stoi(ties), 0) << "the demo has areas ending in 5";
    ASSERT_EQ(rows.size(), size_t(std::stoi(count)) + 1);
    EXPECT_EQ(rows.back(), total);
    size_t i = 0;
    for (std::string row; std::getline(lines, row); ++i) {
        const std::string key = row.substr(0, row.rfind('|') + 1), area = row.substr(row.rfind('|'));
        EXPECT_EQ(rows[i].substr(0, key.size()), key) << i;
        EXPECT_TRUE(rows[i].ends_with(area)) << rows[i] << " against " << row;
    }
    EXPECT_EQ(Win1251ToUtf8(pages.value().pages[0].items[0].text),
              "Пълен списък на подотделите в държавно горско стопанство  ДГС Тихолес");

    const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    EXPECT_TRUE(std::regex_search(text, std::regex("Стр: 2 +от +" + std::to_string(pages.value().PageCount()))));
}

} // namespace
} // namespace qm
