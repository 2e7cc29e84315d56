#include "db/projects/projectswap.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/replacefile.h"
#include "core/systemerror.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace qm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view RecordHeader = "QUILLMARSH SWAP 1";
// The end of a kept copy's name: a save of the file removes the temporaries it finds under
// the file's own name, and must not take the copy for one of them.
constexpr std::string_view CopyExtension = ".old";
// A record is a few lines a file; anything larger is not one of ours.
constexpr uintmax_t MaxRecordBytes = 1 << 20;

enum class tswapstate { Prepared, Begun, Done };

constexpr std::string_view StateWords[] = {"prepared", "begun", "done"};

struct tswaprecord {
    tswapstate state = tswapstate::Prepared;
    std::string source;
    std::vector<std::pair<std::string, std::string>> kept;
    std::vector<std::string> made;
};

// Folders whose swap this program is running: the open of a map there must not undo it.
std::set<std::string>& LiveFolders() {
    static std::set<std::string> folders;
    return folders;
}

std::string FolderKey(const std::string& folder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    return (ec ? fs::path(folder) : canonical).lexically_normal().string();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return text;
}

bool IsTableName(const std::string& name) {
    return Lower(fs::path(name).extension().string()) == ".dbf";
}

// A name of a file directly in the folder: a record never names anything outside it.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\t\n\r\0", 5)) == std::string_view::npos;
}

std::string RecordText(const tswaprecord& rec) {
    std::string text(RecordHeader);
    text += "\nstate " + std::string(StateWords[int(rec.state)]) + "\nsource " + rec.source + "\n";
    for (const auto& [file, copy] : rec.kept)
        text += "keep " + file + "\t" + copy + "\n";
    for (const std::string& file : rec.made)
        text += "made " + file + "\n";
    return text + "end\n";
}

bool ParseRecord(std::string_view bytes, tswaprecord& rec) {
    bool header = false, state = false, ended = false;
    while (!bytes.empty() && !ended) {
        const size_t eol = bytes.find('\n');
        if (eol == std::string_view::npos) return false; // cut short
        const std::string_view line = bytes.substr(0, eol);
        bytes.remove_prefix(eol + 1);
        if (!header) {
            if (line != RecordHeader) return false;
            header = true;
            continue;
        }
        const size_t blank = line.find(' ');
        const std::string_view key = line.substr(0, blank);
        const std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        if (key == "end") {
            ended = true;
        } else if (key == "state") {
            const auto* word = std::find(std::begin(StateWords), std::end(StateWords), value);
            if (word == std::end(StateWords)) return false;
            rec.state = tswapstate(word - std::begin(StateWords));
            state = true;
        } else if (key == "source") {
            rec.source = value;
        } else if (key == "keep") {
            const size_t tab = value.find('\t');
            if (tab == std::string_view::npos) return false;
            const std::string file(value.substr(0, tab)), copy(value.substr(tab + 1));
            // A copy is always a temporary of its file: nothing else is ever renamed over it.
            if (!PlainName(file) || !PlainName(copy) || !IsTempFileOf(copy, file, CopyExtension)) return false;
            rec.kept.emplace_back(file, copy);
        } else if (key == "made") {
            if (!PlainName(value)) return false;
            rec.made.emplace_back(value);
        } else {
            return false;
        }
    }
    return header && state && ended;
}

std::string Shown(const fs::path& path) {
    return MessageName(path.string());
}

Status Failed(const std::string& what, const fs::path& path, const std::error_code& ec) {
    return Status(1, W1251(what) + Shown(path) + ": " + SystemErrorText(ec));
}

// A copy of a file, on the disk before the record says it is there.
Status CopyDurably(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) {
        fs::remove(to, ec);
        return Failed("Не може да се запази копие на файла ", from,
                      ec ? ec : std::make_error_code(std::errc::io_error));
    }
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) {
        fs::remove(to, ec);
        return Failed("Не може да се запази копие на файла ", from, std::error_code(error, std::generic_category()));
    }
    return {};
}

Status WriteRecord(const fs::path& folder, const tswaprecord& rec) {
    return WriteFileReplacing((folder / ProjectSwapRecordName).string(), RecordText(rec));
}

void RemoveRecord(const fs::path& folder) {
    const fs::path record = folder / ProjectSwapRecordName;
    std::error_code ec;
    fs::remove(record, ec);
    RemoveStaleTempFiles(record.string());
    SyncFolderOf(record.string());
}

void DropCopies(const fs::path& folder, const tswaprecord& rec) {
    for (const auto& kept : rec.kept) {
        std::error_code ec;
        fs::remove(folder / kept.second, ec);
    }
}

// What a save of these files cut short left behind: their temporaries, and copies of
// theirs an earlier swap left behind. (A table's own temporaries end in ".dbf": undoing
// removes them with the other tables made since.)
void RemoveTemporaries(const fs::path& folder, const tswaprecord& rec) {
    for (const std::string& name : rec.made)
        RemoveStaleTempFiles((folder / name).string());
    for (const auto& kept : rec.kept) {
        RemoveStaleTempFiles((folder / kept.first).string());
        RemoveStaleTempFiles((folder / kept.first).string(), CopyExtension);
    }
}

// Undoes a begun swap: what was made since goes, every kept file gets its copy back. A
// copy already gone was put back by an earlier attempt that was cut short itself.
Status PutBack(const fs::path& folder, const tswaprecord& rec) {
    Status result;
    const auto keep = [&rec](const std::string& name) {
        return std::any_of(rec.kept.begin(), rec.kept.end(), [&](const auto& k) { return k.first == name; });
    };
    std::vector<fs::path> made;
    for (const std::string& name : rec.made)
        if (!keep(name)) made.push_back(folder / name);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(type) && IsTableName(name) && !keep(name)) made.push_back(it->path());
    }
    for (const fs::path& file : made) {
        std::error_code removed;
        if (!fs::remove(file, removed) && removed && result.ok())
            result = Failed("Не може да се изтрие файлът ", file, removed);
    }
    for (const auto& [file, copy] : rec.kept) {
        std::error_code exists;
        if (!fs::exists(folder / copy, exists)) continue;
        std::string why;
        if (!CommitTempFile((folder / copy).string(), (folder / file).string(), &why) && result.ok())
            result = Status(1, W1251("Файлът ") + Shown(folder / file) + W1251(" не може да се възстанови: ") +
                                   MessageName(why));
    }
    if (result.ok()) RemoveTemporaries(folder, rec);
    return result;
}

std::string ImportText(const tswaprecord& rec, const fs::path& folder) {
    return W1251("Вносът на ") + MessageName(rec.source) + W1251(" в проекта ") + Shown(folder);
}

} // namespace

tprojectswap::~tprojectswap() {
    if (Active()) (void)Undo();
}

Status tprojectswap::Begin(const std::string& folder, const std::string& source,
                           const std::vector<std::string>& files) {
    assert(!Active() && "a swap is begun once");
    const fs::path dir(folder);
    tswaprecord rec;
    rec.source = source;
    std::error_code ec;
    std::vector<std::string> kept;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(type) && IsTableName(name)) kept.push_back(name);
    }
    if (ec) return Failed("Не може да се прочете папката ", dir, ec);
    for (const std::string& name : files) {
        assert(PlainName(name));
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        std::error_code exists;
        if (fs::is_regular_file(dir / name, exists))
            kept.push_back(name);
        else
            rec.made.push_back(name);
    }
    for (const std::string& name : kept) {
        const std::string copy = TempFileName((dir / name).string(), CopyExtension);
        if (copy.empty())
            return Failed("Не може да се запази копие на файла ", dir / name,
                          std::make_error_code(std::errc::file_exists));
        rec.kept.emplace_back(name, fs::path(copy).filename().string());
    }
    // The record comes first: a kill while the copies are made leaves it to remove them.
    if (Status written = WriteRecord(dir, rec); !written.ok()) return written;
    for (const auto& [file, copy] : rec.kept) {
        if (Status copied = CopyDurably(dir / file, dir / copy); !copied.ok()) {
            DropCopies(dir, rec);
            RemoveRecord(dir);
            return copied;
        }
    }
    rec.state = tswapstate::Begun;
    if (Status written = WriteRecord(dir, rec); !written.ok()) {
        DropCopies(dir, rec);
        RemoveRecord(dir);
        return written;
    }
    folder_ = folder;
    source_ = source;
    kept_ = std::move(rec.kept);
    made_ = std::move(rec.made);
    LiveFolders().insert(FolderKey(folder_));
    return {};
}

Status tprojectswap::Undo() {
    if (!Active()) return {};
    tswaprecord rec{tswapstate::Begun, source_, kept_, made_};
    const Status result = PutBack(folder_, rec);
    if (result.ok()) RemoveRecord(folder_);
    LiveFolders().erase(FolderKey(folder_));
    folder_.clear();
    kept_.clear();
    made_.clear();
    return result;
}

Status tprojectswap::Commit() {
    if (!Active()) return {};
    tswaprecord rec{tswapstate::Done, source_, kept_, made_};
    // Until the record says so, the next open would undo the import.
    if (Status written = WriteRecord(folder_, rec); !written.ok()) return written;
    DropCopies(folder_, rec);
    RemoveRecord(folder_);
    LiveFolders().erase(FolderKey(folder_));
    folder_.clear();
    kept_.clear();
    made_.clear();
    return {};
}

std::string RecoverProjectSwap(const std::string& folder) {
    const fs::path dir(folder);
    const fs::path record = dir / ProjectSwapRecordName;
    std::error_code ec;
    if (LiveFolders().count(FolderKey(folder))) return {};
    if (!fs::is_regular_file(record, ec)) {
        // A swap killed while it wrote its first record changed nothing but that.
        RemoveStaleTempFiles(record.string());
        return {};
    }
    std::string bytes;
    const uintmax_t size = fs::file_size(record, ec);
    if (!ec && size <= MaxRecordBytes) {
        bytes.assign(size_t(size), '\0');
        std::ifstream in(record, std::ios::binary);
        if (!in.read(bytes.data(), std::streamsize(size))) bytes.clear();
    }
    tswaprecord rec;
    if (bytes.empty() || !ParseRecord(bytes, rec))
        return W1251("Записът за незавършен внос ") + Shown(record) +
               W1251(" е повреден: файловете на проекта не са променени. Проверете ги и изтрийте записа.");
    switch (rec.state) {
    case tswapstate::Prepared:
        DropCopies(dir, rec);
        RemoveTemporaries(dir, rec);
        RemoveRecord(dir);
        break;
    case tswapstate::Begun:
        if (const Status back = PutBack(dir, rec); !back.ok())
            return ImportText(rec, dir) + W1251(" не е завършил, а проектът не можа да бъде върнат, както беше: ") +
                   back.message() + W1251(". Ще бъде опитано отново при следващото отваряне на проекта.");
        RemoveRecord(dir);
        break;
    case tswapstate::Done:
        DropCopies(dir, rec);
        RemoveTemporaries(dir, rec);
        RemoveRecord(dir);
        return ImportText(rec, dir) + W1251(" е бил прекъснат, докато се довършва. Вносът е довършен: проектът е с "
                                            "данните от вноса, а копията на старите му файлове са изтрити.");
    }
    return ImportText(rec, dir) + W1251(" не е завършил. Проектът е върнат, както беше преди вноса, а файловете, "
                                        "оставени от вноса, са изтрити.");
}

} // namespace qm
