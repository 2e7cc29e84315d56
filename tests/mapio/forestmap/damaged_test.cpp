// Damaged forest map files are refused with a message naming the file and the line, and
// leave the document as it was; the fuzz target replays the fixtures and a few thousand
// deterministic mutations of them without a fault.
#include "core/codepage.h"
#include "core/engine.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/mapio/forestmap/fuzz/forestmap_fuzz.h"
#include "tests/support/fixtures.h"
#include "tests/support/fuzzreplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::ReadFixture;

// Changes the first match only, so from must be long enough to hit the intended place. When it is
// not found, the test is marked as failed but the text comes back unchanged, and the rest of the
// table is still built.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "no " << from;
    else
        text.replace(at, from.size(), to);
    return text;
}

// The engine and the nomenclature outlive a single test. Resetting them before and after keeps a
// test from using what an earlier one set, and from leaving its own settings behind.
class DamagedMapTest : public ::testing::Test {
protected:
    DamagedMapTest() {
        ResetEngine();
        ResetNomenclature();
    }
    ~DamagedMapTest() override {
        ResetEngine();
        ResetNomenclature();
    }
};

struct tdamage {
    const char* name;
    std::string bytes;
    // Converted to Windows-1251 before it is compared, since the reader's messages are in that
    // code page.
    const char* message; // UTF-8 part of the message
    int line;            // line named in the message; 0: the version message
};

TEST_F(DamagedMapTest, RefusedWithTheFileTheLineAndTheFault) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    // Start of the block definitions; one row cuts the file 40 bytes after it, inside a
    // definition.
    const size_t blocks = golden.find("0 BeginDefs");
    const std::vector<tdamage> cases = {
        {"empty", "", "неочакван край на файла (заглавие)", 1},
        {"only titles", golden.substr(0, golden.find("PARAMETERS")), "неочакван край на файла (PARAMETERS)", 6},
        {"cut in the parameters", golden.substr(0, golden.find("LASTBOX")), "неочакван край на файла (PARAMETERS)", 16},
        {"cut in the lines", golden.substr(0, golden.find("-1 1 1 3 0")), "неочакван край на файла (стойност на линия)",
         28},
        {"cut in the blocks", golden.substr(0, blocks + 40), "неочакван край на файла (елементи на блок)", 65},
        {"cadastral header", "PRYX V6.23 \r\n\x01\x02", "", 0},
        {"comma for point", Replace(golden, " 12.5 2 ", " 12,5 2 "),
         "очаква се число (стойност на линия), а не \"12,5\"", 23},
        {"line type", Replace(golden, "  0.0 3  12", "  0.0 3 300"), "тип на линия 300 извън 0..255", 25},
        {"not a number", Replace(golden, "11.00 12.00 -1 -1", "11.00 nan -1 -1"),
         "очаква се число (точка на линия), а не \"nan\"", 27},
        {"huge coordinate", Replace(golden, "11.00 12.00 -1 -1", "11.00 1e300 -1 -1"),
         "точка на линия извън допустимото", 27},
        {"text type", Replace(golden, "  5    5", "251    5"), "тип на текст 251 извън 0..250", 46},
        {"sign type", Replace(golden, "  7    7", "1511    7"), "тип на знак 1511 извън 0..1510", 53},
        {"link flag", Replace(golden, "60.00/1", "60.00/x"), "неправилна връзка на линия (флаг): \"x\"", 23},
        {"vertex count", Replace(golden, "0.00 1 5\r\n", "0.00 1 99999999\r\n"), "невъзможен брой точки 99999999", 70},
        {"block grid", Replace(golden, "0.00 3 2 10.000", "0.00 3 2000000 10.000"),
         "невъзможна мрежа на блок 3 x 2000000", 79},
        {"block draws", Replace(golden, "0.00 3 2 10.000", "0.00 1000 1000 10.000"),
         "препратката към блок КЪЩА (1000 x 1000) изисква повече от 1000000 рисувания", 79},
        {"nested block draws",
         Replace(Replace(Replace(golden, "0 BeginBlocks\r\n0 EndBlocks",
                                 "0 BeginBlocks\r\nZ   7 1.00 1.00 0.0000\r\nZ   7 2.00 2.00 0.0000\r\n0 EndBlocks"),
                         "0.00 1 1 1.000", "0.00 1000 1 1.000"),
                 "0.00 3 2 10.000", "0.00 1000 1 10.000"),
         "препратката към блок КЪЩА (1000 x 1) изисква повече от 1000000 рисувания", 81},
        {"block draws of the map together",
         Replace(golden, "0.00 3 2 10.000 5.000\r\n",
                 "0.00 500 500 10.000 5.000\r\nB \"\x8A\x9A\x99\x80\" 0 0 1 1 0 500 500 1 1\r\n"),
         "препратките към блокове изискват общо повече от 1000000 рисувания", 80},
        {"sheet reference", Replace(golden, "8420000.00 4800000.00", "8420000.00 north"),
         "неправилна стойност на отправната точка: \"north\"", 8},
        {"reference out of range", Replace(golden, "8420000.00 4800000.00", "1e300 4800000.00"),
         "неправилна стойност на отправната точка: \"1e300\"", 8},
        {"last box out of range", Replace(golden, "5000.00,   4000.00", "5000.00,   1e39"),
         "неправилна стойност на LASTBOX: \"   1e39\"", 16},
        {"integer expected", Replace(golden, "\r\n1 0\r\n$$", "\r\n1.5 0\r\n$$"),
         "очаква се цяло число (страна на подотдел), а не \"1.5\"", 33},
    };
    for (const tdamage& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each row, so the checks for emptiness below speak of this read alone.
        tafile doc(nullptr);
        tmapreadoptions options;
        options.FileName = "/maps/LS0001.A";
        const Result<tmapfilereport> result = ReadForestMap(doc, c.bytes, options);
        EXPECT_FALSE(result.ok());
        if (c.line == 0) {
            // A cadastral map opened as a forest map is named for what it is.
            EXPECT_EQ(result.status().message(),
                      W1251("Файлът /maps/LS0001.A е кадастрална карта (версия V6.23), а не горска карта. Кадастрална "
                            "карта се добавя към отворена горска карта през Файл › Import › *.a."));
        } else {
            // The whole message is compared, not a part of it, so a change in the wording, the
            // file name or the line count fails the row.
            EXPECT_EQ(result.status().message(), W1251("Файлът /maps/LS0001.A е повреден, ред ") +
                                                     std::to_string(c.line) + ": " + W1251(c.message));
        }
        // Many of the faults come late in the file, after good elements have been read. A reader
        // that filled the document on the way would leave some of them here.
        EXPECT_EQ(doc.Otdels->Count(), 0);
        EXPECT_EQ(doc.LineChains[2].Head, nullptr);
        EXPECT_EQ(doc.BlockDefs->Count(), 0);
    }
}

TEST_F(DamagedMapTest, RefusedMergeLeavesTheDocumentAsItWas) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    tafile doc(nullptr);
    tmapreadoptions options;
    options.FileName = "LS0001.A";
    ASSERT_TRUE(ReadForestMap(doc, golden, options).ok());
    // The saved text stands for the state of the document: two equal texts mean that nothing the
    // writer stores has changed.
    const std::string before = WriteForestMap(doc);
    options.Merge = true;
    // Giving the document's own origin as the reference point merges the file in place. The same
    // options serve both merges below.
    options.ReferenceGiven = true;
    options.RefX = doc.Origin.X;
    options.RefY = doc.Origin.Y;
    // Cutting the last 200 bytes puts the fault near the end, when most of the file has already
    // been read.
    EXPECT_FALSE(ReadForestMap(doc, golden.substr(0, golden.size() - 200), options).ok());
    EXPECT_EQ(WriteForestMap(doc), before);
    // The file places the document's own definition (it defines none of that name) on a
    // grid too large for it.
    const std::string placed =
        Replace(Replace(golden, "D \"\x8A\x9A\x99\x80\"", "D \"OTHER\""), "0.00 3 2 10.000", "0.00 1000 1000 10.000");
    // Here the file itself is complete. The fault shows only when its reference is matched with a
    // definition the document already holds, so the merge must check the two together before it
    // changes anything.
    const Result<tmapfilereport> refused = ReadForestMap(doc, placed, options);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.status().message().find(W1251("изисква повече от 1000000 рисувания")), std::string::npos);
    EXPECT_EQ(WriteForestMap(doc), before);
}

// A file with far-out values is refused or taken so that its saved form opens again: a
// value read as 1e30 is kept as the single above it, and one moved by the reference
// point or taken from the sheet corner may pass the limit only once it is kept.
TEST_F(DamagedMapTest, AcceptedFarOutValuesAreSavedSoThatTheyReadBack) {
    const std::string golden = ReadFixture("forestmap/golden560.A");
    const std::string old = ReadFixture("forestmap/old100.A");
    const std::string old550 = ReadFixture("forestmap/old550.A");
    struct tcase {
        const char* name;
        std::string bytes;
        // Whether the reader must accept the file. For a refused row the test ends there, as there
        // is nothing to save.
        bool taken;
        // As 0 stands for no reference point, a row cannot ask for one at 0.
        double refX = 0; // a reference point given when not 0
    };
    // The nearest single to 1e30 is about 1.000000015e30, so a value taken at 1e30 is written back
    // slightly larger and must still be accepted. In the last row 9e29 is below 1e30 by itself,
    // but the reference at -5e29 moves it to about 1.4e30, and the file is refused.
    const std::vector<tcase> cases = {
        {"vertex at 1e30", Replace(golden, "11.00 12.00 -1 -1", "11.00 1e30 -1 -1"), true},
        {"sign at -1e30", Replace(golden, "500.00 600.00 0.0000", "-1e30 600.00 0.0000"), true},
        {"block vertex at 1e30", Replace(golden, "0.00 1 5\r\n", "0.00 1 5\r\n 1e30 0 "), true},
        {"last box at 1e30", Replace(golden, "5000.00,   4000.00", "5000.00,   1e30"), true},
        {"old text of a far height", Replace(old550, " 3 2.00 2.00 90.00", " 3 2e30 2.00 90.00"), true},
        {"reference from a far extent", Replace(old, "\r\n0 0 200 100", "\r\n1e35 0 200 100"), false},
        {"vertex moved by the reference", Replace(golden, "11.00 12.00 -1 -1", "9e29 12.00 -1 -1"), false, -5e29},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tmapreadoptions options;
        options.FileName = "LS0001.A";
        options.ReferenceGiven = c.refX != 0;
        options.RefX = c.refX;
        tafile doc(nullptr);
        // ASSERT ends the whole test here, because a wrong answer leaves no sound document to save
        // and compare.
        ASSERT_EQ(ReadForestMap(doc, c.bytes, options).ok(), c.taken);
        if (!c.taken) continue;
        const std::string written = WriteForestMap(doc);
        tafile again(nullptr);
        // The same options can be used again because no accepted row gives a reference point; with
        // one, the second read could move the map.
        const Result<tmapfilereport> reread = ReadForestMap(again, written, options);
        EXPECT_TRUE(reread.ok()) << Win1251ToUtf8(reread.status().message());
        // The two saved forms are compared, not the input, which may be written differently: one
        // accepted row starts from an older file.
        EXPECT_EQ(WriteForestMap(again), written);
    }
}

TEST_F(DamagedMapTest, FuzzTargetReplaysFixturesAndMutations) {
    test::tfuzzreplay replay;
    replay.seeds = {ReadFixture("forestmap/golden560.A"), ReadFixture("forestmap/old100.A"),
                    ReadFixture("forestmap/old550.A")};
    // Tokens that matter to the reader.
    replay.tokens = {"-1",    "0",    "$$", "$$$",         "-1 -1", "\r\n",
                     " ",     "1e38", "-0", "0 EndBlocks", "B",     "L 1 1 1 1 1 1 1 3",
                     "99999", "\"",   "/"};
    // Counts the accepted inputs. If nearly all were refused, the replay would hardly get past the
    // reader's error paths.
    int taken = 0;
    test::ForEachMutation(replay, [&](std::string_view bytes) {
        // Reads the input once here only to learn whether it is accepted; the fuzz target below
        // gets the same bytes and does its own work on them.
        tafile doc(nullptr);
        tmapreadoptions options;
        options.FileName = "fuzz.A";
        if (ReadForestMap(doc, bytes, options).ok()) ++taken;
        test::RunFuzzTarget(test::FuzzForestMapReader, bytes);
    });
    // There are three seeds, so more than 3 means that at least one changed file was accepted as
    // well, not just the fixtures themselves.
    EXPECT_GT(taken, 3);
}

} // namespace
} // namespace qm
