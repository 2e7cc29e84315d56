#include "mapio/mapbackup.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/replacefile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

namespace {

std::string Shown(const fs::path& file) {
    return MessageName(file.string());
}

// Whether the two files hold the same bytes; false when either cannot be read.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec, ecb;
    const uintmax_t size = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ecb) != size || ecb) return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    std::vector<char> x(size_t(1) << 16), y(x.size());
    for (uintmax_t left = size; left > 0;) {
        const auto piece = std::streamsize(std::min<uintmax_t>(left, x.size()));
        if (!first.read(x.data(), piece) || !second.read(y.data(), piece)) return false;
        if (std::memcmp(x.data(), y.data(), size_t(piece)) != 0) return false;
        left -= uintmax_t(piece);
    }
    return true;
}

// The previous file, copied whole where it cannot be linked (a file system without hard
// links, a map that is a symbolic link to another one): first under a temporary of the map,
// which the next open removes, and only then under the name of the backup's temporary, so
// that such a temporary is always a whole file.
std::error_code CopyWhole(const std::string& fileName, const fs::path& to) {
    const std::string part = TempFileName(fileName);
    if (part.empty()) return std::make_error_code(std::errc::file_exists);
    if (const std::error_code copied = CopyFileDurably(fileName, part)) return copied;
    std::error_code ec, removed;
    fs::rename(part, to, ec);
    if (ec) fs::remove(part, removed);
    return ec;
}

bool IsBackupItself(const std::string& fileName) {
    const std::string ext = fs::path(fileName).extension().string();
    return ext.size() == 4 && std::equal(ext.begin(), ext.end(), ".BAK",
                                         [](char a, char b) { return (a >= 'a' && a <= 'z' ? char(a - 32) : a) == b; });
}

} // namespace

fs::path MapBackupName(const std::string& fileName) {
    fs::path backup(fileName);
    backup.replace_extension(".BAK");
    return backup;
}

void SettleBackupTemporaries(const std::string& fileName) {
    std::error_code ec;
    if (IsBackupItself(fileName) || !fs::is_regular_file(fileName, ec)) return;
    const fs::path backup = MapBackupName(fileName);
    const std::string backupName = backup.filename().string();
    const fs::path folder = backup.has_parent_path() ? backup.parent_path() : fs::path(".");
    std::vector<fs::path> same, previous;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type, equal;
        if (!it->is_regular_file(type) || it->is_symlink(type) ||
            !IsTempFileOf(it->path().filename().string(), backupName))
            continue;
        const bool isMap = fs::equivalent(it->path(), fileName, equal) || SameBytes(it->path(), fileName);
        (isMap ? same : previous).push_back(it->path());
    }
    const auto written = [](const fs::path& file) {
        std::error_code time;
        return fs::last_write_time(file, time);
    };
    std::sort(previous.begin(), previous.end(),
              [&](const fs::path& a, const fs::path& b) { return written(a) > written(b); });
    if (!previous.empty()) {
        fs::rename(previous.front(), backup, ec);
        if (ec) return;
        SyncFolderOf(backup.string());
        same.insert(same.end(), previous.begin() + 1, previous.end());
    }
    for (const fs::path& gone : same)
        fs::remove(gone, ec);
}

tmapbackup::tmapbackup(const std::string& fileName, std::vector<std::string>& warnings)
    : fileName_(fileName), warnings_(warnings) {
    std::error_code ec;
    const fs::path backup = MapBackupName(fileName);
    if (!fs::exists(fileName, ec) || backup == fs::path(fileName)) return;
    SettleBackupTemporaries(fileName);
    kept_ = TempFileName(backup.string());
    if (kept_.empty()) {
        ec = std::make_error_code(std::errc::file_exists);
    } else {
        // A hard link to the file itself, not to a symbolic link that names it.
        fs::create_hard_link(LinkedFileName(fileName), kept_, ec);
        if (ec) ec = CopyWhole(fileName, kept_);
    }
    if (ec) {
        warnings_.push_back(W1251("Не е направено резервно копие ") + Shown(backup));
        kept_.clear();
    }
}

tmapbackup::~tmapbackup() {
    std::error_code ec;
    if (!kept_.empty()) fs::remove(kept_, ec);
}

void tmapbackup::Make() {
    if (kept_.empty()) return;
    const fs::path backup = MapBackupName(fileName_);
    std::error_code ec;
    fs::rename(kept_, backup, ec);
    if (ec)
        warnings_.push_back(W1251("Не е направено резервно копие ") + Shown(backup));
    else
        kept_.clear();
}

} // namespace qm
