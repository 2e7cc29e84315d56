// The sub-compartment lists (reports 3 to 6) on a small project: exact rows in OTDEL, POD
// order without the pseudo rows, names from the code lists (empty for unknown codes),
// areas with one decimal and ties to the even tenth, totals worked out by hand, the page
// heads, and the PDF as pdftotext and pdftoppm see it.
#include "reports/reportwork.h"
#include "reports/runreport.h"
#include "reports/rvrpts.h"
#include "tests/reports/reportfixture.h"

#include "platform/report/ndrfile.h"
#include "tests/support/peers.h"
#include "tests/support/referenceimage.h"

#include <QImage>

#include <fstream>
#include <regex>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Checks the list reports from the chosen code to the finished output. A test runs RunReport on
// the fixture's document and reads the pages the scripted ui kept, with TextAt for the head lines
// and TableRows for the table. One long list goes on through WritePdfFile to pdftotext and
// pdftoppm, and other tests cover a missing column, file and printer output, and the
// organisation's kind and name. Heights such as 1.4 and 2.4 are tied to the page layout, so moving
// a head line means changing them here.
class SpisLists : public test::ReportFixture {};

// Returns the first text at height y that is not right-justified, or nullptr, so callers check the
// result before using it. The pointer leads into page.items and holds only as long as that page
// does. The tolerance of 1e-9 absorbs no more than the rounding of doubles.
const treportitem* TextAt(const treportpage& page, double y) {
    for (const treportitem& it : page.items)
        if (it.kind == titemkind::Text && std::fabs(it.y - y) < 1e-9 && it.just != treportjust::Right) return &it;
    return nullptr;
}

TEST_F(SpisLists, TheFullListHasEveryRealSubCompartmentInOrderWithTheTotal) {
    RunReport(3, doc.get(), "", 0, context, ui);
    // Checked first, so that a run which ended in a message shows its text instead of just a
    // missing preview.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 1u);
    const tpagestream& pages = ui.previews.front();
    ASSERT_EQ(pages.PageCount(), 1);
    // 4.05 -> 4,1 and 0.15 -> 0,2 and 1.25 -> 1,3 and 2.35 -> 2,4, a half away from zero as
    // the table holds them (the doubles of 4.05 and 0.15 lie below the half); the zero area is
    // a dash; the unknown forest kind and land territory have no name.
    const std::vector<std::string> expected = {
        "3|1|Иглолистни|Сечище|Общинска|Село|4,1", "3|1а|Широколистни|Гора|Държавна|Град|1,3",
        "3|2|Широколистни|Поляна|ДГФ друга|Град|0,2", "4|7|Гора|Държавна|-", "5|1|Широколистни|Поляна|Частна|Град|10,3",
        "12|1|Иглолистни|Гора|Държавна|Село|2,4",
        // 4.05 + 1.25 + 0.15 + 0 + 10.25 + 2.35 = 18.05, a half that goes to 18,1.
        "18,1"};
    // 2.4 lies below the head lines at 1.4 and 2.0. The row of 4/7 has five cells instead of
    // seven, because TableRows leaves out its empty forest kind and land territory.
    EXPECT_EQ(test::TableRows(pages, 2.4), expected);
    const treportpage& page = pages.pages[0];
    const treportitem* title = TextAt(page, 1.4);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Win1251ToUtf8(title->text), "Пълен списък на подотделите в държавно горско стопанство  Тестово");
    EXPECT_EQ(title->just, treportjust::Center);
    // Half of the sheet's width of 21.0, so the title is centred on the page.
    EXPECT_DOUBLE_EQ(title->x, 10.5);
    EXPECT_TRUE(title->font.bold);
    const treportitem* head = TextAt(page, 2.0);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Win1251ToUtf8(head->text), "РУГ Смолян  Дата: 05.03.2024 г.");
    EXPECT_TRUE(head->font.italic);
    // The stored text still holds macros for the page number and the page count; here they are
    // resolved as page 1 of 1. The index 2 ties the test to the order in which the head is drawn.
    EXPECT_EQ(ResolvePageMacros(page.items[2].text, 1, 1), W1251("Стр: 1  от  1"));
    EXPECT_DOUBLE_EQ(page.items[2].x, 21.0 - 1.6);
    // The run leaves its number, document and table layout in the context, where they can still be
    // read after it has ended.
    EXPECT_EQ(context.CurrentReportNumber, 3);
    EXPECT_EQ(context.CurrentReportDocument, doc.get());
    EXPECT_EQ(context.CurrentTableLayout.columns.size(), 7u);
    EXPECT_EQ(Win1251ToUtf8(context.CurrentTableLayout.columns.back().heading), "Площ в ха.");
}

TEST_F(SpisLists, TheListsOfOneKindAndOfTheStateSelectTheirRows) {
    // One run each: the report number, the codes the picker hands out, the title at 1.4, and the
    // rows with the total last.
    struct tcase {
        uint8_t number;
        std::deque<int32_t> code;
        const char* title;
        std::vector<std::string> rows;
    };
    const std::vector<tcase> cases = {
        // VS 1: 1.25 + 0 + 2.35 = 3.60.
        {4,
         {1},
         "Списък на подотделите Държавна собственост",
         {"3|1а|Широколистни|Гора|Държавна|Град|1,3", "4|7|Гора|Държавна|-", "12|1|Иглолистни|Гора|Държавна|Село|2,4",
          "3,6"}},
        // VT 1 (the pseudo compartment *5 has it too): 1.25 + 0.15 + 2.35 = 3.75 -> 3,8.
        {5,
         {1},
         "Списък на подотделите с вид територия Горска",
         {"3|1а|Широколистни|Гора|Държавна|Град|1,3", "3|2|Широколистни|Поляна|ДГФ друга|Град|0,2",
          "12|1|Иглолистни|Гора|Държавна|Село|2,4", "3,8"}},
        // VS 1 and 2 together, without the pseudo sub-compartment 4/*1 (VS 2).
        {6,
         {},
         "Пълен списък на подотделите държавна собственост",
         {"3|1а|Широколистни|Гора|Държавна|Град|1,3", "3|2|Широколистни|Поляна|ДГФ друга|Град|0,2",
          "4|7|Гора|Държавна|-", "12|1|Иглолистни|Гора|Държавна|Село|2,4", "3,8"}},
        // A code no row has and no name: the head with an empty name, headings, no total.
        {4, {7}, "Списък на подотделите  собственост", {""}},
    };
    for (const tcase& c : cases) {
        // The ui is shared by the cases, so the records of the previous run are cleared; otherwise
        // the check for one preview would fail from the second case on.
        ui.previews.clear();
        ui.kinds.clear();
        ui.criteria = c.code;
        RunReport(c.number, doc.get(), "", 0, context, ui);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
        // A uint8_t would be streamed as a character; int prints the report number.
        ASSERT_EQ(ui.previews.size(), 1u) << int(c.number);
        // Report 4 asks for a code of kind 0 and report 5 for one of kind 1; report 6 has a fixed
        // selection and must not ask.
        const std::vector<int> kinds = c.number == 4   ? std::vector<int>{0}
                                       : c.number == 5 ? std::vector<int>{1}
                                                       : std::vector<int>{};
        EXPECT_EQ(ui.kinds, kinds);
        const treportpage& page = ui.previews.front().pages[0];
        ASSERT_NE(TextAt(page, 1.4), nullptr);
        EXPECT_EQ(Win1251ToUtf8(TextAt(page, 1.4)->text), c.title);
        ASSERT_NE(TextAt(page, 1.8), nullptr);
        EXPECT_EQ(Win1251ToUtf8(TextAt(page, 1.8)->text), "в държавно горско стопанство  Тестово");
        EXPECT_NE(TextAt(page, 2.2), nullptr) << "the directorate line";
        // Three head lines, at 1.4, 1.8 and 2.2, push the table down, so it is looked for from
        // 2.6. For code 7 the empty footer is the only row left, which TableRows gives as an empty
        // string.
        EXPECT_EQ(test::TableRows(ui.previews.front(), 2.6), c.rows) << int(c.number);
    }
    // Cancelling the picker prints nothing.
    ui.previews.clear();
    // The last case used up its code 7, so the picker now finds an empty queue and cancels. An
    // unchanged count shows that the code is asked for before the output setup.
    const int setups = ui.setups;
    RunReport(5, doc.get(), "", 0, context, ui);
    EXPECT_TRUE(ui.previews.empty());
    EXPECT_EQ(ui.setups, setups);
}

TEST_F(SpisLists, TheOrganisationKindComesFromNgsAndIsEmptyForAnUnknownCode) {
    struct tcase {
        const char* code;
        const char* kind;
        const char* shortKind;
    };
    // AB and DD have rows in NGS.DBF with VID 0 and 1; ZZ has none, and both its kinds come out
    // empty.
    for (const tcase& c : {tcase{"AB", "държавно горско стопанство", "ДГС"},
                           tcase{"DD", "държавна дивечовъдна станция", "ДДС"}, tcase{"ZZ", "", ""}}) {
        doc->Gs->code = c.code;
        // Built anew for each code, after the code is set, since the kinds are read straight after
        // construction.
        TfRVRPTS catalogue(0, *doc, context, ui, Engine().ProgramFolder);
        EXPECT_EQ(Win1251ToUtf8(catalogue.OrgKindLong), c.kind);
        EXPECT_EQ(Win1251ToUtf8(catalogue.OrgKindShort), c.shortKind);
    }
}

TEST(OrganisationName, TheKindIsSaidOnce) {
    struct tcase {
        const char* kind;
        const char* name;
        // A kind already in the name wins: ДДС with "ДЛС Чепино" stays "ДЛС Чепино". Only a whole
        // word counts as a kind, so "ДГСТ Ново" gets ДГС put before it. An empty kind adds no
        // leading blank.
        const char* together;
        // The name alone, without its leading kind and outer blanks: " ДГС Тихолес " gives
        // "Тихолес".
        const char* bare;
    };
    for (const tcase& c :
         {tcase{"ДГС", "Тестово", "ДГС Тестово", "Тестово"}, tcase{"ДГС", " ДГС Тихолес ", "ДГС Тихолес", "Тихолес"},
          tcase{"ДДС", "ДЛС Чепино", "ДЛС Чепино", "Чепино"}, tcase{"ДГС", "ДГСТ Ново", "ДГС ДГСТ Ново", "ДГСТ Ново"},
          tcase{"", "Тестово", "Тестово", "Тестово"}}) {
        // Puts the name into a failure message, as the same two expectations serve all the cases.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Win1251ToUtf8(KindAndName(W1251(c.kind), W1251(c.name))), c.together);
        EXPECT_EQ(Win1251ToUtf8(NameWithoutKind(W1251(c.name))), c.bare);
    }
}

TEST_F(SpisLists, ATableWithoutADeclaredColumnIsNamedAndNothingIsPrinted) {
    // Replaces the table with one that lacks LAREA, the column of the areas and the total.
    WritePods(DefaultRows(), false);
    ui.dest = rdFile;
    ui.fileName = (projectPath / "list.ndr").string();
    RunReport(3, doc.get(), "", 0, context, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front(), "В таблицата ABpo.dbf липсва колоната LAREA.");
    // The column is checked before any output starts: no file is created, and the status window is
    // not shown.
    EXPECT_FALSE(fs::exists(ui.fileName));
    EXPECT_EQ(ui.statusShown, 0);
}

// 130 compartments: three pages.
std::vector<test::tpodrow> ManyRows() {
    std::vector<test::tpodrow> rows;
    for (int i = 1; i <= 130; ++i) {
        std::string otdel = std::to_string(i);
        // Right-aligns the number in the five places of OTDEL, so 7 becomes four blanks and a 7,
        // and the order as text equals the order as numbers. More than five digits would make the
        // unsigned 5 - size wrap around.
        otdel.insert(0, 5 - otdel.size(), ' ');
        // The remainders keep the codes within the name lists: VG, VS and ZEML are 1 or 2, VP is 1
        // to 3. Row 7, for example, gets VG 2, VP 2 and an area of 7.35.
        rows.push_back({otdel, "     1  ", 1 + i % 2, 1 + i % 3, 1 + i % 2, 1, 1 + i % 2, 1.05 * i});
    }
    return rows;
}

TEST_F(SpisLists, TheListInAPdfShowsItsHeadRowsAndPageNOfM) {
    WritePods(ManyRows());
    RunReport(3, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 1u);
    const tpagestream& pages = ui.previews.front();
    ASSERT_EQ(pages.PageCount(), 3);
    // The status is told of each page once and in order.
    EXPECT_EQ(ui.statusPages, (std::vector<int>{1, 2, 3}));
    // Every page starts with the heading row.
    for (const treportpage& page : pages.pages) {
        bool heading = false;
        for (const treportitem& it : page.items)
            heading = heading || (it.kind == titemkind::Text && Win1251ToUtf8(it.text) == "Вид собственост");
        EXPECT_TRUE(heading);
    }
    const std::vector<std::string> rows = test::TableRows(pages, 2.4);
    // 130 rows and the total; TableRows has dropped the headings repeated on the three pages.
    ASSERT_EQ(rows.size(), 131u);
    // Sum of 1.05 x (1 + ... + 130) = 1.05 x 8515 = 8940.75 -> 8940,8.
    EXPECT_EQ(rows.back(), "8940,8");

    const std::string pdf = (projectPath / "list.pdf").string();
    ASSERT_TRUE(WritePdfFile(pages, pdf).ok());
    const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    // pdftotext makes one blank of every gap between words.
    EXPECT_TRUE(
        std::regex_search(text, std::regex("Пълен списък на подотделите в държавно горско стопанство +Тестово")));
    EXPECT_TRUE(std::regex_search(text, std::regex("Стр: 2 +от +3"))) << text;
    EXPECT_NE(text.find("Вид подотдел"), std::string::npos);
    // Each row's line begins with its compartment and sub-compartment, in their order.
    std::vector<int> otdels;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string otdel, pod;
        words >> otdel >> pod;
        // Takes only lines whose first word is all digits and whose second is 1. Head lines begin
        // with letters and the total 8940,8 has a comma, so neither is counted, and stoi is given
        // digits only.
        if (!otdel.empty() && otdel.find_first_not_of("0123456789") == std::string::npos && pod == "1")
            otdels.push_back(std::stoi(otdel));
    }
    // The count comes first, so a lost or doubled row is reported as such and not as a long run of
    // shifted numbers.
    ASSERT_EQ(otdels.size(), 130u);
    for (size_t i = 0; i < otdels.size(); ++i)
        EXPECT_EQ(otdels[i], int(i) + 1);
    const std::string png = (projectPath / "page").string();
    // Draws page 1 only, at 40 dots an inch. pdftoppm adds the page number to the name it is
    // given, hence page-1.png below; a document of ten pages or more would get a padded number.
    test::RunCommand("pdftoppm -r 40 -f 1 -l 1 -png " + pdf + " " + png);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png + "-1.png")));
    // Converted to one fixed pixel format, whatever the PNG was loaded as, before it is compared
    // with the stored picture.
    test::ExpectMatchesReferenceImage(image.convertToFormat(QImage::Format_RGB32), "report/spisall-page1.png");
}

TEST_F(SpisLists, FileOutputsAreASnapshotOrThePrintersOwnOutput) {
    ui.dest = rdFile;
    ui.fileName = (projectPath / "list.ndr").string();
    RunReport(3, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    Result<tpagestream> read = ReadNdrFile(ui.fileName);
    ASSERT_TRUE(read.ok());
    // The snapshot read back has to equal the pages the context kept from the run.
    EXPECT_EQ(read.value(), context.LastPages);
    ui.fileName = (projectPath / "list.prn").string();
    // Native output takes the place of the snapshot: the file then starts as a PDF does, although
    // it is named .prn.
    ui.native = true;
    RunReport(6, doc.get(), "", 0, context, ui);
    std::ifstream prn(ui.fileName, std::ios::binary);
    // Filled with five NULs beforehand, so a missing or shorter file fails the comparison below.
    std::string head(5, '\0');
    prn.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // native is still true here, and the pages go to Print all the same. The two copies travel in
    // the job: Print is called once, not once for each copy.
    ui.dest = rdPrinter;
    ui.copies = 2;
    RunReport(3, doc.get(), "", 0, context, ui);
    ASSERT_EQ(ui.printed.size(), 1u);
    EXPECT_EQ(ui.lastJob.copies, 2);
}

} // namespace
} // namespace qm
