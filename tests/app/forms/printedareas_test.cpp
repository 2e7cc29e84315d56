// "Списък на подотделите" from the main window's menu on the demo project, on paper (the
// output dialog's printer, the "PDF file" printer) and to the word processor (its "към
// WORD"): every area prints as the sub-compartment table holds it, rounded to a tenth with
// a half away from zero (5,05 as 5,1, where its double 5,0499... would give 5,0), and the
// total is the exact sum rounded so. python's decimal module over the table's bytes
// (dbfread) is the oracle; pdftotext and LibreOffice read the files. Skipped outside CI
// when a tool is missing.
#include "platform/report/forms/qtprinter.h"
#include "reports/forms/bgsetup.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/nolauncher.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <fstream>
#include <regex>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

// One printed row: compartment, sub-compartment and area as the page shows them.
struct tarearow {
    std::string otdel, pod, area;
    bool operator==(const tarearow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const tarearow& r) {
    return os << r.otdel << "/" << r.pod << " " << r.area;
}

class PrintedAreas : public test::DemoFormTest {
protected:
    void SetUp() override {
        DemoFormTest::SetUp();
        oldRunner = SetCommandRunner(&runner);
    }
    void TearDown() override {
        SetCommandRunner(oldRunner);
        DemoFormTest::TearDown();
    }
    std::string Folder() const { return dir.Folder() + "data/demo/"; }

    // Runs the list from its menu item; the user answers the output dialog with act and the
    // file dialog that follows with file.
    void RunList(const std::function<void(TBGSetup&)>& act, const fs::path& file) {
        auto* timer = new QTimer(form.get());
        bool setupSeen = false, fileSeen = false;
        const int base = QThread::currentThread()->loopLevel();
        QObject::connect(timer, &QTimer::timeout, timer, [&] {
            // Only from a dialog's own event loop: answered while it is still being shown, a
            // dialog would close before its loop runs and leave that loop waiting.
            if (QThread::currentThread()->loopLevel() <= base) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* setup = qobject_cast<TBGSetup*>(modal); setup && !setupSeen) {
                setupSeen = true;
                // Outside this timer's call, so that the file dialog it may open is answered.
                QTimer::singleShot(0, setup, [&act, setup] { act(*setup); });
            } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && !fileSeen) {
                // Typed into its name box, as the user does (selectFile leaves a focused box
                // as it is).
                fileSeen = true;
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(QString::fromStdString(file.string()));
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        timer->start(20);
        form->Action(QStringLiteral("Списък на подотделите"))->trigger();
        delete timer;
        EXPECT_TRUE(setupSeen);
        EXPECT_TRUE(fileSeen);
    }

    // The table's rows in key order with their areas, and the total, from its bytes:
    // each LAREA as the field's text holds it, rounded half away from zero ("-" for zero).
    std::vector<tarearow> Expected(std::string& total, int& ties) {
        const std::string script = "import sys\n"
                                   "from dbfread import DBF\n"
                                   "from decimal import Decimal, ROUND_HALF_UP, ROUND_HALF_EVEN\n"
                                   "rows = [r for r in DBF(sys.argv[1], raw=True)\n"
                                   "        if b'*' not in r['OTDEL'] and b'*' not in r['POD']]\n"
                                   "rows.sort(key=lambda r: (r['OTDEL'], r['POD']))\n"
                                   "area = lambda r: Decimal(r['LAREA'].strip().decode() or '0')\n"
                                   "tenth = lambda d, how=ROUND_HALF_UP: d.quantize(Decimal('0.1'), rounding=how)\n"
                                   "text = lambda d: str(tenth(d)).replace('.', ',')\n"
                                   "print(sum(1 for r in rows if tenth(area(r)) != tenth(area(r), ROUND_HALF_EVEN)))\n"
                                   "print(text(sum(area(r) for r in rows)))\n"
                                   "for r in rows:\n"
                                   "    print(r['OTDEL'].decode('cp1251').strip(), r['POD'].decode('cp1251').strip(),\n"
                                   "          '-' if tenth(area(r)) == 0 else text(area(r)))\n";
        const fs::path file = dir.path / "expected.py";
        std::ofstream(file) << script;
        std::istringstream lines(test::RunShell("/usr/bin/python3 " + file.string() + " " + Folder() + "MTpo.DBF"));
        std::string line;
        std::getline(lines, line);
        ties = line.empty() ? -1 : std::stoi(line);
        std::getline(lines, total);
        std::vector<tarearow> rows;
        for (tarearow r; lines >> r.otdel >> r.pod >> r.area;)
            rows.push_back(r);
        return rows;
    }

    test::tnolauncher runner; // the word processor is not started from a test
    tcommandrunner* oldRunner = nullptr;
};

// The rows of the list as a text of its pages shows them: a compartment number, a
// sub-compartment, the names, and the area last; and the total, a line with only a number.
std::vector<tarearow> PrintedRows(const std::string& text, std::string& total) {
    static const std::regex row(R"(^\s*(\d+)\s+(\S+)\s.*\s(-|-?\d+,\d)\s*$)");
    static const std::regex sum(R"(^\s*(?:Всичко\s+)?(\d+,\d)\s*$)");
    std::vector<tarearow> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            rows.push_back({m[1], m[2], m[3]});
        else if (std::regex_match(line, m, sum))
            total = m[1];
    }
    return rows;
}

// The same from the Word table as LibreOffice writes it as text: a cell a line (a number's
// leading blanks as six-per-em spaces), a row from its compartment number to its area; the
// total follows "Всичко".
std::vector<tarearow> WordRows(const std::string& text, std::string& total) {
    static const std::regex number(R"(\d+)"), area(R"(-|-?\d+,\d)");
    std::vector<tarearow> rows;
    std::istringstream lines(text);
    tarearow row;
    int cell = 0; // 0: awaiting a compartment, 1: its sub-compartment, 2: the names up to the area
    bool footer = false;
    for (std::string line; std::getline(lines, line);) {
        for (size_t at; (at = line.find("\u2006")) != std::string::npos;)
            line.erase(at, 3);
        line = std::regex_replace(line, std::regex(R"(^\s+|\s+$)"), "");
        if (footer && std::regex_match(line, area)) {
            total = line;
            footer = false;
        } else if (line == "Всичко") {
            footer = true;
            cell = 0;
        } else if (cell == 0 && std::regex_match(line, number)) {
            row.otdel = line;
            cell = 1;
        } else if (cell == 1) {
            row.pod = line;
            cell = 2;
        } else if (cell == 2 && std::regex_match(line, area)) {
            row.area = line;
            rows.push_back(row);
            cell = 0;
        }
    }
    return rows;
}

TEST_F(PrintedAreas, TheListPrintsEachAreaAsTheTableHoldsIt) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    QM_NEED_TOOL(test::HavePoppler(), "pdftotext");
    // Paper is the "PDF file" printer here; a machine with a real default printer skips.
    if (DefaultReportPrinter() != kPdfPrinterName) GTEST_SKIP() << "a printer is installed";
    std::string expectedTotal;
    int ties = 0;
    const std::vector<tarearow> expected = Expected(expectedTotal, ties);
    ASSERT_GT(expected.size(), 100u);
    ASSERT_GT(ties, 0) << "the demo has areas ending in 5 (as 5,05)";

    const fs::path pdf = dir.path / "spis.pdf";
    RunList(
        [](TBGSetup& setup) {
            setup.PrinterRB->setChecked(true);
            setup.bbtnOK->click();
        },
        pdf);
    ASSERT_TRUE(fs::exists(pdf));
    std::string total;
    const std::vector<tarearow> printed = PrintedRows(test::PdfText(pdf), total);
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(total, expectedTotal);
    EXPECT_EQ(total, "1492,6");
    EXPECT_TRUE(test::DialogTexts(dialogs).empty());
}

TEST_F(PrintedAreas, TheWordTableShowsTheAreasAsThePage) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    QM_NEED_TOOL(test::HaveSoffice(), "LibreOffice");
    std::string expectedTotal;
    int ties = 0;
    const std::vector<tarearow> expected = Expected(expectedTotal, ties);
    ASSERT_GT(ties, 0);

    const fs::path rtf = dir.path / "Spis.rtf";
    RunList([](TBGSetup& setup) { setup.Button2->click(); }, rtf);
    ASSERT_TRUE(fs::exists(rtf));
    const fs::path text = test::SofficeConvert(rtf, "txt:Text (encoded):UTF8", dir.path);
    ASSERT_FALSE(text.empty());
    std::string total;
    const std::vector<tarearow> cells = WordRows(test::ReadAll(text), total);
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(total, expectedTotal);
    // The file is written and named; no word processor here.
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"MSWord не е намерен\r\nФайлът е записан: " + rtf.string()});
}

} // namespace
} // namespace qm
