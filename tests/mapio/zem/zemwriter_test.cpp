// The ZEM writer against golden files written by hand from the file format (MIK bytes,
// CR LF): the sample document of zemfixture.h as versions 2.00, 2.10 and 2.11 with its
// transfer protocol (Windows-1251 throughout), and the safe replacement of both files.
#include "core/shortdate.h"
#include "mapio/zem/zemprotocol.h"
#include "mapio/zem/zemtext.h"
#include "mapio/zem/zemwriter.h"
#include "tests/mapio/zem/zemfixture.h"
#include "tests/support/stopafter.h"

#include <algorithm>
#include <filesystem>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ZemWriter : public test::ZemTest {
protected:
    // The protocol of the sample: compartment 1 with five contours (a linear one among
    // them) of 2.12 ha, compartment 2 with one contour of 1 ha.
    std::string SampleProtocol() const {
        const std::string m(8, ' ');
        const std::string eol = "\r\n";
        std::string p;
        p += m + "   1         5       2.1  1,2,3,4" + eol;
        p += m + "   2         1       1.0  " + Ansi("а") + eol;
        p += m + "-------------------------" + eol;
        p += m + Ansi(" Общ       Общ     Обща") + eol;
        p += m + Ansi(" брой      брой    площ") + eol;
        p += m + Ansi("отдели     под.    (xa)") + eol;
        p += m + "-------------------------" + eol;
        p += m + "   2         6       3.1" + eol;
        p += eol + eol;
        p += m + Ansi("Данните по протокол №.......... са приети от комисия назначена със  ") + eol;
        p += m + Ansi("заповед № РД-46-1254/08.09.1999 г. на Министерството на земеделието,") + eol;
        p += m + Ansi("горите и аграрната реформа.") + eol;
        p += eol + eol;
        p += m + Ansi("Предал:................                         Приел:................... ") + eol;
        p += eol;
        p += m + "     /                      /                          /                  /" + eol;
        p += eol;
        p += m + Ansi("     /                      /                          / ЛПА              /") + eol;
        p += eol;
        p += m + Ansi("Дата: 05.03.2024 г.") + eol;
        p += m + Ansi("      гр.София") + eol;
        p += "\f";
        return p;
    }
};

// A value is rounded in decimals, half away from zero, as the table holds it: a project
// area of 5.35 ha goes out as 5.4, as its composition area of 5.4 does, not as 5.3 (the
// nearest double of 5.35 lies below it).
TEST(ZemNumbers, ValuesAreRoundedAsTheTablesHoldThem) {
    const struct {
        double value;
        int width, decimals;
        const char* text;
    } cases[] = {{5.35, 8, 1, "     5.4"}, {4.55, 1, 1, "4.6"},   {2.5, 9, 0, "        3"},
                 {9.96, 4, 1, "10.0"},     {-0.04, 1, 1, "0.0"},  {-2.25, 1, 1, "-2.3"},
                 {12, 1, 2, "12.00"},      {0.125, 1, 2, "0.13"}, {1234567.891, 10, 2, "1234567.89"},
                 {5.34, 8, 1, "     5.3"}};
    for (const auto& c : cases)
        EXPECT_EQ(zem::FixW(c.value, c.width, c.decimals), c.text) << c.value;
}

TEST_F(ZemWriter, TheSampleIsWrittenAsEachVersionByteForByte) {
    const struct {
        int kind;
        const char* golden;
    } cases[] = {{2, "sample200.zem"}, {3, "sample210.zem"}, {4, "sample211.zem"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        tafile doc(nullptr);
        BuildSample(doc);
        const tzemoutput out = WriteZem(doc, ZemVersionOfKind(c.kind), nullptr);
        EXPECT_EQ(out.Zem, Golden(c.golden));
        EXPECT_EQ(out.Protocol, SampleProtocol());
        std::vector<std::string> expected = {Ansi("Грешен тип на линия    5"), Ansi("Линеен подотдел 1/4 !!!")};
        if (c.kind >= 3) {
            expected.push_back(Ansi("Запетая в стойност на поле NAME е заменена с ';'"));
            expected.push_back(Ansi("Землище 0 липсва в таблицата на землищата (1/3); записан е ЕКАТТЕ 00000"));
            expected.push_back(Ansi("Запетая в стойност на поле DAMRANGE е заменена с ';'"));
        }
        EXPECT_EQ(out.Warnings, expected);
        // What the export leaves in the document and the enterprise.
        EXPECT_EQ(doc.Otdels->At(0)->Pods->CadId, 1);
        EXPECT_EQ(doc.LineChains[30].Head->Number, 29);
        EXPECT_EQ(doc.Gs->eknm, "04279") << "the territories' codes go to a local, not to the enterprise";
        EXPECT_EQ(Engine().CurrentScale, 10000);
        EXPECT_EQ(doc.CoordSystem, 3);
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ZemWriter, A211ExportOfAnUnknownSystemWritesItUndefined) {
    tafile doc(nullptr);
    BuildSample(doc);
    doc.CoordSystem = 57;
    const tzemoutput out = WriteZem(doc, 211, nullptr);
    EXPECT_NE(out.Zem.find("COORDTYPE  1970" + Mik(",Балтийска") + ",\r\n"), std::string::npos);
    EXPECT_EQ(doc.CoordSystem, -1);
}

TEST_F(ZemWriter, AMissingReferencePointIsWarnedAbout) {
    tafile doc(nullptr);
    BuildSample(doc);
    doc.Origin.Y = 999999;
    const tzemoutput out = WriteZem(doc, 210, nullptr);
    ASSERT_FALSE(out.Warnings.empty());
    EXPECT_EQ(out.Warnings.front(), Ansi("Липсва референтна точка"));
}

TEST_F(ZemWriter, ATextOfSeveralLinesIsWrittenOnOneLine) {
    // A line break inside the quotes would end the record there.
    tafile doc(nullptr);
    BuildSample(doc);
    doc.TextChains[1]->Text = "a\r\nb";
    const tzemoutput out = WriteZem(doc, 211, nullptr);
    EXPECT_NE(out.Zem.find("\r\n\"a  b\"\r\n"), std::string::npos);
    EXPECT_EQ(
        std::count(out.Warnings.begin(), out.Warnings.end(), Ansi("Текстове на няколко реда са записани на един ред")),
        1);
}

TEST_F(ZemWriter, TheProtocolWrapsTheNamesOfACompartmentAtEightyColumns) {
    zem::tzemprotocol protocol;
    // Thirteen names of four characters, one of them twice in a row: 26 + 13 x 5 passes 80.
    std::vector<std::string> names;
    for (int i = 1; i <= 13; ++i)
        names.push_back("n" + std::to_string(100 + i));
    names.insert(names.begin() + 3, names[2]);
    protocol.AddOtdel(7, 14, 123456, names);
    const std::string text = protocol.Finish("x");
    const std::string m(8, ' ');
    const std::string first = m + "   7        14      12.3  n101,n102,n103,n104,n105,n106,n107,n108,n109,n110,";
    const std::string second = m + std::string(26, ' ') + "n111,n112,n113";
    EXPECT_EQ(text.substr(0, first.size() + 2 + second.size() + 2), first + "\r\n" + second + "\r\n");
}

TEST_F(ZemWriter, ExportWritesBothFilesAndAFailedWriteLeavesTheOldOnes) {
    tafile doc(nullptr);
    BuildSample(doc);
    const fs::path zem = dir.path / "out.zem";
    const Result<tzemexport> written = ExportZem(doc, zem.string(), 4);
    ASSERT_TRUE(written.ok()) << written.status().message();
    EXPECT_EQ(test::ReadBytes(zem), Golden("sample211.zem"));
    EXPECT_EQ(test::ReadBytes(dir.path / "out.prt"), SampleProtocol());
    // Every warning was shown, with a beep.
    EXPECT_EQ(dialogs.asked.size(), written.value().Warnings.size());

    // The protocol cannot be written (its name leads into a folder that does not exist):
    // neither file changes.
    test::WriteBytes(zem, "old zem");
    fs::remove(dir.path / "out.prt");
    fs::create_symlink(dir.path / "missing" / "out.prt", dir.path / "out.prt");
    tafile again(nullptr);
    BuildSample(again);
    const Result<tzemexport> failed = ExportZem(again, zem.string(), 4);
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.status().message().empty());
    EXPECT_EQ(test::ReadBytes(zem), "old zem");
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("out.zem.") || name.starts_with("out.prt.")) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
}

// A stand whose row names a territory the project lacks would go out as EKATTE 00000, and
// the import would make a nameless territory of it, numbered before the project's own: the
// export names every such stand and writes nothing, before it touches the document, each
// time it is asked. A stand without rows (1/3), or with territory 0, has no territory to
// lose and does not refuse it (it goes out as 00000, no territory), nor does version 2.00,
// which carries no territory. Given its territory, the
// stand goes out as the sample always did.
TEST_F(ZemWriter, AStandInATerritoryTheProjectLacksRefusesTheExport) {
    tafile doc(nullptr);
    BuildSample(doc);
    const auto territory = [&](const char* otdel, const std::string& pod, int32_t zeml) {
        tpodrec row;
        ASSERT_TRUE(doc.Gs->po->FindPod(otdel, pod, false, row)) << otdel << "/" << pod;
        row.zeml = zeml;
        doc.Gs->po->PutPod(otdel, pod, false, row);
    };
    territory("1", "2", 7);
    territory("2", Ansi("а"), 9);
    const fs::path zem = dir.path / "out.zem";
    const std::string refusal = Ansi("Файлът не е записан: землищата на подотдели липсват в таблицата на землищата "
                                     "(2): 1/2 (землище 7), 2/а (землище 9). Задайте им землище и запишете отново.");
    Engine().CurrentScale = 5000;
    const int64_t cadId = doc.Otdels->At(0)->Pods->CadId;
    const int32_t number = doc.LineChains[30].Head->Number;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        test::WriteBytes(zem, "old zem");
        dialogs.asked.clear();
        const Result<tzemexport> refused = ExportZem(doc, zem.string(), 4);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.status().message(), refusal);
        ASSERT_EQ(dialogs.asked.size(), 1u) << "the refusal alone is told";
        EXPECT_EQ(dialogs.asked[0].text, refusal);
        EXPECT_EQ(test::ReadBytes(zem), "old zem");
        EXPECT_FALSE(fs::exists(dir.path / "out.prt"));
        EXPECT_EQ(doc.Otdels->At(0)->Pods->CadId, cadId) << "the document is as it was";
        EXPECT_EQ(doc.LineChains[30].Head->Number, number);
        EXPECT_EQ(Engine().CurrentScale, 5000);
    }
    EXPECT_EQ(WriteZem(doc, 210, nullptr).Refused, refusal);
    const tzemoutput old = WriteZem(doc, 200, nullptr);
    EXPECT_TRUE(old.Refused.empty());
    EXPECT_EQ(old.Zem, Golden("sample200.zem"));

    territory("1", "2", 1);
    territory("2", Ansi("а"), 1);
    const Result<tzemexport> written = ExportZem(doc, zem.string(), 4);
    ASSERT_TRUE(written.ok()) << written.status().message();
    EXPECT_EQ(test::ReadBytes(zem), Golden("sample211.zem"));
}

// Stopped at any step of any part, the export writes neither file, shows no warning, says
// where it stopped and leaves the feedback ready for the next operation; left to its end
// it writes the same bytes as without a progress window.
TEST_F(ZemWriter, AStoppedExportWritesNothing) {
    const fs::path zem = dir.path / "out.zem";
    int32_t total = 0;
    {
        tafile doc(nullptr);
        BuildSample(doc);
        test::tstopafter whole;
        const Result<tzemexport> written = ExportZem(doc, zem.string(), 4, &whole);
        ASSERT_TRUE(written.ok()) << written.status().message();
        EXPECT_EQ(test::ReadBytes(zem), Golden("sample211.zem"));
        total = whole.Calls;
        EXPECT_EQ(whole.Captions.front().rfind(W1251("Четене на "), 0), 0u);
        for (const char* part : {"LESO Линии", "LESO Kонтури", "LESO Текстове", "LESO Условни знаци", "Table Подотдели",
                                 "Table sections", "Table Подотдели1", "Table Дървесен вид", "Table Composite"})
            EXPECT_NE(std::find(whole.Captions.begin(), whole.Captions.end(), W1251(part)), whole.Captions.end())
                << part;
    }
    ASSERT_GT(total, 10);
    for (int32_t at = 1; at <= total; ++at) {
        SCOPED_TRACE(at);
        test::WriteBytes(zem, "old zem");
        fs::remove(dir.path / "out.prt");
        dialogs.asked.clear();
        tafile doc(nullptr);
        BuildSample(doc);
        test::tstopafter stop(at);
        const Result<tzemexport> stopped = ExportZem(doc, zem.string(), 4, &stop);
        ASSERT_FALSE(stopped.ok());
        EXPECT_EQ(stopped.status().code(), StoppedCode);
        EXPECT_EQ(stop.Calls, at) << "no step after the stop";
        EXPECT_FALSE(stop.Stopped());
        EXPECT_EQ(test::ReadBytes(zem), "old zem");
        EXPECT_FALSE(fs::exists(dir.path / "out.prt"));
        ASSERT_EQ(dialogs.asked.size(), 1u) << "the stop alone is told, no warning";
        EXPECT_EQ(dialogs.asked[0].text, stopped.status().message());
        EXPECT_EQ(stopped.status().message().rfind(W1251("Запис на ") + zem.string() + W1251(": прекъснато при "), 0),
                  0u)
            << stopped.status().message();
    }
}

} // namespace
} // namespace qm
