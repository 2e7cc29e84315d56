// The acceptance protocol: errors counted by the hundreds of their codes, the compartments
// with their real sub-compartment numbers, the closing block with its placeholders or the
// settings' texts, and the settings "ProtFirm" stored and loaded.
#include "reports/protocol.h"
#include "reports/runreport.h"

#include "platform/report/ndrfile.h"

#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/peers.h"

#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

class Protocol : public test::ReportFixture {
protected:
    void SetUp() override {
        test::ReportFixture::SetUp();
        using F = DbfFieldDef;
        doc->ZemFile = "/delivery/AB2024.v2.zem";
        WriteErrors({5, 99, 100, 150, 199, 200, 299, 300, 999, 1000, -5});
        test::MakeDbf(projectPath / "ABo.dbf", {F{"OTDEL", 'C', 5}},
                      {{W1251("    3")}, {W1251("    4")}, {W1251("   12")}, {W1251("   *5")}});
        WritePods({{"   12", "     1  ", 1, 1, 1, 1, 1, 2.44},
                   {"    3", "     2  ", 2, 2, 2, 1, 2, 0.19},
                   {"    3", "    *9  ", 1, 3, 3, 2, 1, 4.05},
                   {"    3", "     1а ", 2, 1, 1, 1, 2, 1.25},
                   {"   *5", "     1  ", 1, 1, 1, 1, 1, 100.0},
                   {"    4", "    *1  ", 1, 1, 2, 1, 1, 200.0}});
    }
    void WriteErrors(const std::vector<double>& codes) {
        std::vector<std::vector<DbfValue>> rows;
        for (double c : codes)
            rows.push_back({c});
        rows.push_back({}); // a blank code
        fs::remove(projectPath / "AB2024er.dbf");
        test::MakeDbf(projectPath / "AB2024er.dbf", {DbfFieldDef{"COD", 'N', 5}}, rows);
    }
    std::vector<std::string> Run() {
        RunReport(1, doc.get(), "", 0, context, ui);
        EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages.front());
        EXPECT_EQ(ui.previews.size(), 1u);
        if (ui.previews.empty()) return {};
        return test::TableRows(ui.previews.back(), 3.4);
    }
};

TEST_F(Protocol, ErrorsAreCountedByTheHundredsOfTheirCodes) {
    Result<terrorcounts> counts = CountErrorKinds((projectPath / "AB2024er.dbf").string());
    ASSERT_TRUE(counts.ok());
    EXPECT_EQ(counts.value().kinds, (std::array<int64_t, 3>{2, 3, 2}));
    EXPECT_EQ(counts.value().total, 7);
    EXPECT_EQ(ErrorTablePath("/maps/", "/delivery/AB2024.v2.zem"), "/maps/AB2024er.dbf");
    EXPECT_EQ(ErrorTablePath("/maps/", ""), "");
}

TEST_F(Protocol, TheProtocolListsTheRealSubCompartmentsAndThePlaceholders) {
    const std::vector<std::string> rows = Run();
    // Compartment 4 has only a pseudo sub-compartment and 5 is a pseudo compartment. The
    // total area is that of the printed rows: 1,44 -> 1,4 and 2,44 -> 2,4 make 3,8, not 3,9.
    EXPECT_EQ(rows, (std::vector<std::string>{"3|2|1,4|2, 1а", "12|1|2,4|1",
                                              "Общ брой отдели: 4|Общ брой под.: 3|Обща площ (ха) 3,8", "Грешки|Брой",
                                              "Общи грешки|2", "Грешки в графиката|3", "Грешки в данните|2",
                                              "Общо грешки|7"}));
    const std::string pdf = (projectPath / "prot.pdf").string();
    ASSERT_TRUE(WritePdfFile(ui.previews[0], pdf).ok());
    const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    for (const char* expected :
         {"ПРОТОКОЛ №", "Стр: 1 от 1", "За приемане на цифров модел по лесоустройствен проект в \"ZEM\" формат за",
          "държавно горско стопанство Тестово, РУГ Смолян", "Файл: AB2024.v2.zem", "Тестването е извършено преди",
          "..........", "Предал:.......", "Приел:......", "Дата: 05.03.2024г.", "гр. София"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The blank names print as brackets to be filled in by hand.
    EXPECT_TRUE(std::regex_search(text, std::regex("\n */ +/ +/ +/\n */ +/ +/ +ЦЛС - +/"))) << text;
}

// A compartment's area is the sum of its rows as the table holds them: 40,15 + 0,30 is
// 40,45 ha, which prints 40,5 (a half away from zero), though the sum comes back as the
// double 40,449999...; the rows add up to "Обща площ" as before.
TEST_F(Protocol, ACompartmentsAreaIsItsRowsSumAsTheTableHoldsIt) {
    WritePods({{"    3", "     1  ", 1, 1, 1, 1, 1, 40.15},
               {"    3", "     2  ", 1, 1, 1, 1, 1, 0.30},
               {"   12", "     1  ", 1, 1, 1, 1, 1, 1.05}});
    const std::vector<std::string> rows = Run();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "3|2|40,5|1, 2");
    EXPECT_EQ(rows[1], "12|1|1,1|1");
    EXPECT_EQ(rows[2], "Общ брой отдели: 4|Общ брой под.: 3|Обща площ (ха) 41,6");
}

TEST_F(Protocol, TheClosingBlockPrintsTheSettings) {
    tprotfirmstate& s = ProtFirmSettings();
    s.TestSTR = W1251("второ лесоустройствено съвещание");
    s.Predal = W1251("Фирма ООД");
    s.PredalIme = W1251("Иван Петров");
    s.PrielIme = W1251("Мария Иванова");
    s.AcceptDate.clear();
    WriteErrors({});
    const std::vector<std::string> rows = Run();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows.back(), "Общо грешки|0");
    const std::string pdf = (projectPath / "prot.pdf").string();
    ASSERT_TRUE(WritePdfFile(ui.previews[0], pdf).ok());
    const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    for (const char* expected : {"Тестването е извършено преди второ лесоустройствено съвещание", "/Иван Петров /",
                                 "/Мария Иванова /", "Фирма ООД /", "Дата:...................... г."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(Protocol, TheSettingsAreStoredAndLoaded) {
    MemIniFile empty;
    tprotfirmstate fresh;
    fresh.Load(empty);
    EXPECT_EQ(Win1251ToUtf8(fresh.Priel), "ЦЛС - ");
    EXPECT_EQ(fresh.TestSTR, "");
    EXPECT_EQ(fresh.Predal, "");
    EXPECT_EQ(Win1251ToUtf8(fresh.AcceptDate), "05.03.2024г.");

    tprotfirmstate s;
    s.TestSTR = W1251("приемане на проекта от ТИС");
    s.Priel = W1251("ЦЛС - София");
    s.PrielIme = W1251("Мария");
    s.Predal = std::string(80, 'X'); // longer than the dialog allows: kept as it is
    s.PredalIme = W1251("не се пази");
    MemIniFile ini;
    s.Save(ini);
    EXPECT_FALSE(ini.ValueExists("ProtFirm", "PredalIme"));
    tprotfirmstate loaded;
    loaded.Load(ini);
    EXPECT_EQ(loaded.TestSTR, s.TestSTR);
    EXPECT_EQ(loaded.Priel, s.Priel);
    EXPECT_EQ(loaded.PrielIme, s.PrielIme);
    EXPECT_EQ(loaded.Predal, s.Predal);
    EXPECT_EQ(loaded.PredalIme, "");

    // The program's settings item is registered once.
    StateList list;
    RegisterProtFirmSettings(list);
    RegisterProtFirmSettings(list);
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
} // namespace qm
