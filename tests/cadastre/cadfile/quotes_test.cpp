// The quoted values of a cadastral exchange file: inside quotes a doubled quote is one
// quote, as is an escaped one, in table values and in the texts of the map.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include "cadastre/cadfile/cadvalues.h"
#include "tests/support/peers.h"

#include <algorithm>

namespace qm::test {
namespace {

class CadFileQuotes : public CadFileTest {};

TEST_F(CadFileQuotes, AQuoteDoubledInsideAQuotedValueIsOneQuote) {
    const struct {
        const char* text;
        const char* value;
        bool open;
    } cases[] = {
        {R"("бул.""България""")", R"(бул."България")", false},
        {R"("""България""")", R"("България")", false},
        {R"("a\"b")", R"(a"b)", false},
        {R"("a\\b")", R"(a\b)", false},
        {R"("C:\dir")", R"(C:\dir)", false},
        {R"("")", "", false},
        {R"("""")", R"(")", false},
        {R"(  "x"  )", "x", false},
        {R"(plain)", "plain", false},
        {R"("a""b)", R"(a"b)", true},
        {R"("a\")", R"(a\)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnquoteCadValue(c.text), c.value);
        EXPECT_EQ(CadQuoteLeftOpen(c.text), c.open);
    }
}

TEST_F(CadFileQuotes, StreetNamesWithQuotesReachTheTableAndTheMapWithOneQuote) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    // Street 17 is a boulevard named in quotes, read into the streets table and shown by the
    // street label (A 17 ST); a drawn text holds a quoted name as well.
    std::string text = Win1251ToUtf8(ReadWhole(CadExchangeFixture("v400.cad")));
    const auto edit = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    edit(R"(D 17,"1","Васил Левски")", R"(D 17,"бул.","""България""")");
    edit(R"("Горна ливада")", R"("м. ""Горна ливада""")");
    std::ofstream(dir.path / "quotes.cad", std::ios::binary) << Utf8ToWin1251(text);
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, (dir.path / "quotes.cad").string()).ok());
    CloseTables(doc);
    {
        std::ofstream(dir.path / "streets.py")
            << "import dbfread,sys\n"
               "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
               "  print(r['NOMUL'].strip()+'|'+r['VID'].strip()+'|'+r['IME'].strip())\n";
    }
    const std::string rows = RunCapture("/usr/bin/python3 " + (dir.path / "streets.py").string() + " " +
                                        (dir.path / "12345nu.DBF").string());
    EXPECT_NE(rows.find(R"(17|бул.|"България")"), std::string::npos) << rows;
    std::vector<std::string> texts;
    for (int type = 0; type < TextTypeCount; ++type)
        for (const ttext* t = doc.TextChains[type]; t; t = t->Next)
            texts.push_back(MikToUtf8(t->Text));
    EXPECT_NE(std::find(texts.begin(), texts.end(), R"(бул."България")"), texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), R"(м. "Горна ливада")"), texts.end())
        << ::testing::PrintToString(texts);
}

} // namespace
} // namespace qm::test
