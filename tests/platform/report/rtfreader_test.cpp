// The RTF template reader: formats and code pages of what word processors save, skipped
// destinations, damaged files that end without a hang, search and replace across format
// changes, and the layout of paragraphs into lines; the fuzz target over the templates.
#include "platform/report/reportwriter.h"
#include "platform/report/richlayout.h"
#include "platform/report/rtfreader.h"
#include "tests/platform/report/fuzz/rtf_fuzz.h"
#include "tests/support/fixtures.h"
#include "tests/support/fuzzreplay.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// ASSERT macros need a function that returns void, so a failure is recorded with EXPECT and an
// empty string goes back. The value is taken only from a result that is ok.
QString Read(const std::string& rtf) {
    Result<trichtext> r = ReadRtf(rtf);
    EXPECT_TRUE(r.ok()) << r.status().message();
    return r.ok() ? r.value().text : QString();
}

std::string Templates() {
    return std::string(QM_TEST_FIXTURES) + "/../../data/templates";
}

// Bytes written as \'xx are decoded by the charset of the current font: e0 is Cyrillic under
// charset 204 and a Latin letter with an accent under charset 0. Without a font the \ansicpg page
// decides, and text with no RTF header is read as Windows-1251.
TEST(RtfReader, TextOfEveryEncoding) {
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'eb\'ee\'f9\par})", "Площ\n"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Arial;}{\f1\fcharset0 Arial;}}\f0\'e0\f1\'e0})", "аà"},
        {R"({\rtf1\ansi\uc1\u1054?\u-3913?x})", "О\xEF\x82\xB7x"},
        {R"({\rtf1\ansi\uc2\u1044\'3f\'3fy})", "Дy"},
        {R"({\rtf1 a\{b\}c\\d\~e\tab f\line g})", "a{b}c\\d e f\ng"},
        {R"({\rtf1{\*\generator Writer;}{\info{\title T}}{\colortbl;\red0;}{\stylesheet{\s0 Normal;}}x})", "x"},
        {R"({\rtf1 a{\pict\pngblip 89504e47}b{\*\shppict{\pict 00}}c})", "abc"},
        {R"({\rtf1 a\bin3 {}}b})", "ab"},
        {"{\\rtf1 a\r\nb}", "ab"},
        {"plain \xcf\xeb\xee\xf9\r\nline", "plain Площ\nline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.rtf).toStdString(), c.text) << c.rtf;
}

TEST(RtfReader, FormatsAndAlignment) {
    Result<trichtext> r = ReadRtf(
        R"({\rtf1{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}}\pard\qc\f1\fs28\b T\b0\par\pard\i i\i0\ul u\ulnone\par})");
    ASSERT_TRUE(r.ok());
    const trichtext& t = r.value();
    ASSERT_EQ(t.text, QStringLiteral("T\niu\n"));
    // fmt holds for each character an index into formats. In "T\niu\n" index 0 is the title
    // letter, 1 its paragraph mark, 2 the italic i and 3 the underlined u.
    const trichformat& title = t.formats[t.fmt[0]];
    EXPECT_EQ(title.font, "Arial");
    // \fs counts half points, so \fs28 is 14 points.
    EXPECT_DOUBLE_EQ(title.size, 14);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.align, treportjust::Center);
    EXPECT_EQ(t.formats[t.fmt[1]].align, treportjust::Center) << "the paragraph mark carries the alignment";
    EXPECT_TRUE(t.formats[t.fmt[2]].italic);
    EXPECT_FALSE(t.formats[t.fmt[2]].bold);
    // \pard put the alignment back to left; without that the \qc of the title would carry on into
    // this paragraph.
    EXPECT_EQ(t.formats[t.fmt[2]].align, treportjust::Left);
    EXPECT_TRUE(t.formats[t.fmt[3]].underline);
}

TEST(RtfReader, DamagedFilesEndWithoutAHang) {
    // Unbalanced braces and a binary run longer than the file: the text read so far.
    Result<trichtext> damaged = ReadRtf(test::ReadFixture("report/damaged.rtf"));
    ASSERT_TRUE(damaged.ok());
    EXPECT_EQ(damaged.value().text.toStdString(), "Началобез край\n");
    // Surplus closing braces and an empty file are read, not refused.
    EXPECT_TRUE(ReadRtf("{\\rtf1 }}}}} x").ok());
    EXPECT_TRUE(ReadRtf("").ok());
    // Nesting beyond 100 groups is refused with a message.
    Result<trichtext> deep = ReadRtf("{\\rtf1 " + std::string(150, '{') + "x");
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(Win1251ToUtf8(deep.status().message()), "Файлът не е четим RTF: твърде дълбоко влагане.");
    // A control word with a number too long for any integer.
    EXPECT_EQ(Read("{\\rtf1\\fs99999999999999999999 a\\u99999999999 ?b}").toStdString(), "ab");
}

// The first placeholder is split between bold and plain text and the second is in capitals, so the
// search has to run over the joined text and ignore both format and case.
TEST(RtfReader, ReplaceAcrossFormatsWithoutRegardToCase) {
    Result<trichtext> r =
        ReadRtf(R"({\rtf1\ansi\ansicpg1251 \b $\'ee\'f2\b0\'e4\'e5\'eb$ \i $\'ce\'d2\'c4\'c5\'cb$\par})");
    ASSERT_TRUE(r.ok());
    trichtext t = r.value();
    EXPECT_EQ(t.ReplaceAll(QStringLiteral("$отдел$"), QStringLiteral("12")), 2);
    EXPECT_EQ(t.text, QStringLiteral("12 12\n"));
    EXPECT_TRUE(t.formats[t.fmt[0]].bold) << "the format of the first character replaced";
    // Index 3 is the first digit of the second "12", after two digits and a blank.
    EXPECT_TRUE(t.formats[t.fmt[3]].italic);
    // The new text contains the searched text, so the search must go on after what it has
    // inserted; starting again inside it would never end.
    EXPECT_EQ(t.ReplaceAll(QStringLiteral("12"), QStringLiteral("1212")), 2) << "no replacement of a replacement";
    EXPECT_EQ(t.ReplaceAll(QStringLiteral("X"), QStringLiteral("y"), true), 0);
    trichtext cut = t.Mid(0, 4);
    // Inserting has to add a format for each new character as well: four characters and one make
    // five entries in fmt.
    cut.Insert(2, QStringLiteral("-"));
    EXPECT_EQ(cut.text, QStringLiteral("12-12"));
    EXPECT_EQ(cut.fmt.size(), 5u);
}

TEST(RtfReader, LayoutBreaksAtBlanksAndAligns) {
    trichtext t;
    trichformat f;
    f.font = "Arial";
    f.size = 10;
    t.Append(QStringLiteral("one two three four five six seven\n\nx"), f);
    // Only the paragraph mark after "x" is right aligned, while "x" itself was added as left. The
    // check on line index 4 shows that the mark decides for the whole paragraph.
    f.align = treportjust::Right;
    t.Append(QStringLiteral("\n"), f);
    f.align = treportjust::Left;
    t.Append(QString(200, QLatin1Char('w')), f);
    const treportmetrics metrics;
    const double width = metrics.TextWidth({"Arial", 10}, "one two three");
    // The small surplus keeps "one two three" on one line when its measured width equals the limit
    // to within rounding.
    const std::vector<trichline> lines = LayoutRich(t, width + 0.01, metrics);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0].pieces[0].text, "one two three");
    EXPECT_EQ(lines[1].pieces[0].text, "four five six");
    EXPECT_EQ(lines[2].pieces[0].text, "seven");
    EXPECT_TRUE(lines[3].pieces.empty()) << "an empty paragraph keeps its line";
    EXPECT_GT(lines[3].height, 0);
    EXPECT_NEAR(lines[4].pieces[0].x + lines[4].pieces[0].width, width + 0.01, 1e-9) << "right aligned";
    // From index 5 on the lines hold the 200 letters, which have no blank to break at.
    for (size_t i = 5; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].pieces.size(), 1u);
        EXPECT_LE(lines[i].pieces[0].width, width + 0.02) << "a long word is cut where it must";
    }
    // Both lines use the same font and size, so their height is twice that of the first.
    EXPECT_NEAR(LinesHeight(lines, 0, 2), 2 * lines[0].height, 1e-9);

    tpagestream pages;
    treportwriter writer(pages);
    writer.Begin();
    writer.Y = 2;
    // Prints the first two lines from x = 3. Each has one piece, hence two items on the page, and
    // Y moves down from 2 by the height of both lines.
    PrintRichLines(writer, lines, 3, 0, 2);
    writer.End();
    ASSERT_EQ(pages.pages.size(), 1u);
    ASSERT_EQ(pages.pages[0].items.size(), 2u);
    EXPECT_DOUBLE_EQ(pages.pages[0].items[0].x, 3);
    EXPECT_NEAR(writer.Y, 2 + 2 * lines[0].height, 1e-9);
}

// The placeholders are looked up in the text after reading, so one that is split by format changes
// inside the template is still found.
TEST(RtfReader, TheProgramTemplatesHoldEveryPlaceholder) {
    for (const char* name : {"maket1.rtf", "maket2.rtf"}) {
        Result<trichtext> r = ReadRtf(test::ReadBytes(Templates() + "/" + name));
        ASSERT_TRUE(r.ok()) << name;
        for (const char* p :
             {"$глава$", "$пета$", "$дата$", "$мащаб$", "$лесничейство.код$", "$лесничейство.име$", "$руг.име$",
              "$брой.страници$", "$отдел$ ", "$лесничейство.вид$", "$площ$", "$гсу$", "$землище.име$"})
            EXPECT_GE(r.value().Find(QString::fromUtf8(p)), 0) << name << " " << p;
    }
}

TEST(RtfReader, FuzzTargetReplaysTheTemplates) {
    test::tfuzzreplay replay;
    replay.seeds = test::SeedFiles(Templates(), ".rtf");
    // The report fixtures add the damaged file to the seeds, so mutations also start from input
    // that is already broken.
    for (std::string& s : test::SeedFiles(test::FixturePath("report"), ".rtf"))
        replay.seeds.push_back(std::move(s));
    // These words switch the reader's state: groups, skipped destinations, fallback counts and
    // binary runs. The last one announces two billion bytes, far more than the input holds.
    replay.tokens = {"{", "}", "\\bin", "\\u", "\\'", "\\*", "\\par", "\\fonttbl", "\\f0", "\\uc9", "\\bin2000000000 "};
    test::ReplayFuzzTarget(&test::FuzzRtfReader, replay);
}

} // namespace
} // namespace qm
