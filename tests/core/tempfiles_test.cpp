// Temporary files of a save: one naming rule for every writer, and the temporaries that a
// save cut short left behind removed by the next save of the same target, never those of
// another file.
#include "core/filehelpers.h"
#include "core/hpploter.h"
#include "core/programfolder.h"
#include "core/projectcopy.h"
#include "core/replacefile.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The files of a folder (not its subfolders).
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    return names;
}

TEST(TempFiles, AreKnownByTheirTargetsName) {
    const struct {
        const char* file;
        const char* target;
        const char* extension;
        bool temporary;
    } cases[] = {
        {"LS0001.A~tmpk3Xq9Z", "LS0001.A", "", true},
        {"LS0001.A~tmp000000", "LS0001.A", "", true},
        {"ABpo~tmpk3Xq9Z.dbf", "ABpo", ".dbf", true},
        {"ABpo~tmpk3Xq9Z.DBF", "ABpo", ".dbf", true},
        {"LS0001.A~tmpk3Xq9", "LS0001.A", "", false},            // five letters
        {"LS0001.A~tmpk3Xq9Zz", "LS0001.A", "", false},          // seven
        {"LS0001.A~tmpk3-q9Z", "LS0001.A", "", false},           // not a letter or digit
        {"LS0001.A~TMPk3Xq9Z", "LS0001.A", "", false},           // the mark as written
        {"LS0002.A~tmpk3Xq9Z", "LS0001.A", "", false},           // another target
        {"ls0001.a~tmpk3Xq9Z", "LS0001.A", "", false},           // the target as it is spelled
        {"LS0001.A~tmpk3Xq9Z~tmpk3Xq9Z", "LS0001.A", "", false}, // a temporary of a temporary
        {"X.LS0001.A~tmpk3Xq9Z", "LS0001.A", "", false},
        {"LS0001.A", "LS0001.A", "", false},
        {"ABpo~tmpk3Xq9Z", "ABpo", ".dbf", false},
        {"ABpo~tmpk3Xq9Z.mdx", "ABpo", ".dbf", false},
        {"~tmpk3Xq9Z", "", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTempFileOf(c.file, c.target, c.extension), c.temporary) << c.file << " of " << c.target;

    TempDir dir;
    const std::string target = (dir.path / "LS0001.A").string();
    const std::string name = TempFileName(target);
    EXPECT_TRUE(IsTempFileOf(fs::path(name).filename().string(), "LS0001.A")) << name;
    EXPECT_EQ(fs::path(name).parent_path(), dir.path);
    const std::string table = TempFileName((dir.path / "ABpo").string(), ".dbf");
    EXPECT_TRUE(IsTempFileOf(fs::path(table).filename().string(), "ABpo", ".dbf")) << table;
}

// A name up to the longest a file may have (255 bytes) saves: its temporary takes the
// name's start and a hash of the whole name, is known as its temporary, and differs from
// that of a name that begins alike.
TEST(TempFiles, ANameOfUpTo255BytesHasATemporaryThatFits) {
    TempDir dir;
    const std::string cyrillic = "\xD0\xBB"; // "л", two bytes in UTF-8
    const struct {
        std::string name;
        const char* extension;
    } cases[] = {
        {std::string(236, 'a') + ".A", ""},
        {std::string(244, 'b') + ".A", ""},
        {std::string(248, 'c') + ".A", ""},
        {std::string(253, 'd') + ".A", ""},
        {std::string(251, 'e'), ".dbf"},
        {std::string(235, 'f'), ".dbf"},
        {[&] {
             std::string n;
             while (n.size() < 252)
                 n += cyrillic;
             return n + ".A";
         }(),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " bytes" + c.extension);
        const std::string target = (dir.path / c.name).string();
        const std::string temp = TempFileName(target, c.extension);
        ASSERT_FALSE(temp.empty());
        const std::string tempName = fs::path(temp).filename().string();
        EXPECT_LE(tempName.size(), 255u);
        EXPECT_EQ(fs::path(temp).parent_path(), dir.path);
        EXPECT_TRUE(IsTempFileOf(tempName, c.name, c.extension));
        EXPECT_FALSE(IsTempFileOf(tempName, c.name + "x", c.extension));
        // Cut inside no UTF-8 character.
        const std::string_view cut(tempName);
        for (size_t i = 0; i + 1 < cut.size(); ++i) {
            if ((static_cast<unsigned char>(cut[i]) & 0xE0) == 0xC0) {
                EXPECT_EQ(static_cast<unsigned char>(cut[i + 1]) & 0xC0, 0x80) << i;
            }
        }
        if (*c.extension) continue;
        const Status written = WriteFileReplacing(target, "new");
        ASSERT_TRUE(written.ok()) << written.message();
        EXPECT_EQ(ReadBytes(target), "new");
    }
    // Two long names that begin alike: a save of one leaves the other's temporary alone.
    const std::string first = std::string(250, 'g') + "1.A", second = std::string(250, 'g') + "2.A";
    const std::string kept = TempFileName((dir.path / second).string());
    WriteBytes(kept, "partial");
    ASSERT_TRUE(WriteFileReplacing((dir.path / first).string(), "one").ok());
    EXPECT_TRUE(fs::exists(kept));
    ASSERT_TRUE(WriteFileReplacing((dir.path / second).string(), "two").ok());
    EXPECT_FALSE(fs::exists(kept));
}

// Each writer saves "LS0001.A" in the folder (the program-folder seed and the project copy
// from a folder holding one) after a save cut short left its temporary there.
TEST(TempFiles, ASaveRemovesTheStaleTemporariesOfItsTargetOnly) {
    const struct {
        const char* writer;
        std::function<void(const fs::path& folder, const fs::path& source)> save;
    } writers[] = {
        {"whole file",
         [](const fs::path& folder, const fs::path&) {
             const Status written = WriteFileReplacing((folder / "LS0001.A").string(), "new");
             EXPECT_TRUE(written.ok()) << written.message();
         }},
        {"plotter",
         [](const fs::path& folder, const fs::path&) {
             auto plot = Thpploter::Init((folder / "LS0001.A").string(), {0, 0, 10, 10}, {0, 0, 10, 10}, 1000);
             ASSERT_TRUE(plot.ok()) << plot.status().message();
             const Status done = plot.value()->Done();
             EXPECT_TRUE(done.ok()) << done.message();
         }},
        {"project copy",
         [](const fs::path& folder, const fs::path& source) {
             EXPECT_TRUE(CopyProjectFiles(source.string() + "/", folder.string() + "/").ok());
         }},
        {"program-folder seed",
         [](const fs::path& folder, const fs::path& source) {
             fs::remove(folder / "LS0001.A");
             EXPECT_TRUE(SeedProgramFolder(source, folder).errors.empty());
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        TempDir dir;
        const fs::path folder = dir.path / "maps", source = dir.path / "source";
        fs::create_directories(folder);
        fs::create_directories(source);
        WriteBytes(source / "LS0001.A", "new");
        WriteBytes(folder / "LS0001.A", "old");
        const std::set<std::string> others = {"LS0001.A~tmpk3Xq9", "LS0002.A~tmpk3Xq9Z", "LS0001.A.bak",
                                              "LS0001.A~tmpk3Xq9Z.dbf"};
        for (const std::string& name : others)
            WriteBytes(folder / name, "other");
        WriteBytes(folder / "LS0001.A~tmpk3Xq9Z", std::string(1000, 'x'));
        WriteBytes(folder / "LS0001.A~tmp000000", "");

        w.save(folder, source);
        std::set<std::string> expected = others;
        expected.insert("LS0001.A");
        EXPECT_EQ(Names(folder), expected);
        EXPECT_NE(ReadBytes(folder / "LS0001.A"), "old");
    }
}

// A Shapefile's files replace an earlier export of the same name together. When the third
// cannot take its place (here a folder of that name), the first two are put back as they
// were: a new ".shp" beside an old ".dbf" would pair each shape with another's row.
TEST(TempFiles, ASetOfFilesIsReplacedWholeOrNotAtAll) {
    TempDir dir;
    WriteBytes(dir.path / "x.shp", "old shapes");
    fs::create_directories(dir.path / "x.dbf");
    WriteBytes(dir.path / "x.dbf" / "inside", "kept");
    const auto write = [&] {
        const tfilebytes files[] = {{(dir.path / "x.shp").string(), "new shapes"},
                                    {(dir.path / "x.shx").string(), "new index"},
                                    {(dir.path / "x.dbf").string(), "new rows"}};
        return WriteFilesReplacing(files);
    };
    EXPECT_FALSE(write().ok());
    EXPECT_EQ(ReadBytes(dir.path / "x.shp"), "old shapes");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"x.shp"}) << "the new index goes, and no temporary stays";

    fs::remove_all(dir.path / "x.dbf");
    const Status written = write();
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(Names(dir.path), (std::set<std::string>{"x.dbf", "x.shp", "x.shx"}));
    EXPECT_EQ(ReadBytes(dir.path / "x.shp"), "new shapes");
}

} // namespace
} // namespace qm
