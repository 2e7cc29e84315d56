#include "platform/archive/ziparchive.h"

#include "core/codepage.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace qm;
using qm::test::TempDir;
using qm::test::WriteBytes;

namespace {

using Names = std::vector<std::string>;

TEST(ZipArchive, StoresTheNamedFilesAndSkipsMissingOnes) {
    TempDir dir;
    WriteBytes(dir.path / "les.a", "map\r\n");
    WriteBytes(dir.path / "LES.INI", "[bitmaps]\n");
    WriteBytes(dir.path / "ABpo.DBF", std::string(1000, 'x'));
    WriteBytes(dir.path / "other.txt", "not asked for");
    const auto archive = dir.path / "les-05-03-2024.zip";

    const Result<ZippedFiles> r = ZipFiles(archive, dir.path, {"les.A", "les.INI", "ABpo.DBF", "ABpo.MDX"});
    ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
    EXPECT_EQ(r.value().added, (Names{"les.A", "les.INI", "ABpo.DBF"})); // found without regard to case
    EXPECT_EQ(r.value().missing, (Names{"ABpo.MDX"}));
    EXPECT_EQ(ZipEntryNames(archive), (Names{"les.A", "les.INI", "ABpo.DBF"}));
    EXPECT_EQ(ZipEntryBytes(archive, "les.A"), "map\r\n");
    EXPECT_EQ(ZipEntryBytes(archive, "ABpo.DBF"), std::string(1000, 'x'));
    EXPECT_EQ(ZipEntryBytes(archive, "other.txt"), std::nullopt);

    // A second run replaces the archive; nothing is left beside it.
    ASSERT_TRUE(ZipFiles(archive, dir.path, {"les.INI"}).ok());
    EXPECT_EQ(ZipEntryNames(archive), (Names{"les.INI"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 5);
}

// An archive cut short left its temporary beside the archive: the next one removes it, and
// never the temporary of another archive.
TEST(ZipArchive, AnArchiveRemovesItsStaleTemporaries) {
    TempDir dir;
    WriteBytes(dir.path / "les.A", "map");
    for (const char* name : {"a.zip~tmpk3Xq9Z", "a.zip~tmp000000", "b.zip~tmpk3Xq9Z", "a.zip~tmpk3Xq9"})
        WriteBytes(dir.path / name, "PK");
    ASSERT_TRUE(ZipFiles(dir.path / "a.zip", dir.path, {"les.A"}).ok());
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"a.zip", "a.zip~tmpk3Xq9", "b.zip~tmpk3Xq9Z", "les.A"}));
}

TEST(ZipArchive, NothingFoundStillWritesAnEmptyArchive) {
    TempDir dir;
    const auto archive = dir.path / "empty.zip";
    const Result<ZippedFiles> r = ZipFiles(archive, dir.path, {"a.DBF"});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().added.empty());
    EXPECT_EQ(r.value().missing, Names{"a.DBF"});
    EXPECT_EQ(ZipEntryNames(archive), Names{});
}

TEST(ZipArchive, FailureIsReportedAndLeavesNothingBehind) {
    TempDir dir;
    WriteBytes(dir.path / "a.A", "a");
    // A folder that does not exist, and a target that cannot be replaced (a folder with
    // something in it): both fail with a message, and no temporary file stays.
    // A failure holds no list of stored names, only its status.
    const Result<ZippedFiles> missing = ZipFiles(dir.path / "nowhere" / "a.zip", dir.path, {"a.A"});
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path / "nowhere"));
    EXPECT_NE(Win1251ToUtf8(missing.status().message()).find("не може да бъде записан"), std::string::npos);

    std::filesystem::create_directories(dir.path / "b.zip" / "keep");
    const Result<ZippedFiles> blocked = ZipFiles(dir.path / "b.zip", dir.path, {"a.A"});
    EXPECT_FALSE(blocked.ok());
    EXPECT_TRUE(std::filesystem::exists(dir.path / "b.zip" / "keep"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
    EXPECT_EQ(ZipEntryNames(dir.path / "missing.zip"), std::nullopt);
}

} // namespace
