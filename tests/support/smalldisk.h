// A disk that fills: a child process mounts a small file system of its own (tmpfs, in a
// mount namespace only it sees) over a folder and runs a check there, so that writes into
// the folder fail as on a full disk (ENOSPC), which a limit on file sizes does not give.
// The check runs in the child: it answers with text, which the test then asserts on.
// Making the namespace needs the right to mount (root); without it the answer is none and
// the test skips. A check that dies answers with a text that says so.
#pragma once

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::test {

inline std::optional<std::string> OnSmallDisk(const std::filesystem::path& folder, size_t kilobytes,
                                              const std::function<std::string()>& check) {
    std::filesystem::create_directories(folder);
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(ends[0]);
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            ::_exit(2);
        const std::string text = check();
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, size_t(n));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the check did not finish (status " + std::to_string(status) + ")";
    return text;
}

// Fills the disk of the folder to its last block with a file of its own ("filler"), as a
// disk that another program filled.
inline void FillDisk(const std::filesystem::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    for (size_t size = block.size(); size > 0;) {
        if (::write(fd, block.data(), size) == ssize_t(size)) continue;
        size /= 2; // the last block's rest
    }
    ::close(fd);
}

} // namespace qm::test
