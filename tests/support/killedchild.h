// What the tests of an operation killed midway (SIGKILL in a child process) share: the
// progress that kills its process at a chosen point, the prompts that kill it at their
// question, and the state of a folder as an independent reader sees it, to tell whether
// the next open found it whole.
#pragma once

#include "core/codepage.h"
#include "core/feedback.h"
#include "tests/support/peers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qm::test {

// Kills its process at its n-th progress call (never for n <= 0), or when a caption or a
// first line is set that holds the text (UTF-8; none when empty).
class tkillat : public tfeedback {
public:
    explicit tkillat(int32_t at, std::string text = {}) : at_(at), text_(std::move(text)) {}
    void SetCaption(std::string_view caption) override { KillAt(caption); }
    void SetLines(std::string_view line1, std::string_view) override { KillAt(line1); }

protected:
    void ProcessEvents() override {
        if (++calls_ == at_) ::raise(SIGKILL);
    }

private:
    void KillAt(std::string_view shown) const {
        if (!text_.empty() && Win1251ToUtf8(shown).find(text_) != std::string::npos) ::raise(SIGKILL);
    }
    int32_t at_;
    std::string text_;
    int32_t calls_ = 0;
};

// The scripted prompts of Base answering "Заместваване" (the second answer) to the question
// of existing data, or the process dying at it.
template <class Base> class tdyingprompts : public Base {
public:
    explicit tdyingprompts(bool die) : die_(die) { Base::Answers = {1}; }
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        if (die_) ::raise(SIGKILL);
        return Base::GetAnswer(question, answers, preselected);
    }

private:
    bool die_;
};

// In a child process: its write past that many bytes of a file ends it, as a kill would,
// and leaves no core.
inline void DieAtFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit none{0, 0}, limit{bytes, bytes};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs the work in a child process, which this process kills after the delay, or which
// dies of the work's own kill when no delay is given; the child's wait status (-1 when no
// child could be made).
inline int KilledChild(const std::function<bool()>& work, std::chrono::steady_clock::duration delay = {}) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(work() ? 0 : 1);
    if (delay != std::chrono::steady_clock::duration{}) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The rows of every dBASE table of the folder as python's dbfread sees them: name in small
// letters -> " <row count> <digest of the rows>" (tests/support/dbfdigest.py).
inline std::map<std::string, std::string> TableDigests(const std::filesystem::path& folder) {
    const std::filesystem::path script =
        std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / "dbfdigest.py";
    std::map<std::string, std::string> state;
    std::istringstream digests(RunCapture("/usr/bin/python3 " + script.string() + " '" + folder.string() + "'"));
    std::string name, rest;
    while (digests >> name && std::getline(digests, rest))
        state[name] = rest;
    return state;
}

// The files an import, a reading or a command left in the folder once its record was acted
// on: temporaries, kept copies (".old") and the record itself ("import.jrn").
inline std::vector<std::string> SwapLeftovers(const std::filesystem::path& folder) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find('~') != std::string::npos || name.ends_with(".old") || name == "import.jrn") left.push_back(name);
    }
    return left;
}

// The names of the files in which two states of a folder differ ("-" before one only the
// second has).
inline std::string Unlike(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) names += name + " ";
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) names += "-" + name + " ";
    return names;
}

} // namespace qm::test
