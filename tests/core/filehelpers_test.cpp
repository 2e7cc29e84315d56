/*
 * Checks file lookup without regard to case, path splitting, deletion and lock detection against
 * real files. The fixture gives each test a fresh temporary folder, which Make fills with small
 * files, and removes it afterwards. Expected names are built from the same folder prefix, so the
 * exact spelling on disk is compared. The tests need a file system that keeps names differing only
 * in case apart, because some create several such names side by side.
 */
#include "core/filehelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qm;

namespace {

struct FileHelpersTest : ::testing::Test {
    fs::path dir;
    std::string folder; // with a trailing '/'
    void SetUp() override {
        // Process number and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("qm-files-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes leftovers of an earlier run that had the same process number.
        fs::remove_all(dir);
        fs::create_directories(dir);
        folder = dir.string() + "/";
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the folder again, since its entries cannot be removed
        // without them. The error code keeps a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Returns the full path just as it was spelled. Folders within the name must exist already, as
    // the stream does not create them.
    std::string Make(const std::string& name) {
        std::ofstream(folder + name) << "x";
        return folder + name;
    }
};

} // namespace

TEST(FileNames, SplitFileName) {
    struct Case {
        std::string path, folder, name, extension;
    };
    // The extension starts at the last dot after the folder and keeps that dot, so a.b.b splits
    // into a.b and .b, while the dot in dir.d/noext counts for nothing. Both slashes end a folder,
    // and so does the colon of a drive. Joining the three parts gives the path back.
    const Case cases[] = {
        {"/data/maps/a.b.b", "/data/maps/", "a.b", ".b"},
        {"/data/maps/gora.A", "/data/maps/", "gora", ".A"},
        {"C:\\maps\\gora.bak", "C:\\maps\\", "gora", ".bak"},
        {"C:gora.A", "C:", "gora", ".A"},
        {"maps/old\\gora", "maps/old\\", "gora", ""},
        {"noext", "", "noext", ""},
        {"dir.d/noext", "dir.d/", "noext", ""},
        {"ab:c.txt", "", "ab:c", ".txt"}, // ':' is a drive only after a first letter
        {"/x/.ini", "/x/", "", ".ini"},
        {"/x/", "/x/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const tfilenameparts p = SplitFileName2(c.path);
        EXPECT_EQ(p.folder, c.folder) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
        EXPECT_EQ(p.extension, c.extension) << c.path;
    }
}

TEST_F(FileHelpersTest, FindsFilesAndFoldersWithoutRegardToCase) {
    Make("ABPO.DBF");
    Make("ABPO2.DBF");
    Make("Гора.A");
    Make("Ёла.Б");
    fs::create_directories(dir / "Sub");
    struct Case {
        std::string name;
        std::string found; // "" when nothing is found
    };
    // Letters are matched without case in Cyrillic as well as Latin, but ё and е remain different
    // letters. A pattern may match several names: *.dbf fits ABPO.DBF and ABPO2.DBF, and the first
    // wins because a dot sorts before the digit 2. A name without a pattern must match whole, so
    // abpo finds nothing.
    const Case cases[] = {
        {"ABPO.DBF", "ABPO.DBF"},
        {"abpo.dbf", "ABPO.DBF"},
        {"гора.a", "Гора.A"},
        {"ГОРА.A", "Гора.A"},
        {"sub", "Sub"},
        {"*.dbf", "ABPO.DBF"},
        {"abpo.*", "ABPO.DBF"},
        {"?bpo.d?f", "ABPO.DBF"},
        {"*.*", "ABPO.DBF"},
        {"missing.dbf", ""},
        {"abpo", ""},
        {"*.shp", ""},
        {"abpo2.dbf", "ABPO2.DBF"},
        {"ёЛА.б", "Ёла.Б"},
        {"ела.б", ""},
    };
    for (const Case& c : cases) {
        const auto found = FindFileNoCase(folder + c.name);
        EXPECT_EQ(found.value_or(""), c.found.empty() ? "" : folder + c.found) << c.name;
        EXPECT_EQ(FileExistsFind(folder + c.name), !c.found.empty()) << c.name;
    }
    EXPECT_TRUE(FileExistsFind2(folder));
    EXPECT_FALSE(FileExistsFind(""));
    EXPECT_FALSE(FileExistsFind(folder + "nowhere/abpo.dbf"));
    // "a.*" also finds a name without an extension.
    Make("README");
    EXPECT_TRUE(FileExistsFind(folder + "readme.*"));
}

TEST_F(FileHelpersTest, AmongNamesThatDifferInCaseTheSmallestIsFound) {
    // A name asked for as it stands is that name; otherwise the smallest of the names that
    // match, so that the answer does not depend on the folder's order.
    for (const char* name : {"Nvt.dbf", "nvt.DBF", "NVT.DBF", "Kod.dbf", "kOD.DBF", "kod.dbf", "x-1.ntx"})
        Make(name);
    // Capitals sort before small letters. For nvt.dbf no name is exact, and of the three
    // candidates NVT.DBF is smallest, since its V precedes the v of Nvt.dbf. nvt.DBF exists as
    // asked and is taken although it is not the smallest.
    const std::pair<const char*, const char*> cases[] = {
        {"nvt.dbf", "NVT.DBF"}, {"nvt.DBF", "nvt.DBF"}, {"Nvt.DBF", "NVT.DBF"}, {"KOD.DBF", "Kod.dbf"},
        {"kod.dbF", "Kod.dbf"}, {"kod.dbf", "kod.dbf"}, {"X-1.NTX", "x-1.ntx"}, {"x-2.ntx", ""},
    };
    for (const auto& [sought, found] : cases)
        EXPECT_EQ(FindFileNoCase(folder + sought).value_or(""), *found ? folder + found : "") << sought;
}

TEST_F(FileHelpersTest, APathIsFoundPartByPartAndWhatIsMissingIsJoinedAsGiven) {
    // The folder a register names in capitals is the one on disk; a part not there keeps its
    // spelling, so that nothing new is named beside an existing part in another case.
    fs::create_directories(dir / "demo" / "Cad");
    Make("demo/medium.a");
    // Each part is looked up inside the folder found so far. In DEMO/NEW/medium.a the first part
    // becomes demo, NEW is missing, and what follows keeps its spelling. Doubled slashes shrink to
    // one, a closing slash stays, and a pattern is joined as text without being expanded.
    const std::pair<const char*, const char*> cases[] = {
        {"DEMO/MEDIUM.A", "demo/medium.a"},
        {"Demo/medium.A", "demo/medium.a"},
        {"demo/medium.a", "demo/medium.a"},
        {"DEMO/CAD/", "demo/Cad/"},
        {"DEMO//cad/x.A", "demo/Cad/x.A"},
        {"DEMO/NEW/medium.a", "demo/NEW/medium.a"},
        {"other/MEDIUM.A", "other/MEDIUM.A"},
        {"DEMO/*.A", "demo/*.A"},
        {"", ""},
    };
    for (const auto& [relative, found] : cases)
        EXPECT_EQ(FindPathNoCase(folder, relative), folder + found) << relative;
    // A full path stays one, found from the root.
    EXPECT_EQ(FindPathNoCase(folder, folder + "DEMO/Medium.A"), folder + "demo/medium.a");
    EXPECT_EQ(FindPathNoCase("", folder + "demo/medium.a"), folder + "demo/medium.a");
}

TEST_F(FileHelpersTest, AnyOfSeveralNamesIsFoundAsEachAlone) {
    Make("ABPO.NTX");
    Make("Гора.ntx");
    fs::create_directories(dir / "Sub");
    Make("Sub/inner.ntx");
    const std::string sub = folder + "Sub/";
    // An empty list finds nothing. The pair inner.ntx and Sub/abpo.ntx has both names on disk, but
    // each in the other's folder, so names must not be mixed between folders.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{}, false},
        {{folder + "abpo2.ntx", folder + "abpo3.ntx"}, false},
        {{folder + "abpo2.ntx", folder + "abpo.ntx"}, true},
        {{folder + "ГОРА.NTX"}, true},
        {{folder + "гора2.ntx", sub + "INNER.NTX"}, true},
        {{folder + "inner.ntx", sub + "abpo.ntx"}, false},
        {{folder + "sub"}, true},
        {{folder + "*.ntx"}, true},
        {{folder + "*.mdx", folder + "nowhere/abpo.ntx", ""}, false},
    };
    for (const auto& [paths, any] : cases) {
        // The single lookup serves as the yardstick: first it must agree with the table, then the
        // combined lookup must give the same answer.
        bool each = false;
        for (const std::string& p : paths)
            each = each || FileExistsFind(p);
        EXPECT_EQ(each, any) << ::testing::PrintToString(paths);
        EXPECT_EQ(AnyFileExistsFind(paths), any) << ::testing::PrintToString(paths);
    }
}

TEST_F(FileHelpersTest, DeleteFileIfExists) {
    const std::string file = Make("OLD.BAK");
    // The name is given in another case than on disk, and the file is deleted all the same.
    DeleteFileIfExists(folder + "old.bak");
    EXPECT_FALSE(fs::exists(file));
    DeleteFileIfExists(folder + "old.bak"); // missing: nothing happens
    DeleteFileIfExists("");
    // Never a pattern and never a folder.
    Make("keep.bak");
    DeleteFileIfExists(folder + "*.bak");
    EXPECT_TRUE(fs::exists(folder + "keep.bak"));
    fs::create_directories(dir / "sub");
    DeleteFileIfExists(folder + "sub");
    EXPECT_TRUE(fs::exists(dir / "sub"));
}

TEST_F(FileHelpersTest, LockedOrReadOnly) {
    const std::string file = Make("TABLE.DBF");
    EXPECT_FALSE(FileLockedOrReadOnly(file));
    // A missing file counts as neither locked nor read-only.
    EXPECT_FALSE(FileLockedOrReadOnly(folder + "missing.dbf"));

    // Takes the write right from owner, group and others, so that no class of user could still
    // write.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_TRUE(FileLockedOrReadOnly(folder + "table.dbf"));
    // Makes the file writable again, so that the lock alone can cause the next positive answer.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

    // A lock held elsewhere (here through another open of the file).
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A shared lock is enough for the file to count as locked.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_TRUE(FileLockedOrReadOnly(file));
    ::flock(fd, LOCK_UN);
    // The descriptor is still open here: holding a file open without a lock does not count.
    EXPECT_FALSE(FileLockedOrReadOnly(file));
    ::close(fd);
}
