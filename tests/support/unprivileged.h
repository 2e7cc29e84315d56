// Checks of file permissions run as an ordinary user even when the tests run as root (as in
// CI), where permission bits bind nobody: the part of a test that depends on them runs in a
// child process that has handed its folder to the user "nobody" and become that user.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::test {

// Runs body with the permissions of an ordinary user that owns folder and everything in
// it. As an ordinary user already, runs it in place. As root: hands folder over to the
// user nobody, runs body in a forked child as that user (its failures are printed by the
// child and counted here through its exit code) and takes the folder back.
inline void AsOrdinaryUser(const std::filesystem::path& folder, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    const auto chownAll = [&](uid_t uid, gid_t gid) {
        ASSERT_EQ(::lchown(folder.c_str(), uid, gid), 0) << folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
    };
    chownAll(kNobody, kNogroup);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork";
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) {
            std::fprintf(stderr, "could not become the user nobody\n");
            std::_Exit(2);
        }
        body();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    chownAll(0, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the part run as the user nobody failed (its messages are above)";
}

} // namespace qm::test
