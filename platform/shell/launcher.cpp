/*
 * Starts other programs and opens files with the desktop's associated application. Commands go
 * through a runner: the built-in one forks and execs, and another can be put in its place.
 * LaunchAssociated asks xdg-mime for the file's type and that type's default application before it
 * hands the file to xdg-open, so a missing tool and a missing application can be told apart.
 * OpenAssociated turns that outcome into a message for the user.
 */
#include "platform/shell/launcher.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/systemerror.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm {

namespace {

// The pointers refer to the strings of argv, which must outlive them; the closing null is what
// execvp needs. Callers build the list before fork, so the child need not allocate memory.
std::vector<char*> ArgPointers(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// Child side after fork: standard input and error from and to /dev/null.
void QuietStreams() {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return;
    ::dup2(null, 0);
    ::dup2(null, 2);
    // A number of 2 or less means the descriptor is itself a standard stream and must stay open.
    if (null > 2) ::close(null);
}

class tprocessrunner : public tcommandrunner {
public:
    // Waits for the command and collects its standard output. Status is its exit code, or -1 when
    // it was ended by a signal or could not be executed.
    tcommandresult Run(const std::vector<std::string>& argv) override {
        tcommandresult result;
        if (argv.empty()) return result;
        int out[2];
        // Both pipe ends close on exec, but the copy that dup2 makes as descriptor 1 does not, so
        // the command keeps just that one.
        if (::pipe2(out, O_CLOEXEC) != 0) return result;
        std::vector<char*> args = ArgPointers(argv);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(out[0]);
            ::close(out[1]);
            return result;
        }
        if (pid == 0) {
            QuietStreams();
            ::dup2(out[1], 1);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[4096];
        // Reads to the end before waitpid: a command that fills the pipe would otherwise block
        // while we wait for it to exit. The end comes only because the parent has closed its own
        // write end.
        for (;;) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                result.Output.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        ::close(out[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The shell's code for a command that was not found.
        if (result.Status == 127) result.Status = -1;
        return result;
    }

    // Started through a short-lived middle process so that the program is not our child:
    // no zombie stays behind, whatever the viewer does. The exec error comes back through
    // a pipe that closes on a successful exec.
    bool Start(const std::vector<std::string>& argv) override {
        if (argv.empty()) return false;
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) return false;
        std::vector<char*> args = ArgPointers(argv);
        const pid_t middle = ::fork();
        if (middle < 0) {
            ::close(report[0]);
            ::close(report[1]);
            return false;
        }
        if (middle == 0) {
            ::setsid();
            const pid_t pid = ::fork();
            if (pid < 0) {
                const int err = errno;
                (void)!::write(report[1], &err, sizeof err);
                ::_exit(1);
            }
            if (pid == 0) {
                QuietStreams();
                // Nobody collects the output here, so it is silenced too.
                const int null = ::open("/dev/null", O_WRONLY);
                if (null >= 0) ::dup2(null, 1);
                ::execvp(args[0], args.data());
                // Saved at once, since write may change errno.
                const int err = errno;
                (void)!::write(report[1], &err, sizeof err);
                ::_exit(127);
            }
            ::_exit(0);
        }
        ::close(report[1]);
        int status = 0;
        // Returns soon, because the middle process exits right after its fork.
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        int err = 0;
        ssize_t n;
        while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        // Zero bytes mean that exec succeeded and closed the pipe; an error number read from it
        // means that a fork or exec failed.
        return n == 0;
    }
};

tprocessrunner processRunner;
// Not owned. Null selects the built-in runner.
tcommandrunner* currentRunner = nullptr;

tcommandrunner& Runner() {
    return currentRunner ? *currentRunner : processRunner;
}

// Text without a line feed is taken whole; "application/pdf\r\n" gives "application/pdf".
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

} // namespace

tcommandrunner& CurrentCommandRunner() {
    return Runner();
}

// Returns the runner set before, possibly null, so that the caller can put it back. The new one
// must live as long as it is set.
tcommandrunner* SetCommandRunner(tcommandrunner* runner) {
    tcommandrunner* old = currentRunner;
    currentRunner = runner;
    return old;
}

bool StartProgram(const std::vector<std::string>& argv) {
    return !argv.empty() && Runner().Start(argv);
}

tlaunchresult LaunchAssociated(const std::string& path) {
    tlaunchresult result;
    if (::access(path.c_str(), R_OK) != 0) {
        result.Message = MessageName(path) + ": " + SystemErrorText(errno);
        return result;
    }
    const tcommandresult type = Runner().Run({"xdg-mime", "query", "filetype", path});
    // A negative status means xdg-mime itself did not run; a positive one means it ran but found
    // no type.
    if (type.Status < 0) {
        result.Outcome = tlaunchoutcome::NoLauncher;
        return result;
    }
    const std::string mime = FirstLine(type.Output);
    if (type.Status != 0 || mime.empty()) {
        result.Outcome = tlaunchoutcome::NoApplication;
        return result;
    }
    const tcommandresult app = Runner().Run({"xdg-mime", "query", "default", mime});
    // Empty output counts as no application even when the exit code is 0.
    if (app.Status != 0 || FirstLine(app.Output).empty()) {
        result.Outcome = tlaunchoutcome::NoApplication;
        return result;
    }
    if (!Runner().Start({"xdg-open", path})) {
        result.Outcome = tlaunchoutcome::NoLauncher;
        return result;
    }
    // Says that xdg-open was started, not that the file was shown.
    result.Outcome = tlaunchoutcome::Opened;
    return result;
}

bool OpenAssociated(const std::string& path, std::string_view missingMessage) {
    const tlaunchresult result = LaunchAssociated(path);
    switch (result.Outcome) {
    case tlaunchoutcome::Opened:
        return true;
    case tlaunchoutcome::NoLauncher:
    case tlaunchoutcome::NoApplication:
        ShowMsgOk(missingMessage);
        return false;
    case tlaunchoutcome::Failed:
        ShowMsgOk(result.Message);
        return false;
    }
    return false;
}

} // namespace qm
