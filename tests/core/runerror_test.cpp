/*
 * Checks how run-time errors become texts, dialogs, log lines and exit codes. Errors arrive by
 * direct calls, through a wrapper that catches exceptions, or through the handler for uncaught
 * ones, and are logged in the program folder, which the fixture points at a temporary one. The
 * last test covers the separate I/O result, which is set, reported once and cleared.
 */
#include "core/runerror.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "tests/support/enginereset.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qm {
namespace {

using namespace std::chrono;

class RunError : public ::testing::Test {
protected:
    void SetUp() override { Engine().ProgramFolder = dir.Folder(); }
    std::string Log() const { return test::ReadBytes(dir.path / "Pryx.err"); }

    test::EngineReset reset;
    test::TempDir dir;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
};

TEST_F(RunError, TextsAreCutAt30Characters) {
    EXPECT_EQ(RunErrorText(2), "File not found");
    EXPECT_EQ(RunErrorText(16), "Cannot remove current director");
    EXPECT_EQ(RunErrorText(16).size(), 30u);
    EXPECT_EQ(RunErrorText(216), "General Protection fault");
    EXPECT_EQ(RunErrorText(0), "");
    EXPECT_EQ(RunErrorText(1), "");
    EXPECT_EQ(RunErrorText(217), "");
}

TEST_F(RunError, FatalErrorIsShownLoggedWithItsDateAndKeepsItsCode) {
    const year_month_day march5{year(2024), month(3), day(5)};
    EXPECT_EQ(RuntimeErrLine(march5, "File not found"), W1251("05.03.2024 г. File not found"));

    EXPECT_EQ(LogRuntimeErrorDated(2, march5), 2);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, "Runtime error  File not found");
    EXPECT_EQ(dialogs.asked[0].type, mtConfirmation);
    EXPECT_EQ(dialogs.asked[0].buttons, mbOK);

    // Code 1 has no text, yet it is shown and logged, giving a line with the date alone. Code 0
    // further down adds neither a dialog nor a line.
    EXPECT_EQ(LogRuntimeErrorDated(1, year_month_day{year(2024), month(12), day(31)}), 1);
    EXPECT_EQ(Log(), W1251("05.03.2024 г. File not found\n31.12.2024 г. \n"));

    EXPECT_EQ(LogRuntimeErrorDated(0, march5), 0);
    EXPECT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(Log(), W1251("05.03.2024 г. File not found\n31.12.2024 г. \n"));
}

TEST_F(RunError, LogIsAppendedNeverTruncatedAndAFailureIsSkipped) {
    test::WriteBytes(dir.path / "Pryx.err", "earlier line\n");
    // The line break inside the text becomes a space, so one error stays one line in the log.
    EXPECT_TRUE(WriteRuntimeErrLine("next\nline"));
    EXPECT_EQ(Log(), "earlier line\nnext line\n");

    Engine().ProgramFolder = (dir.path / "missing").string() + "/";
    EXPECT_FALSE(WriteRuntimeErrLine("lost"));
    EXPECT_EQ(LogRuntimeErrorDated(100, LocalToday()), 100); // the code survives a log that cannot be written
}

TEST_F(RunError, EscapingExceptionsBecomeNonZeroExitCodes) {
    // A result of 0 logs nothing, so these four calls leave three lines. A returned 3 is logged
    // with the text for that code, and a runtime_error with its own message.
    EXPECT_EQ(RunWithErrorLog([] { return 0; }), 0);
    EXPECT_EQ(RunWithErrorLog([]() -> int32_t { throw std::runtime_error("table broken"); }), 217);
    EXPECT_EQ(RunWithErrorLog([]() -> int32_t { throw std::bad_alloc(); }), 203);
    EXPECT_EQ(RunWithErrorLog([] { return 3; }), 3);
    std::istringstream lines(Log());
    std::string line;
    std::vector<std::string> tails;
    // The lines carry the real day's date, so everything up to the first space is cut off before
    // comparing.
    while (std::getline(lines, line))
        tails.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(tails, (std::vector<std::string>{W1251("г. table broken"), W1251("г. Heap overflow error"),
                                               W1251("г. Path not found")}));
}

TEST_F(RunError, UncaughtExceptionIsLoggedAndEndsTheProcessWithACode) {
    // EXPECT_EXIT runs the block in a child process, so the handler is not installed in this one.
    // An exception that leaves a thread ends in std::terminate. The child's log line is then read
    // from the shared folder.
    EXPECT_EXIT(
        {
            InstallFatalErrorHandler();
            std::thread([] { throw std::runtime_error("worker failed"); }).join();
        },
        ::testing::ExitedWithCode(217), "Runtime error 217 worker failed");
    EXPECT_NE(Log().find(W1251(" г. worker failed\n")), std::string::npos);
}

TEST_F(RunError, IOCheckReportsOnceAndClears) {
    std::ostringstream out;
    EXPECT_FALSE(CheckIOResult(out));
    EXPECT_EQ(out.str(), "");

    // A write to a full disk.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::fputs("line\r\n", full);
    // stdio buffers the text, so the full disk shows at the flush; errno is taken before fclose
    // can change it.
    const bool failed = std::fflush(full) != 0;
    const int error = errno;
    std::fclose(full);
    ASSERT_TRUE(failed);
    SetIOResult(IOResultFromErrno(error));

    EXPECT_TRUE(CheckIOResult(out));
    EXPECT_EQ(out.str(), "\n ioerror 101 Disk write error\n");
    EXPECT_FALSE(CheckIOResult(out));

    std::ostringstream code2;
    // The code is padded to three places: 2 gets two spaces in front, while 101 above fills the
    // width.
    WriteRunError(2, "Runtime error ", code2);
    EXPECT_EQ(code2.str(), "\nRuntime error   2 File not found\n");
}

} // namespace
} // namespace qm
