/*
 * These tests run the program folder's lookup and its seeding from a shared folder against real
 * temporary directories and a faked environment. The seeding tests write a seed tree with
 * WriteFile, call SeedProgramFolder and then check both the returned report and the bytes on disk.
 * A file already in the program folder wins over the seed's, which is why a second start copies
 * nothing and why a half-written copy must not stay behind.
 */
#include "core/programfolder.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The map is captured by value, so the lookup stays valid after the argument is gone. An unset
// name gives nullopt, while a name set to "" gives an empty string.
qm::EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

using qm::test::TempDir;

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

using qm::test::ReadBytes;

} // namespace

TEST(ProgramFolder, ResolvesFromEnvironmentInOrder) {
    struct Case {
        std::map<std::string, std::string> env;
        fs::path expected;
    };
    // Each row takes away the winner of the row before. An empty variable counts as unset, and
    // with nothing set the result is an empty path.
    const Case cases[] = {
        {{{"QUILLMARSH_HOME", "/q"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/q"},
        {{{"QUILLMARSH_HOME", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/quillmarsh"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/quillmarsh"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::ResolveProgramFolder(FakeEnv(c.env)), c.expected);
}

TEST(ProgramFolder, SeedCopiesMissingFilesAndKeepsTheUsers) {
    TempDir tmp;
    const fs::path seed = tmp.path / "share";
    const fs::path program = tmp.path / "home";
    WriteFile(seed / "Quillmarsh.nom", "seed nomenclature");
    WriteFile(seed / "fon1.chr", "font");
    WriteFile(seed / "tables" / "NGS.DBF", "table");
    WriteFile(program / "Quillmarsh.nom", "user's own");

    const qm::SeedReport report = qm::SeedProgramFolder(seed, program);
    EXPECT_TRUE(report.ok());
    // Only fon1.chr and tables/NGS.DBF count: Quillmarsh.nom was already there, and the created
    // data folder is not a copied file.
    EXPECT_EQ(report.copied.size(), 2u);
    EXPECT_EQ(ReadBytes(program / "Quillmarsh.nom"), "user's own");
    EXPECT_EQ(ReadBytes(program / "fon1.chr"), "font");
    EXPECT_EQ(ReadBytes(program / "tables" / "NGS.DBF"), "table");
    EXPECT_TRUE(fs::is_directory(program / "data"));

    // A second start copies nothing.
    EXPECT_TRUE(qm::SeedProgramFolder(seed, program).copied.empty());
}

// A copy that fails part way (here: the file-size limit of the process, as a full disk
// would) leaves no cut file behind, which a later start would keep as the user's own;
// the next start copies the file whole.
TEST(ProgramFolder, AFailedCopyLeavesNoPartialFile) {
    TempDir tmp;
    const fs::path seed = tmp.path / "share";
    const fs::path program = tmp.path / "home";
    WriteFile(seed / "small.txt", "ok");
    WriteFile(seed / "fon1.chr", std::string(64 * 1024, 'f'));

    qm::SeedReport report;
    {
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process; ignored, it lets the oversized write fail with an
        // error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered, because an unprivileged process could not raise the hard
        // limit again afterwards.
        rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        report = qm::SeedProgramFolder(seed, program);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(ReadBytes(program / "small.txt"), "ok");
    EXPECT_FALSE(fs::exists(program / "fon1.chr"));
    // Looks at whatever is left, so a partial copy under a temporary name would fail the test too.
    for (const auto& entry : fs::directory_iterator(program))
        EXPECT_TRUE(entry.path().filename() == "small.txt" || entry.path().filename() == "data") << entry.path();

    EXPECT_TRUE(qm::SeedProgramFolder(seed, program).ok());
    EXPECT_EQ(ReadBytes(program / "fon1.chr"), std::string(64 * 1024, 'f'));
}

TEST(ProgramFolder, MissingSeedOnlyCreatesFolders) {
    TempDir tmp;
    const qm::SeedReport report = qm::SeedProgramFolder(tmp.path / "nowhere", tmp.path / "home");
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(fs::is_directory(tmp.path / "home" / "data"));
}

TEST(ProgramFolder, UnwritableFolderIsReported) {
    TempDir tmp;
    WriteFile(tmp.path / "file", "x");
    // A regular file stands where a parent directory is needed, so creation fails even for root,
    // which permission bits would not stop.
    const qm::SeedReport report = qm::SeedProgramFolder({}, tmp.path / "file" / "home");
    EXPECT_FALSE(report.ok());
}

TEST(ProgramFolder, FolderStringHasOneTrailingSlash) {
    EXPECT_EQ(qm::FolderString("/a/b"), "/a/b/");
    EXPECT_EQ(qm::FolderString("/a/b/"), "/a/b/");
    EXPECT_EQ(qm::FolderString(qm::DefaultDataFolder("/a")), "/a/data/");
}
