/*
 * Keeps one folder path and one list of registered paths in a function-local state that all the
 * functions share. The two name makers get the folder first, creating it if needed, then register
 * the full path. Deletion walks that list, not the directory, so an unregistered file stays and
 * keeps rmdir from removing the folder.
 */
#include "platform/shell/runtemp.h"

#include "core/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

struct trunfolder {
    std::string Folder; // with '/'
    std::vector<std::string> Files;
};

trunfolder& State() {
    static trunfolder state;
    return state;
}

// An empty end matches every name, which is how RemoveRunTempFolder reaches all the files.
bool EndsWithNoCase(std::string_view name, std::string_view end) {
    if (end.size() > name.size()) return false;
    return AnsiLowerCase(name.substr(name.size() - end.size())) == AnsiLowerCase(end);
}

void Register(const std::string& path) {
    for (const std::string& f : State().Files)
        if (f == path) return;
    State().Files.push_back(path);
}

} // namespace

std::string RunTempFolder() {
    trunfolder& s = State();
    if (!s.Folder.empty()) return s.Folder;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base && *base) ? base : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "quillmarsh-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable,
    // zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Folder stays empty on failure, so the next call tries again.
    if (!::mkdtemp(buffer.data())) return {};
    s.Folder = std::string(buffer.data()) + "/";
    return s.Folder;
}

std::string NewRunTempFile(std::string_view extension) {
    const std::string folder = RunTempFolder();
    if (folder.empty()) return {};
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> number(0, 999999);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = folder + std::to_string(number(random)) + std::string(extension);
        // O_EXCL makes the existence test and the creation one step; a taken name fails with
        // EEXIST and another number is drawn.
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        ::close(fd);
        Register(path);
        return path;
    }
    return {};
}

std::string RunTempFile(std::string_view name) {
    // These names would lead outside the folder or to the folder itself.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return {};
    const std::string folder = RunTempFolder();
    if (folder.empty()) return {};
    std::string path = folder + std::string(name);
    Register(path);
    return path;
}

int DeleteRunTempFiles(std::string_view extension) {
    int deleted = 0;
    std::vector<std::string>& files = State().Files;
    for (auto it = files.begin(); it != files.end();) {
        if (!EndsWithNoCase(*it, extension)) {
            ++it;
            continue;
        }
        struct stat st {};
        if (::stat(it->c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
            ++it; // read-only: the user wants it kept
            continue;
        }
        if (::unlink(it->c_str()) == 0) ++deleted;
        // The entry goes even when unlink failed, as for a registered name that was never created;
        // only successes are counted.
        it = files.erase(it);
    }
    return deleted;
}

void RemoveRunTempFolder() {
    DeleteRunTempFiles({});
    trunfolder& s = State();
    if (s.Folder.empty()) return;
    ::rmdir(s.Folder.c_str()); // only when empty
    // Read-only files still listed keep the folder known for a later call.
    if (s.Files.empty()) s.Folder.clear();
}

} // namespace qm
