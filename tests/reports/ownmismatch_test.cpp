// The ownership mismatch list: which shares it lists (the state and municipal pairs and
// shares of 5 m² or less left out), their order, the dotted parcel numbers and the names,
// a project without the share table, and the PDF as pdftotext reads it.
#include "reports/runreport.h"

#include "platform/report/ndrfile.h"

#include "tests/reports/reportfixture.h"
#include "tests/support/peers.h"

namespace qm {
namespace {

// Every test starts from the same two tables, written anew by SetUp, so a test can remove or
// replace one without touching the others.
class DiffVs : public test::ReportFixture {
protected:
    void SetUp() override {
        // Runs first because the inherited programPath and projectPath are used below.
        test::ReportFixture::SetUp();
        using F = DbfFieldDef;
        test::MakeDbf(programPath / "NZEML.DBF", {F{"EKNM", 'C', 5}, F{"ZEMIME", 'C', 35}},
                      {{W1251("12345"), W1251("Борово")}, {W1251("23456"), W1251("Широка лъка")}});
        // The members follow the column order of ABpoim.dbf. A double holds the 11-digit nomke
        // exactly, since whole numbers up to 2^53 fit.
        struct tshare {
            const char *otdel, *pod, *ekatte;
            double nomke, area, vsk, vsl;
        };
        // The rows are deliberately not in report order: the 12/1 share comes first here and last
        // in the list, so a report that kept table order would fail.
        const tshare shares[] = {
            {"   12", "     1  ", "23456", 5001200, 100, 3, 1},       // listed
            {"    3", "     2  ", "12345", 12345000700, 80, 2, 1},    // state pair: out
            {"    3", "     2  ", "12345", 12345000800, 80, 4, 3},    // municipal pair: out
            {"    3", "     2  ", "12345", 12345000900, 80, 3, 4},    // municipal pair: out
            {"    3", "     2  ", "12345", 12345001000, 5, 5, 1},     // 5 m²: out
            {"    3", "     2  ", "12345", 12345001100, 5.5, 5, 1},   // 5.5 m²: listed
            {"    3", "     1  ", "23456", 23456000100, 20, 1, 5},    // listed
            {"    3", "     1  ", "12345", 12345009900, 30.25, 1, 3}, // listed, before 23456
            {"    3", "     1  ", "12345", 12345000101, 40, 1, 3},    // a building, listed first
            {"    3", "     1  ", "12345", 12345000200, 40, 1, 1},    // same kinds: out
        };
        std::vector<std::vector<DbfValue>> rows;
        // Values go in by position, so this order must match the field list passed to MakeDbf
        // below.
        for (const tshare& s : shares)
            rows.push_back({W1251(s.otdel), W1251(s.pod), W1251(s.ekatte), s.nomke, s.area, s.vsk, s.vsl});
        test::MakeDbf(projectPath / "ABpoim.dbf",
                      {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"EKATTE", 'C', 5}, F{"NOMKE", 'N', 15},
                       F{"AREA", 'N', 12, 2}, F{"VSK", 'N', 2}, F{"VSL", 'N', 2}},
                      rows);
    }
};

TEST_F(DiffVs, TheListShowsTheMismatchesInOrderWithDottedParcelNumbers) {
    RunReport(18, doc.get(), "", 0, context, ui);
    // front() is evaluated only when the assertion fails, that is, when there is a message to
    // show.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 1u);
    const std::vector<std::string> rows = test::TableRows(ui.previews[0], 3.0);
    // The last two digits of nomke are the building and the four before them the parcel:
    // 12345000101 gives 12345.1.1, and 12345009900 gives 12345.99 because a zero building is
    // dropped. The settlement name follows ekatte, not the number's prefix, so 5001200 prints 5.12
    // beside 23456. The third column is the vsl kind and the last the vsk kind. The closing row is
    // the total area: 40 + 30.25 + 20 + 5.5 + 100 = 195.75.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "3|1|Общинска|40|12345.1.1|12345|Борово|Държавна",
                        "3|1|Общинска|30,25|12345.99|12345|Борово|Държавна",
                        "3|1|Частна|20|23456.1|23456|Широка лъка|Държавна",
                        "3|2|Държавна|5,5|12345.11|12345|Борово|Частна",
                        "12|1|Държавна|100|5.12|23456|Широка лъка|Общинска",
                        "195,75",
                    }));
    const std::string pdf = (projectPath / "diff.pdf").string();
    ASSERT_TRUE(WritePdfFile(ui.previews[0], pdf).ok());
    const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
    // Empty output is treated as pdftotext being unavailable, so the searches below need some
    // extracted text.
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    EXPECT_NE(text.find("Справка за несъответствие по вид собственост"), std::string::npos) << text;
    EXPECT_NE(text.find("за държавно горско стопанство Тестово"), std::string::npos) << text;
    EXPECT_NE(text.find("РУГ Смолян"), std::string::npos);
    EXPECT_NE(text.find("12345.99"), std::string::npos);
}

TEST_F(DiffVs, WithoutTheShareTableNothingIsPrinted) {
    // SetUp has already written the table, so it is deleted here while NZEML.DBF stays in place.
    std::filesystem::remove(projectPath / "ABpoim.dbf");
    RunReport(18, doc.get(), "", 0, context, ui);
    EXPECT_TRUE(ui.previews.empty());
    // Must be an assertion that stops the test, as the next line indexes the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Липсва таблицата на имотите в подотделите ABpoim.dbf.");
}

} // namespace
} // namespace qm
