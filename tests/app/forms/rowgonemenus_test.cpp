// Данни › Подотдел, Данни › Отдел and "Извеждане отдел" on the demo map while another program
// (otherprogram.py, over the table's bytes) deletes the row of the current contour or
// compartment: the window says once that the row went and that nothing was written, opens no
// form and writes no row (the area of the contour made into a bare row, before); a contour
// whose row was gone before the map was opened never had one here and gets it, as always.
// The same script reads the rows back as the oracle.
#include "app/forms/pickers.h"
#include "forest/forms/forestforms.h"
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/peers.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace qm {
namespace {

class RowGoneMenus : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        if (goneBeforeOpen) {
            ASSERT_TRUE(Other(goneBeforeOpen));
        }
    }
    void SetUp() override {
        if (!test::HavePythonModule("dbfread")) {
            if (test::UnderCi()) FAIL() << "python3 with dbfread is not installed (scripts/setup installs it)";
            GTEST_SKIP() << "python3 with dbfread is not installed";
        }
        test::DemoFormTest::SetUp();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    std::string Table(const std::string& file) const { return dir.Folder() + "data/demo/" + file; }
    static std::string Script() {
        return (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / "otherprogram.py").string();
    }
    // The other program: "pack MTpo.DBF 30 и" (UTF-8).
    bool Other(const std::string& args) const {
        const size_t blank = args.find(' '), second = args.find(' ', blank + 1);
        return std::system(("/usr/bin/python3 '" + Script() + "' " + args.substr(0, blank) + " '" +
                            Table(args.substr(blank + 1, second - blank - 1)) + "' " + args.substr(second + 1))
                               .c_str()) == 0;
    }
    // Every live row of both tables, "<keys>\t<bytes in hex>" a line.
    std::string RowsNow() const {
        std::string rows;
        for (const char* file : {"MTO.DBF", "MTpo.DBF"})
            rows += test::RunCapture("/usr/bin/python3 '" + Script() + "' rows '" + Table(file) + "'");
        return rows;
    }
    // Makes 30/и the map's current contour (and 30 its compartment).
    void Current30i() {
        tcontour* pod = nullptr;
        ASSERT_TRUE(Doc().FindPod(Utf8ToMik("30"), Utf8ToMik("и"), pod));
        Doc().CurPod = pod;
        Doc().CurOtdel = Doc().OtdelOfPod(pod);
    }

    const char* goneBeforeOpen = nullptr;
};

struct tmenucase {
    const char* what;
    const char* other; // what the other program deletes once the map is open
    const char* item;  // the menu item or tool button
    const char* said;  // the one message
};

void PrintTo(const tmenucase& c, std::ostream* os) {
    *os << c.what;
}

class RowGoneMenuCases : public RowGoneMenus, public ::testing::WithParamInterface<tmenucase> {};

TEST_P(RowGoneMenuCases, SaysTheRowWentAndOpensAndWritesNothing) {
    const tmenucase& c = GetParam();
    const ForestDataSession inventory; // the forms' data module, as at start-up
    Current30i();
    ASSERT_TRUE(Other(c.other));
    const std::string before = RowsNow();
    const auto podForm = OnceOnDialog<TfPodotdeli>([](TfPodotdeli& f) { f.bExit->click(); });
    const auto otdelForm = OnceOnDialog<TfOtdeli>([](TfOtdeli& f) { f.bExit->click(); });
    // Twice, as a user who did not believe it would: the same answer, and still no row.
    for (int time = 0; time < 2; ++time) {
        // "Извеждане отдел" asks for the compartment first: 30.
        const auto picked = OnceOnDialog<Tfchooseotd>([](Tfchooseotd& d) {
            d.OtdelField->setText(QStringLiteral("30"));
            (void)d.OtdelLeft();
            d.Confirm();
        });
        Trigger(c.item);
        EXPECT_EQ(*picked, std::string(c.item) == "Извеждане отдел");
    }
    EXPECT_EQ(test::DialogTexts(dialogs), (std::vector<std::string>{c.said, c.said}));
    EXPECT_FALSE(*podForm) << "no sub-compartment form";
    EXPECT_FALSE(*otdelForm) << "no compartment form";
    EXPECT_EQ(RowsNow(), before) << "no row written";
}

INSTANTIATE_TEST_SUITE_P(Items, RowGoneMenuCases,
                         ::testing::Values(tmenucase{"SubCompartment", "pack MTpo.DBF 30 и", "Подотдел",
                                                     "Подотдел 30/и е изтрит от друга програма; нищо не е записано."},
                                           tmenucase{"Compartment", "pack MTO.DBF 30", "Отдел",
                                                     "Отдел 30 е изтрит от друга програма; нищо не е записано."},
                                           tmenucase{"CompartmentFromItsToolButton", "pack MTO.DBF 30",
                                                     "Извеждане отдел",
                                                     "Отдел 30 е изтрит от друга програма; нищо не е записано."}),
                         [](const ::testing::TestParamInfo<tmenucase>& param) { return param.param.what; });

// A save or an export writes the areas of every sub-compartment: the rows another program
// deleted are not made again, and the pass says so once for all of them, where each gave a
// box of its own.
TEST_F(RowGoneMenus, TheAreasOfAWholeMapSayTheRowsWentOnce) {
    ASSERT_TRUE(Other("pack MTpo.DBF 30 и then pack 30 з"));
    const std::string before = RowsNow();
    // Read as the file is now, as any form or command since would have.
    ASSERT_TRUE(Doc().PodTable->PodRowRemoved(Utf8ToMik("30"), Utf8ToMik("и")));
    Doc().CalcAreas(true);
    const std::vector<std::string> said = test::DialogTexts(dialogs);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Подотдел 30/", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("е изтрит от друга програма; площта му не е записана. (и още 1 грешка с таблиците)"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(dialogs.asked[0].type, mtWarning) << "a warning, with its icon";
    EXPECT_EQ(RowsNow(), before) << "no row written";

    // So does the save of the changed map through the menu.
    dialogs.asked.clear();
    Doc().Saved = 0;
    Trigger("Запис на файл");
    ASSERT_EQ(test::DialogTexts(dialogs), said);
    EXPECT_EQ(dialogs.asked[0].type, mtWarning);
    EXPECT_EQ(RowsNow(), before) << "no row written";
}

// "Запис като" › "ZEM 2.11" of the demo after another program deleted the row of 30/и: the
// stand is left out of the file (its contours, its rows in every table), where it went out
// with every figure 0 and EKATTE 00000, and one warning says so for the pass, where a second
// box blamed territory 0. The file, read by zemstands.py, carries the stands the table has.
TEST_F(RowGoneMenus, AZemExportLeavesOutAStandWhoseRowWentAndSaysSoOnce) {
    ASSERT_TRUE(Other("pack MTpo.DBF 30 и"));
    const std::string before = RowsNow();
    ASSERT_TRUE(Doc().PodTable->PodRowRemoved(Utf8ToMik("30"), Utf8ToMik("и")));
    tcontour* gone = nullptr;
    ASSERT_TRUE(Doc().FindPod(Utf8ToMik("30"), Utf8ToMik("и"), gone)) << "the map still has it";
    const std::filesystem::path zem = dir.path / "out" / "MT2025.zem";
    std::filesystem::create_directories(zem.parent_path());
    form->OpenFilesHook = [&](const QString&, bool) { return QStringList{QString::fromStdString(zem.string())}; };
    dialogs.asked.clear();
    Trigger("ZEM 2.11");
    ASSERT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"Подотдели, чиито редове друга програма е изтрила, не са записани във файла и "
                                       "площите им не са записани в таблицата (1): 30/и."});
    EXPECT_EQ(dialogs.asked[0].type, mtWarning);
    EXPECT_EQ(RowsNow(), before) << "no row written";

    const std::string script =
        (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "app" / "forms" / "zemstands.py").string();
    const std::string read =
        test::RunCapture("/usr/bin/python3 " + script + " '" + zem.string() + "' '" + Table("MTpo.DBF") + "' 30");
    std::istringstream lines(read);
    std::string counts, table, podotdeli, podotdeli1, unknown;
    std::getline(lines, counts);
    std::getline(lines, table);
    std::getline(lines, podotdeli);
    std::getline(lines, podotdeli1);
    std::getline(lines, unknown);
    EXPECT_TRUE(counts.ends_with(" matched yes")) << read;
    ASSERT_TRUE(table.starts_with("table ")) << read;
    EXPECT_EQ(table.find(" и"), std::string::npos) << read;
    EXPECT_EQ(podotdeli, "TABLE PODOTDELI" + table.substr(5));
    EXPECT_EQ(podotdeli1, "TABLE PODOTDELI1" + table.substr(5));
    EXPECT_EQ(unknown, "unknown territories 0");
}

class RowGoneBeforeOpen : public RowGoneMenus {
protected:
    void PrepareForm() override {
        goneBeforeOpen = "pack MTpo.DBF 30 и";
        RowGoneMenus::PrepareForm();
    }
};

// The row was gone before the map was opened: for this program the contour never had one, so
// Данни › Подотдел makes it with the contour's area (AREA in square metres, XA in hectares)
// and opens the form on it.
TEST_F(RowGoneBeforeOpen, AContourThatNeverHadARowGetsOne) {
    const ForestDataSession inventory;
    Current30i();
    ASSERT_EQ(RowsNow().find("30/и\t"), std::string::npos);
    const auto podForm = OnceOnDialog<TfPodotdeli>([](TfPodotdeli& f) { f.bExit->click(); });
    Trigger("Подотдел");
    EXPECT_TRUE(*podForm);
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
    const std::string area =
        test::RunCapture("/usr/bin/python3 -c \"import sys; from dbfread import DBF; "
                         "print(' '.join('%d:%.1f' % (r['AREA'], r['XA']) for r in DBF(sys.argv[1], encoding='cp1251') "
                         "if r['OTDEL'].strip() == '30' and r['POD'].strip() == '\\u0438'))\" '" +
                         Table("MTpo.DBF") + "'");
    tcontour* pod = Doc().CurPod;
    ASSERT_NE(pod, nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d:%.1f\n", static_cast<int>(std::lround(pod->Area)),
                  std::round(pod->Area / 1000) / 10);
    EXPECT_EQ(area, expected);
}

} // namespace
} // namespace qm
