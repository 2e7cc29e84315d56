/*
 * Checks how a file is handed to the desktop's associated program. xdg-mime is asked for the
 * file's type, then for the default program of that type, and only when both answer is xdg-open
 * started. Most tests swap in a scripted command runner for their scope, so no process runs and
 * the commands asked for can be compared. The last test uses the real runner with small shell
 * scripts on a private PATH, and therefore needs every earlier scope to have put the old runner
 * back.
 */
#include "platform/shell/launcher.h"

#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>

namespace qm {
namespace {

// Answers each command by its first words; records what was asked.
class tscriptedrunner : public tcommandrunner {
public:
    std::map<std::string, tcommandresult> Answers; // key: argv joined by blanks, path left out
    bool StartOk = true;
    std::vector<std::vector<std::string>> Ran;
    std::vector<std::vector<std::string>> Started;

    // The last argument, a path or a type, is left out of the key, so {"xdg-mime", "query",
    // "filetype", file} finds the answer for "xdg-mime query filetype". A command with no answer
    // gets a default-made result.
    tcommandresult Run(const std::vector<std::string>& argv) override {
        Ran.push_back(argv);
        std::string key;
        for (size_t i = 0; i + 1 < argv.size(); ++i)
            key += (i ? " " : "") + argv[i];
        auto it = Answers.find(key);
        return it == Answers.end() ? tcommandresult{} : it->second;
    }
    bool Start(const std::vector<std::string>& argv) override {
        // The command is recorded even when StartOk is false, so a test can tell a failed start
        // from one never tried.
        Started.push_back(argv);
        return StartOk;
    }
};

// Puts the earlier runner back when the scope ends. It keeps a plain pointer to the new one, so
// the runner must be declared before the scope and outlive it.
struct RunnerScope {
    tcommandrunner* old;
    explicit RunnerScope(tcommandrunner& r) : old(SetCommandRunner(&r)) {}
    ~RunnerScope() { SetCommandRunner(old); }
};

struct LaunchCase {
    const char* name;
    tcommandresult filetype;
    tcommandresult defaultApp;
    bool startOk;
    tlaunchoutcome expected;
    // True when a start was attempted, whether or not it succeeded: "xdg-open missing" has startOk
    // false and started true.
    bool started;
};

TEST(Launcher, DecidesFromXdgMimeThenStartsXdgOpen) {
    // A status of -1 means the command could not be run, so there is no launcher; status 5 means
    // the type is unknown, and the default program then does not matter. An output of just a line
    // end counts as no program.
    const LaunchCase cases[] = {
        {"no xdg-utils", {-1, ""}, {-1, ""}, true, tlaunchoutcome::NoLauncher, false},
        {"type unknown", {5, ""}, {0, "x.desktop\n"}, true, tlaunchoutcome::NoApplication, false},
        {"no program for the type",
         {0, "application/vnd.google-earth.kml+xml\n"},
         {0, "\n"},
         true,
         tlaunchoutcome::NoApplication,
         false},
        {"xdg-open missing",
         {0, "application/vnd.google-earth.kml+xml\n"},
         {0, "viewer.desktop\n"},
         false,
         tlaunchoutcome::NoLauncher,
         true},
        {"opened",
         {0, "application/vnd.google-earth.kml+xml\n"},
         {0, "viewer.desktop\n"},
         true,
         tlaunchoutcome::Opened,
         true},
    };
    test::TempDir dir;
    // The blank in the name shows that the path travels as one argument and is not split.
    const std::string file = (dir.path / "a b.kml").string();
    test::WriteBytes(file, "<kml/>");
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        tscriptedrunner runner;
        runner.Answers["xdg-mime query filetype"] = c.filetype;
        runner.Answers["xdg-mime query default"] = c.defaultApp;
        runner.StartOk = c.startOk;
        RunnerScope scope(runner);
        const tlaunchresult r = LaunchAssociated(file);
        EXPECT_EQ(r.Outcome, c.expected);
        ASSERT_EQ(runner.Started.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(runner.Started[0], (std::vector<std::string>{"xdg-open", file}));
        }
        // The second query is made only when the first gave a type. Its argument is compared
        // without the line end that xdg-mime prints after the type.
        if (c.filetype.Status == 0 && !c.filetype.Output.empty() && c.filetype.Output != "\n") {
            ASSERT_GE(runner.Ran.size(), 2u);
            EXPECT_EQ(runner.Ran[1], (std::vector<std::string>{"xdg-mime", "query", "default",
                                                               "application/vnd.google-earth.kml+xml"}));
        }
    }
}

TEST(Launcher, MissingViewerShowsTheCallersMessageAndKeepsTheFile) {
    test::TempDir dir;
    const std::string file = (dir.path / "1.kml").string();
    test::WriteBytes(file, "<kml/>");
    tscriptedrunner runner;
    // The type is known but the query for a default program has no scripted answer, which leads to
    // the message given by the caller.
    runner.Answers["xdg-mime query filetype"] = {0, "application/vnd.google-earth.kml+xml\n"};
    RunnerScope scope(runner);
    ScriptedDialogs dialogs;
    DialogsScope ds(dialogs);
    EXPECT_FALSE(OpenAssociated(file, W1251("Нямате програма за KML файлове.")));
    EXPECT_EQ(test::DialogTexts(dialogs), (std::vector<std::string>{"Нямате програма за KML файлове."}));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(Launcher, MissingFileIsAFailureNamingIt) {
    tscriptedrunner runner;
    RunnerScope scope(runner);
    ScriptedDialogs dialogs;
    DialogsScope ds(dialogs);
    EXPECT_FALSE(OpenAssociated("/nonexistent/x.kml", W1251("Нямате")));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(dialogs.asked[0].text.find("/nonexistent/x.kml"), std::string::npos);
    // The missing file is noticed before any command is run.
    EXPECT_TRUE(runner.Ran.empty());
}

// The real process runner: a command that is not installed, one that fails, one that prints.
TEST(Launcher, ProcessRunnerReportsMissingCommandsAndOutput) {
    // Selects the real runner and also checks that none was still installed; one left over from
    // another test would be returned here.
    ASSERT_EQ(SetCommandRunner(nullptr), nullptr);
    test::TempDir dir;
    const std::string file = (dir.path / "x.unknownext").string();
    test::WriteBytes(file, "x");
    // PATH without xdg-utils: no launcher.
    const char* oldPath = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", dir.path.c_str(), 1);
    EXPECT_EQ(LaunchAssociated(file).Outcome, tlaunchoutcome::NoLauncher);
    // A fake xdg-mime that prints a type and no default program.
    test::WriteBytes(dir.path / "xdg-mime", "#!/bin/sh\nif [ \"$2\" = filetype ]; then echo text/x-test; fi\nexit 0\n");
    // A file just written is not executable, and without that right the script could not be run as
    // a command.
    std::filesystem::permissions(dir.path / "xdg-mime", std::filesystem::perms::owner_all);
    EXPECT_EQ(LaunchAssociated(file).Outcome, tlaunchoutcome::NoApplication);
    // With a default program, xdg-open is started detached and writes a marker.
    test::WriteBytes(dir.path / "xdg-mime", "#!/bin/sh\nif [ \"$2\" = filetype ]; then echo text/x-test; "
                                            "else echo viewer.desktop; fi\nexit 0\n");
    const std::string marker = (dir.path / "opened").string();
    // The marker appears whole: the redirection would make it empty before the echo.
    test::WriteBytes(dir.path / "xdg-open", "#!/bin/sh\necho \"$1\" > '" + marker + ".part' && /bin/mv '" + marker +
                                                ".part' '" + marker + "'\n");
    // The script calls /bin/mv by its full path because PATH now holds only the temporary folder;
    // echo is built into the shell.
    std::filesystem::permissions(dir.path / "xdg-open", std::filesystem::perms::owner_all);
    EXPECT_EQ(LaunchAssociated(file).Outcome, tlaunchoutcome::Opened);
    // The started program runs on its own, so the call can return before the marker exists. The
    // wait is at most 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        ::usleep(10000);
    ::setenv("PATH", saved.c_str(), 1);
    std::ifstream in(marker);
    std::string line;
    std::getline(in, line);
    // If the marker never came, the line is empty and the comparison fails here.
    EXPECT_EQ(line, file);
}

} // namespace
} // namespace qm
