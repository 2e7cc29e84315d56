// A command that changes a project's tables, run on a fresh copy of the project whole and
// then killed (SIGKILL, in a child process) at each write or flush of its run, chosen by
// count (writekill.h): the next open of the project must find every table as it was before
// the command or, killed past its last write, as the whole command leaves it, byte for byte;
// name the command once when it had begun its record; and leave no copy or record behind.
// python's dbfread tells the states apart as well.
#pragma once

#include "core/codepage.h"
#include "core/result.h"
#include "db/projects/projectswap.h"
#include "tests/support/democopy.h"
#include "tests/support/killedchild.h"
#include "tests/support/writekill.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qm::test {

struct tkilledcommand {
    std::string command; // as the next open names it (UTF-8)
    // A fresh copy of the project.
    std::function<std::filesystem::path()> copy;
    // Whatever the command needs first (a map read, its tables open), done on the copy;
    // then the command itself, whose writes are counted.
    std::function<std::function<Status()>(const std::filesystem::path&)> ready;
    // The next open of the project; what it said (UTF-8).
    std::function<std::vector<std::string>(const std::filesystem::path&)> open;
    int64_t between = 5; // kill points spread over the middle of the run
};

inline void ExpectKilledCommandPutBack(const tkilledcommand& c) {
    SCOPED_TRACE(c.command);
    std::filesystem::path project = c.copy();
    const std::map<std::string, std::string> before = TableBytes(project);
    const std::map<std::string, std::string> digestsBefore = TableDigests(project);
    int64_t events = 0;
    {
        const std::function<Status()> run = c.ready(project);
        ArmWriteKill(0);
        const Status whole = run();
        events = WriteEvents();
        DisarmWriteKill();
        ASSERT_TRUE(whole.ok()) << Win1251ToUtf8(whole.message());
    }
    const std::map<std::string, std::string> after = TableBytes(project);
    ASSERT_NE(after, before);
    EXPECT_NE(TableDigests(project), digestsBefore) << "dbfread sees the change";
    EXPECT_EQ(SwapLeftovers(project), std::vector<std::string>{});
    EXPECT_EQ(c.open(project), std::vector<std::string>{});
    ASSERT_GT(events, 6);

    int halfway = 0;
    for (const int64_t n : KillPoints(events, 4, c.between)) {
        SCOPED_TRACE("killed at write or flush " + std::to_string(n) + " of " + std::to_string(events));
        project = c.copy();
        const int status = KilledChild([&] {
            const std::function<Status()> run = c.ready(project);
            ArmWriteKill(n);
            return run().ok();
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the command ran to its end";
        const bool recorded = std::filesystem::exists(project / ProjectSwapRecordName);
        const std::map<std::string, std::string> left = TableBytes(project);
        if (left != before && left != after) {
            ++halfway;
            EXPECT_TRUE(recorded);
        }
        const std::vector<std::string> said = c.open(project);
        const std::map<std::string, std::string> now = TableBytes(project);
        EXPECT_TRUE(now == before || now == after) << "neither as before nor as after the command";
        EXPECT_EQ(SwapLeftovers(project), std::vector<std::string>{});
        if (recorded) {
            ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
            EXPECT_EQ(said[0].rfind("Командата \"" + c.command + "\" в проекта " + project.string(), 0), 0u) << said[0];
            EXPECT_NE(said[0].find(now == before ? "са върнати, както бяха преди командата." : "Тя е довършена"),
                      std::string::npos)
                << said[0];
        } else {
            EXPECT_EQ(said, std::vector<std::string>{});
        }
        EXPECT_EQ(c.open(project), std::vector<std::string>{}) << "told once";
    }
    EXPECT_GT(halfway, 0) << "no kill met the command among its writes";
}

} // namespace qm::test
