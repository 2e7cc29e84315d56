// Another process of a test: a program started with its arguments, its standard input and
// output joined to the test by pipes, so that two programs can work on one project at once.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qm::test {

class tpeerprocess {
public:
    explicit tpeerprocess(const std::vector<std::string>& args) {
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "could not start " << args[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~tpeerprocess() {
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    tpeerprocess(const tpeerprocess&) = delete;
    tpeerprocess& operator=(const tpeerprocess&) = delete;

    // The next line the program writes (without its end); empty at its end.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (::read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // A line to the program's standard input.
    void Say(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(in_, text.data(), text.size()) != ssize_t(text.size())) ADD_FAILURE() << "write to the peer";
    }
    // Ends the program at once, as a crash or a kill would.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Wait();
    }
    // Waits for the program to end; its exit status, or -1 when it was killed.
    int Wait() {
        if (pid_ <= 0) return status_;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    int status_ = -1;
};

} // namespace qm::test
