/*
 * Exercises the text parser behind ParseCoordTransData and the file reader ReadCoordTransData,
 * both of which return the accepted records together with a list of problems. One well-formed
 * record serves as the base: it is first read as it stands, then edited in one place per case to
 * provoke a particular report. Reports are turned into UTF-8 before they are compared with the
 * Bulgarian texts expected here. The last tests cover numbers that end exactly where the text
 * ends, and files that are absent or too large.
 */
#include "core/codepage.h"
#include "geo/coordtransdata.h"
#include "tests/support/pageendtext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qm;

namespace {

const char* const goodRecord = "record 0 4\n"
                               "terms 6\n"
                               "source_origin 4675881.0095 8664113.6779\n"
                               "target_origin 4697587.0211 8404050.1287\n"
                               "window_min 4618984.339 8602101.95 4641368.312 8341661.92\n"
                               "window_max 4733059.419 8727117.797 4754098.016 8465460.414\n"
                               "forward_northing 3.88226403e-6 0.999285132 -0.0380688914 1e-5 0 +2E-6\n"
                               "forward_easting 5.15915681e-8 0.0380688782 0.999285135 0 0 0\n"
                               "inverse_northing 0 1 0 0 0 0\n"
                               "inverse_easting 0 0 1 0 0 0\n"
                               "end\n";

// Problems arrive in Windows-1251 while the literals in the tests are UTF-8, so without this step
// no Cyrillic text would match.
std::string Utf8(const std::string& w1251) {
    return Win1251ToUtf8(w1251);
}

} // namespace

TEST(CoordTransData, ReadsARecord) {
    const CoordTransData data =
        ParseCoordTransData(std::string("# comment\r\n\n") + goodRecord + "  # trailing\n", "coordtrans.txt");
    // The streamed message is evaluated only when the assertion fails, that is when the list has
    // an entry, so front() is not called on an empty list.
    ASSERT_TRUE(data.problems.empty()) << Utf8(data.problems.front());
    ASSERT_EQ(data.records.size(), 1u);
    const StoredCoordRecord& r = data.records[0];
    EXPECT_EQ(r.source, 0);
    EXPECT_EQ(r.target, 4);
    EXPECT_EQ(r.terms, 6);
    EXPECT_EQ(static_cast<double>(r.y0), 8664113.6779);
    EXPECT_EQ(static_cast<double>(r.windowMax[3]), 8465460.414);
    EXPECT_EQ(static_cast<double>(r.forwardNorthing[0]), static_cast<double>(3.88226403e-6L));
    EXPECT_EQ(static_cast<double>(r.forwardNorthing[5]), 2e-6);
    // With 6 terms the last coefficient given has index 5; those beyond it stay 0.
    EXPECT_EQ(static_cast<double>(r.forwardNorthing[6]), 0);
    EXPECT_EQ(static_cast<double>(r.forwardEasting[2]), static_cast<double>(0.999285135L));

    // Saved by an editor that puts the UTF-8 mark at the start, the file reads the same.
    const CoordTransData marked = ParseCoordTransData(std::string("\xEF\xBB\xBF") + goodRecord, "coordtrans.txt");
    EXPECT_TRUE(marked.problems.empty()) << Utf8(marked.problems.front());
    EXPECT_EQ(marked.records.size(), 1u);

    // Defaults: 15 terms, origins 0, the window that admits every point.
    const CoordTransData defaults = ParseCoordTransData("record 8 10\n"
                                                        "forward_northing 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                                        "forward_easting 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                                        "inverse_northing 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                                        "inverse_easting 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                                        "end",
                                                        "x");
    // The text stops right after "end" without a newline, so this also shows that an unterminated
    // last line counts.
    ASSERT_EQ(defaults.records.size(), 1u);
    EXPECT_EQ(defaults.records[0].terms, 15);
    EXPECT_EQ(static_cast<double>(defaults.records[0].x0), 0);
    EXPECT_EQ(static_cast<double>(defaults.records[0].windowMax[1]), 1e7);
}

// A faulty record is left out whole and named with its file and line; the good record after it
// still counts.
TEST(CoordTransData, FaultyRecordsAreReportedAndLeftOut) {
    // It follows the edited record in each case, so finding it in the result proves that the
    // parser picks up again after a fault.
    const std::string nextRecord = "record 4 10\nterms 3\nforward_northing 0 1 0\nforward_easting 0 0 1\n"
                                   "inverse_northing 0 1 0\ninverse_easting 0 0 1\nend\n";
    struct Case {
        // Only the first occurrence is replaced, so an edit must name text whose first match is
        // the intended place.
        std::string find, replace; // an edit of the good record
        std::string message;
        // Here the stray line or the second copy comes after a complete record, which therefore
        // stays.
        bool keeps0to4 = false; // the fault lies outside the record
    };
    const Case cases[] = {
        {"record 0 4", "record 0 10", "f.txt, ред 1: за двойката 0 -> 10 не се съхраняват коефициенти"},
        {"record 0 4", "record 5 4", "за двойката 5 -> 4 не се съхраняват коефициенти"},
        {"record 0 4", "record 0", "след \"record\" се очакват два номера на координатни системи"},
        {"terms 6", "terms 7", "f.txt, ред 2: \"terms\" трябва да е 3, 6, 10 или 15"},
        {"terms 6", "terms 10", "в записа 0 -> 4 \"forward_northing\" има 6 коефициента, а \"terms\" е 10"},
        {"source_origin 4675881.0095 8664113.6779", "source_origin 4675881.0095",
         "f.txt, ред 3: след \"source_origin\" се очакват 2 числа, а са 1"},
        {"4697587.0211", "4697587,0211", "\"4697587,0211\" след \"target_origin\" не е число"},
        {"window_max 4733059.419", "window_max 1", "в записа 0 -> 4 долната граница на прозореца е над горната"},
        {"forward_easting 5.15915681e-8", "forward_easting nan", "\"nan\" след \"forward_easting\" не е число"},
        {"inverse_easting 0 0 1 0 0 0\n", "", "f.txt, ред 10: в записа 0 -> 4 липсва \"inverse_easting\""},
        {"inverse_northing", "inverse_northing 0 1 0 0 0 0\ninverse_northing",
         "\"inverse_northing\" е зададен повторно"},
        {"terms 6", "terms 6\nscale 2", "f.txt, ред 3: непознат ключ \"scale\""},
        {"forward_northing 3.88226403e-6", "forward_northing 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3.88226403e-6",
         "след \"forward_northing\" се очакват 6 числа, а са 22"},
        {"end\n", "record 4 10\n", "f.txt, ред 1: записът 0 -> 4 не е затворен с \"end\""},
        {"end\n", "end\nend\n", "f.txt, ред 12: \"end\" без \"record\"", true},
        {"end\n", "end\nterms 6\n", "f.txt, ред 12: \"terms\" извън запис (липсва \"record\")", true},
        {"end\n", "end\n" + std::string(goodRecord), "f.txt, ред 22: записът 0 -> 4 е зададен повторно", true},
    };
    for (const Case& c : cases) {
        std::string text = goodRecord;
        const size_t at = text.find(c.find);
        // Stops on a mistyped edit, since replace() throws when given npos as its position.
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, c.find.size(), c.replace);
        const CoordTransData data = ParseCoordTransData(text + nextRecord, "f.txt");

        // A match inside one of the reports is enough, so a case may leave out the file and line,
        // and additional reports do not fail it.
        bool found = false;
        for (const std::string& problem : data.problems)
            found = found || Utf8(problem).find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.replace << "\n got: " << (data.problems.empty() ? "" : Utf8(data.problems.front()));

        // Counting rather than searching also catches a record that is kept twice, as in the case
        // with the repeated copy.
        int kept0to4 = 0, kept4to10 = 0;
        for (const StoredCoordRecord& r : data.records) {
            kept0to4 += r.source == 0 && r.target == 4;
            kept4to10 += r.source == 4 && r.target == 10;
        }
        EXPECT_EQ(kept0to4, c.keeps0to4 ? 1 : 0) << c.replace;
        EXPECT_EQ(kept4to10, 1) << c.replace;
    }
}

// A number is read within its text, also at the very end of a text that has no NUL after
// it; "inf" and "nan" are no numbers there.
TEST(CoordTransData, NumbersAtTheEndOfTheTextAreReadWithinIt) {
    const struct {
        const char* token;
        bool number;
    } cases[] = {{"inf", false},    {"-inf", false}, {"infinity", false}, {"nan", false},
                 {"nan(1)", false}, {"1.5", true},   {"-2e-3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const qm::test::PageEndText text(std::string("record 0 4\nterms 6\nsource_origin 1 ") + c.token);
        const CoordTransData data = ParseCoordTransData(text.view(), "coordtrans.txt");
        const std::string refused =
            std::string("coordtrans.txt, ред 3: \"") + c.token + "\" след \"source_origin\" не е число";
        bool found = false;
        for (const std::string& problem : data.problems)
            found = found || Utf8(problem) == refused;
        EXPECT_EQ(found, !c.number);
        // Even with a valid number the record lacks its coefficients and "end", so nothing is
        // kept; acceptance shows only in the absence of the refusal above.
        EXPECT_TRUE(data.records.empty());
    }
}

TEST(CoordTransData, FileProblems) {
    const CoordTransData missing = ReadCoordTransData("/nonexistent/coordtrans.txt");
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(Utf8(missing.problems[0]).find("Липсва файлът"), std::string::npos);

    const std::filesystem::path big = std::filesystem::temp_directory_path() / "qm_geo_big_coordtrans.txt";
    {
        // The inner scope closes the stream, so all 2,097,152 bytes are written before the file is
        // read. They form one long comment line, which leaves the size as the thing to complain
        // about.
        std::ofstream out(big, std::ios::binary);
        out << std::string(2 << 20, '#');
    }
    const CoordTransData tooBig = ReadCoordTransData(big);
    // Removed before the assertions, because a failing ASSERT_EQ returns at once and would leave
    // the file behind.
    std::filesystem::remove(big);
    ASSERT_EQ(tooBig.problems.size(), 1u);
    EXPECT_NE(Utf8(tooBig.problems[0]).find("твърде голям"), std::string::npos);
    EXPECT_TRUE(tooBig.records.empty());
}
