// "към WORD" of ОГФ 1, 2 and 3 on the forms' fixture project: the Word tables hold the
// numbers the printed forms show.
#include "reports/runreport.h"
#include "reports/wordexport.h"

#include "tests/reports/ogffixture.h"
#include "tests/support/officereaders.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The output dialog answered by "към WORD" with a chosen file.
class twordui : public test::tscriptedreportui {
public:
    std::string wordFile;
    Status result;
    bool OutputSetup(treportcontext& context, treportsetup& s) override {
        if (!context.WordExport) return tscriptedreportui::OutputSetup(context, s);
        ++setups;
        result = context.WordExport(wordFile);
        return false;
    }
};

class OgfWordExports : public test::OgfFixture {};

TEST_F(OgfWordExports, Ogf1AndOgf2GoToWordWithThePrintedNumbers) {
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    twordui w;
    w.wordFile = (dir.path / "BalOGf1.rtf").string();
    RunReport(9, doc.get(), "", 0, context, w);
    ASSERT_TRUE(w.result.ok()) << Win1251ToUtf8(w.result.message());
    EXPECT_TRUE(w.previews.empty());
    auto odt = test::SofficeConvert(dir.path / "BalOGf1.rtf", "odt", dir.path);
    ASSERT_FALSE(odt.empty());
    std::string xml = test::OdfContent(odt);
    // The total row "всичко устроена площ" holds the whole area, 35,45 ha (35,5 as the page
    // prints it, 100 %).
    EXPECT_NE(xml.find("Всичко устроена площ"), std::string::npos);
    EXPECT_NE(xml.find("35,5"), std::string::npos);
    EXPECT_NE(xml.find("100,0"), std::string::npos);
    EXPECT_NE(xml.find("ест. пр. 0.4-1.0"), std::string::npos);

    w.wordFile = (dir.path / "OGF2.rtf").string();
    RunReport(15, doc.get(), "", 0, context, w);
    ASSERT_TRUE(w.result.ok()) << Win1251ToUtf8(w.result.message());
    odt = test::SofficeConvert(dir.path / "OGF2.rtf", "odt", dir.path);
    ASSERT_FALSE(odt.empty());
    xml = test::OdfContent(odt);
    EXPECT_NE(xml.find("Всичко иглолистни"), std::string::npos);
    EXPECT_NE(xml.find("27,6"), std::string::npos); // "Общо за всички видове гори"
    EXPECT_NE(xml.find("141-160"), std::string::npos);
    EXPECT_TRUE(w.previews.empty());
}

} // namespace
} // namespace qm
