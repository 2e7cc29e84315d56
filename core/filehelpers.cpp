#include "core/filehelpers.h"

#include "core/codepage.h"
#include "core/systemerror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace qm {

namespace {

bool IsSeparator(std::string_view text, size_t i) {
    const char c = text[i];
    if (c == '/' || c == '\\') return true;
    // A drive "X:" only at the start, so that Linux names holding ':' stay whole.
    const char first = text[0];
    return c == ':' && i == 1 && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
}

// Code points of a UTF-8 name with Latin and Cyrillic capitals folded to small letters.
// A byte that starts no valid sequence stands for itself, above every real code point.
std::vector<char32_t> FoldedCodePoints(std::string_view name) {
    std::vector<char32_t> out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        char32_t cp = b;
        size_t len = 1;
        if (b >= 0xC0 && b < 0xF8) {
            len = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            cp = b & (0x3F >> (len - 1));
            for (size_t k = 1; k < len; ++k) {
                const auto cb = i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0;
                if ((cb & 0xC0) != 0x80) {
                    len = 0;
                    break;
                }
                cp = (cp << 6) | (cb & 0x3F);
            }
        } else if (b >= 0x80) {
            len = 0;
        }
        if (len == 0) {
            out.push_back(0x110000 + b);
            ++i;
            continue;
        }
        if (cp >= 'A' && cp <= 'Z') cp += 0x20;
        if (cp >= 0x0410 && cp <= 0x042F) cp += 0x20; // А..Я
        if (cp >= 0x0400 && cp <= 0x040F) cp += 0x50; // Ѐ..Џ
        out.push_back(cp);
        i += len;
    }
    return out;
}

bool HasWildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Glob match of folded code points: '*' any run, '?' any one.
bool Matches(const std::vector<char32_t>& pattern, const std::vector<char32_t>& name) {
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool NameMatches(std::string_view pattern, std::string_view name) {
    std::vector<char32_t> p = FoldedCodePoints(pattern);
    const std::vector<char32_t> n = FoldedCodePoints(name);
    if (Matches(p, n)) return true;
    // A pattern ending in ".*" also matches names without an extension ("a.*" finds "a").
    if (p.size() >= 2 && p[p.size() - 2] == '.' && p.back() == '*' && HasWildcards(pattern)) {
        p.resize(p.size() - 2);
        return Matches(p, n);
    }
    return false;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

constexpr std::string_view TempMark = "~tmp";
constexpr size_t TempRandomLength = 6;
constexpr std::string_view TempLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The longest name of a file (without folder) the file systems take, in bytes.
constexpr size_t MaxNameBytes = 255;
constexpr size_t TempHashLength = 8;

// The start of a temporary's name: the target's name, or, when the temporary would be longer
// than a file name may be, the name's first bytes (whole UTF-8 characters) and eight hex
// digits of a hash of the whole name, so that two long names that begin alike keep their
// temporaries apart.
std::string TempStem(std::string_view targetName, std::string_view extension) {
    const size_t tail = TempMark.size() + TempRandomLength + extension.size();
    if (targetName.size() + tail <= MaxNameBytes) return std::string(targetName);
    size_t keep = MaxNameBytes > tail + TempHashLength ? MaxNameBytes - tail - TempHashLength : 0;
    keep = std::min(keep, targetName.size());
    while (keep > 0 && keep < targetName.size() && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    uint32_t hash = 2166136261u; // FNV-1a
    for (const char c : targetName)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[TempHashLength + 1];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return std::string(targetName.substr(0, keep)) + hex;
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool SameAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The name in capital letters when it is plain ASCII without wildcards and has a small
// letter; nothing otherwise.
std::optional<std::string> CapitalsOfAsciiName(std::string_view name) {
    std::string upper(name);
    bool changed = false;
    for (char& c : upper) {
        if ((c & 0x80) != 0 || c == '*' || c == '?') return std::nullopt;
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    return upper;
}

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + Win1251ToUtf8(SystemErrorText(errno));
    return false;
}

} // namespace

tfilenameparts SplitFileName(std::string_view fileName) {
    size_t cut = 0;
    for (size_t i = 0; i < fileName.size(); ++i)
        if (IsSeparator(fileName, i)) cut = i + 1;
    tfilenameparts parts;
    parts.folder = fileName.substr(0, cut);
    const std::string_view rest = fileName.substr(cut);
    const size_t dot = rest.rfind('.');
    parts.name = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
    return parts;
}

namespace {

// The folder of a path (up to its last separator, or empty) and its last part.
struct tfolderpart {
    std::string folder, last;
};

tfolderpart SplitLast(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A plain ASCII name in capitals, where it exists: only names that differ in the case of their
// letters match such a name, and the one in capitals is the smallest of them, the name a
// reading of the folder would give.
std::optional<std::string> InCapitals(const tfolderpart& p) {
    const std::optional<std::string> upper = CapitalsOfAsciiName(p.last);
    if (upper && Exists(p.folder + *upper)) return p.folder + *upper;
    return std::nullopt;
}

// Whether an entry of a folder matches the last part sought. Folding keeps the length in bytes
// of a name in UTF-8: without wildcards only a name as long as the one sought can match.
bool EntryMatches(std::string_view sought, bool wild, std::string_view name) {
    return (wild || name.size() == sought.size()) && NameMatches(sought, name);
}

// Calls take(name) for the entries of the folder but "." and "..", until take returns true.
template <class Take> void ReadFolder(const std::string& folder, Take&& take) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && take(name)) break;
    }
    ::closedir(dir);
}

} // namespace

std::optional<std::string> FindFileNoCase(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const tfolderpart p = SplitLast(path);
    const bool wild = HasWildcards(p.last);
    if (!wild && Exists(path)) return path;
    if (p.last.empty()) return std::nullopt;
    if (std::optional<std::string> found = InCapitals(p)) return found;

    // The folder's names read as they are: a program folder of a hundred tables is searched
    // hundreds of times as its tables open.
    std::optional<std::string> best;
    ReadFolder(p.folder, [&](std::string_view name) {
        // The smallest matching name, so that the answer does not depend on folder order.
        if (EntryMatches(p.last, wild, name) && (!best || name < *best)) best = std::string(name);
        return false;
    });
    if (!best) return std::nullopt;
    return p.folder + *best;
}

std::string FindPathNoCase(std::string base, const std::string& relative) {
    if (relative.starts_with('/')) base = "/";
    size_t start = 0;
    while (start < relative.size()) {
        const size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? relative.size() : slash + 1;
        if (part.empty()) continue;
        const std::string joined = base + part;
        std::optional<std::string> found;
        if (!HasWildcards(part)) found = FindFileNoCase(joined);
        base = found ? *found : joined;
        if (slash != std::string::npos) base += '/';
    }
    return base;
}

bool FileExistsFind(const std::string& path) {
    return FindFileNoCase(path).has_value();
}

bool AnyFileExistsFind(std::span<const std::string> paths) {
    // The plain names not there as given (nor in capitals), by folder; a name with a wildcard
    // is looked for on its own.
    std::vector<std::pair<std::string, std::vector<std::string>>> sought;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        tfolderpart p = SplitLast(path);
        if (p.last.empty()) continue;
        if (HasWildcards(p.last)) {
            if (FileExistsFind(path)) return true;
            continue;
        }
        if (Exists(path) || InCapitals(p)) return true;
        auto in = std::find_if(sought.begin(), sought.end(), [&](const auto& f) { return f.first == p.folder; });
        if (in == sought.end()) in = sought.insert(sought.end(), {std::move(p.folder), {}});
        in->second.push_back(std::move(p.last));
    }
    for (const auto& entry : sought) {
        const std::vector<std::string>& names = entry.second;
        bool found = false;
        ReadFolder(entry.first, [&](std::string_view name) {
            found = std::any_of(names.begin(), names.end(),
                                [&](const std::string& last) { return EntryMatches(last, false, name); });
            return found;
        });
        if (found) return true;
    }
    return false;
}

void DeleteFileIfExists(const std::string& name) {
    if (name.empty() || HasWildcards(name)) return;
    const std::optional<std::string> found = FindFileNoCase(name);
    if (!found) return;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*found, ec))) return;
    fs::remove(*found, ec);
}

bool FileLockedOrReadOnly(const std::string& name) {
    const std::optional<std::string> found = FindFileNoCase(name);
    if (!found) return false;
    struct stat st {};
    if (::stat(found->c_str(), &st) != 0) return false;
    // Read-only: no write permission for anyone, or none for this user.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(found->c_str(), W_OK) != 0) return true;
    if (S_ISDIR(st.st_mode)) return false;

    const int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    bool locked = false;
    // A whole-file lock held through flock() ...
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        locked = true;
    else
        ::flock(fd, LOCK_UN);
    // ... or a record lock held by another process.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (!locked && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) locked = true;
    ::close(fd);
    return locked;
}

std::string TempFileName(const std::string& target, std::string_view extension) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> letter(0, TempLetters.size() - 1);
    // The name is cut to fit, the folder stays as given.
    const size_t slash = target.find_last_of('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(0, nameAt) + TempStem(std::string_view(target).substr(nameAt), extension);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + std::string(TempMark);
        for (size_t i = 0; i < TempRandomLength; ++i)
            name += TempLetters[letter(random)];
        name += extension;
        if (!FindFileNoCase(name)) return name;
    }
    return {};
}

bool IsTempFileOf(std::string_view fileName, std::string_view targetName, std::string_view extension) {
    if (targetName.empty()) return false;
    const std::string start = TempStem(targetName, extension);
    const size_t stem = start.size() + TempMark.size();
    if (fileName.size() != stem + TempRandomLength + extension.size()) return false;
    if (!fileName.starts_with(start) || fileName.substr(start.size(), TempMark.size()) != TempMark) return false;
    for (const char c : fileName.substr(stem, TempRandomLength))
        if (!IsAsciiAlnum(c)) return false;
    return SameAsciiNoCase(fileName.substr(stem + TempRandomLength), extension);
}

void RemoveStaleTempFiles(const std::string& target, std::string_view extension) {
    const fs::path path(target);
    const std::string targetName = path.filename().string();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        if (it->is_regular_file(type) && !it->is_symlink(type) &&
            IsTempFileOf(it->path().filename().string(), targetName, extension))
            stale.push_back(it->path());
    }
    for (const fs::path& file : stale)
        fs::remove(file, ec);
}

bool CommitTempFile(const std::string& temp, const std::string& target, std::string* error) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "не може да се отвори временният файл " + temp);
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        errno = syncError;
        return Fail(error, "не може да се запише временният файл " + temp);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return Fail(error, "временният файл не може да замени " + target);
    SyncFolderOf(target);
    return true;
}

std::error_code SyncFolderOf(const std::string& path) {
    const fs::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::error_code(errno, std::generic_category());
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    return synced == 0 ? std::error_code() : std::error_code(err, std::generic_category());
}

} // namespace qm
