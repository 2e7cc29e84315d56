// The snapshot file: written, read and written again byte for byte; a damaged file is
// refused whole with a message naming the file and the page; the reader's fuzz target
// over the golden snapshots and their mutations.
#include "platform/report/ndrfile.h"

#include "core/codepage.h"
#include "tests/platform/report/fuzz/ndr_fuzz.h"
#include "tests/support/fixtures.h"
#include "tests/support/fuzzreplay.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Two pages with one item of every kind, made by hand so the bytes never depend on fonts.
tpagestream HandMade() {
    tpagestream s;
    // The title takes 21 bytes in Windows-1251, one per letter or blank. The damage test counts
    // its offsets from that length, and the golden file holds the same bytes, so a new title means
    // changing both.
    s.title = W1251("Списък на подотделите");
    for (int p = 0; p < 2; ++p) {
        treportpage page;
        treportitem text;
        // The text item comes first on the page, and the damage test overwrites its bytes at fixed
        // offsets. Putting another item before it changes what those patches hit.
        text.kind = titemkind::Text;
        text.x = 10.5;
        text.y = 1.4;
        text.just = treportjust::Center;
        text.font = {"MS Sans Serif", 12, true, false};
        // The macros go into the item unexpanded, so both pages carry the same text and compare
        // equal.
        text.text = W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount);
        page.items.push_back(text);
        treportitem box;
        box.kind = titemkind::Box;
        box.x = 2;
        box.y = 2.4;
        box.x2 = 19.4;
        box.y2 = 2.9;
        box.shade = 20;
        box.border = true;
        page.items.push_back(box);
        treportitem line;
        line.kind = titemkind::Line;
        line.x = 2;
        line.y = 3;
        line.x2 = 19.4;
        line.y2 = 3;
        line.pen = 1;
        page.items.push_back(line);
        treportitem bitmap;
        bitmap.kind = titemkind::Bitmap;
        bitmap.x = 1;
        bitmap.y = 1;
        bitmap.x2 = 2;
        bitmap.y2 = 2;
        // Just the eight-byte PNG signature, not a whole picture: these tests store and compare
        // the bytes and never draw them.
        bitmap.text = std::string("\x89PNG\r\n\x1a\n", 8);
        page.items.push_back(bitmap);
        s.pages.push_back(page);
    }
    return s;
}

// Three comparisons catch different mistakes. The golden file catches a change of format that the
// writer and reader share, comparing the values catches a field lost on the way, and the second
// writing shows that the value read gives the same bytes again.
TEST(NdrFile, WrittenReadAndRewrittenByteForByte) {
    const tpagestream pages = HandMade();
    const std::string bytes = NdrBytes(pages);
    test::ExpectMatchesGolden(bytes, "report/twopages.ndr");
    test::TempDir dir;
    const std::string path = (dir.path / "list.ndr").string();
    ASSERT_TRUE(WriteNdrFile(pages, path).ok());
    Result<tpagestream> read = ReadNdrFile(path);
    ASSERT_TRUE(read.ok()) << read.status().message();
    EXPECT_EQ(read.value(), pages);
    EXPECT_EQ(NdrBytes(read.value()), bytes);
    // Only the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

// Each case damages a fresh copy of one good snapshot in one place, so the message can be tied to
// that place.
TEST(NdrFile, ADamagedSnapshotIsRefusedWholeNamingFileAndPage) {
    const std::string good = NdrBytes(HandMade());
    // Offsets: magic 6, version 2, two sizes 16, title 4 + 21: the page count at 49; the
    // first page's item count follows, then its first item.
    const size_t pageCountAt = 6 + 2 + 16 + 4 + 21;
    // Two four-byte counts, pages and then items, lie between: 49 + 4 + 4 = 57.
    const size_t firstItem = pageCountAt + 4 + 4;
    // Overwrites as many bytes as it is given, so the length and all later offsets stay as they
    // were. For example, with(6, two bytes) changes the version and nothing else.
    auto with = [&](size_t at, std::string_view bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct tcase {
        std::string bytes;
        const char* expect; // a part of the message (UTF-8)
    };
    // The end of the bytes belongs to the second page, so the first page still reads whole and the
    // message has to name page 2.
    const std::string secondPage = good.substr(0, good.size() - 10);
    // A short file, a wrong magic or another version is "not a report"; a bad page count or title
    // length is "damaged" with no page to name; from the first item count on, the page is named.
    // One extra byte at the end counts against the last page.
    const tcase cases[] = {
        {good.substr(0, 3), "не е отчет"},
        {with(0, "XXNDR"), "не е отчет"},
        {with(6, std::string("\x02\x00", 2)), "не е отчет"},
        {with(pageCountAt, std::string("\xFF\xFF\xFF\x7F", 4)), "повреден"},
        {with(pageCountAt + 4, std::string("\xFF\xFF\xFF\x0F", 4)), "страница 1"},
        {with(firstItem, std::string("\x09", 1)), "страница 1"},
        {with(firstItem + 1 + 32, std::string("\x07", 1)), "страница 1"},
        {secondPage, "страница 2"},
        {good + "x", "страница 2"},
        {with(6 + 2 + 16, std::string("\xFF\xFF\xFF\x7F", 4)), "повреден"},
    };
    for (const tcase& c : cases) {
        // The path is used for the message: the bytes are passed in directly and the test creates
        // no such file.
        Result<tpagestream> r = ReadNdrBytes(c.bytes, "/data/отчет.ndr");
        ASSERT_FALSE(r.ok()) << c.expect;
        // Messages are in Windows-1251 while the literals here are UTF-8, so the message is
        // converted before the search.
        const std::string message = Win1251ToUtf8(r.status().message());
        EXPECT_NE(message.find("/data/отчет.ndr"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expect), std::string::npos) << message;
    }
    // A huge string length is refused before anything is allocated for it.
    std::string huge = good;
    // 57 + 1 + 32 + 3 + 8 = 101, counted from the start of the file.
    const size_t nameAt = firstItem + 1 + 32 + 3 + 8;
    // The explicit length 4 matters: the literal starts with a zero byte, so without it the string
    // would be empty and replace would delete four bytes instead of overwriting them.
    huge.replace(nameAt, 4, std::string("\x00\x00\x00\x7F", 4));
    EXPECT_FALSE(ReadNdrBytes(huge, "h.ndr").ok());
}

// The writer does not create the folder it is asked to write into.
TEST(NdrFile, AMissingFolderIsAMessageAndNothingIsWritten) {
    test::TempDir dir;
    Status st = WriteNdrFile(HandMade(), (dir.path / "missing" / "a.ndr").string());
    EXPECT_FALSE(st.ok());
    EXPECT_NE(Win1251ToUtf8(st.message()).find("не съществува"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
}

TEST(NdrFile, AReadOnlyFolderIsAMessageAndTheOldFileStays) {
    test::TempDir dir;
    const fs::path folder = dir.path / "out";
    fs::create_directories(folder);
    test::WriteBytes(folder / "a.ndr", "old");
    // Permission bits do not stop the superuser, so the refusal can be seen only under an ordinary
    // account.
    test::AsOrdinaryUser(dir.path, [&] {
        // Read and execute still allow listing and entering the folder, but no entry can be
        // created, renamed or deleted in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        Status st = WriteNdrFile(HandMade(), (folder / "a.ndr").string());
        // Write permission comes back before the checks, because deleting the folder's entries
        // later needs it.
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_FALSE(st.ok());
        EXPECT_NE(Win1251ToUtf8(st.message()).find("a.ndr"), std::string::npos);
        EXPECT_EQ(test::ReadBytes(folder / "a.ndr"), "old");
        // A count of one shows that the failed write left no partial file beside the old one.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
    });
}

TEST(NdrFile, FuzzTargetReplaysTheGoldenSnapshots) {
    test::tfuzzreplay replay;
    replay.seeds = test::SeedFiles(test::FixturePath("report"), ".ndr");
    // With no seeds the replay would pass without having tested anything.
    ASSERT_FALSE(replay.seeds.empty());
    // The count tokens need their explicit length: the one made of zeros would otherwise be an
    // empty string.
    replay.tokens = {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x00\x00\x00\x00", 4), "QMNDR\x1A"};
    test::ReplayFuzzTarget(&test::FuzzNdrReader, replay);
}

} // namespace
} // namespace qm
