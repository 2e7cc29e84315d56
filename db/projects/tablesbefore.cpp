#include "db/projects/tablesbefore.h"

#include "db/projects/projectswap.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfgeneration.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/systemerror.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <unistd.h>

namespace qm {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return text;
}

std::string FolderKey(const std::string& folder) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(folder.empty() ? "." : folder, ec);
    return (ec ? fs::path(folder) : canonical).lexically_normal().string();
}

// A command whose record is kept now: its folder and its tables (names in small letters).
struct tkeeping {
    const ttablesbefore* owner;
    std::string folder;
    std::set<std::string> tables;
};

std::vector<tkeeping>& Keeping() {
    static std::vector<tkeeping> commands;
    return commands;
}

// A message that goes on after another one.
std::string Sentence(const std::string& text) {
    return !text.empty() && text.back() == '.' ? text : text + ".";
}

bool IsTable(const std::string& name) {
    return Lower(fs::path(name).extension().string()) == ".dbf";
}

// The file's rows on the disk, not only in the system's cache: until then the record is
// what a power failure would leave to put the tables back.
Status Flush(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0) err = errno;
        ::close(fd);
    }
    if (err == 0) return {};
    return Status(1, W1251("Таблицата ") + MessageName(file.string()) + W1251(" не може да бъде записана на диска: ") +
                         SystemErrorText(err));
}

// What the commands put back while an exception unwound them said, for whoever catches it.
std::vector<std::string>& Unwound() {
    static std::vector<std::string> told;
    return told;
}

std::string NotFinishedText(const std::string& command, const Status& back) {
    const std::string start = W1251("Командата \"") + command + W1251("\" не е завършила");
    if (back.ok()) return start + W1251(": таблиците са оставени, както бяха преди нея.");
    return start + W1251(", а таблиците не можаха да бъдат върнати, както бяха преди нея: ") +
           Sentence(back.message()) + W1251(" Ще бъде опитано отново при следващото отваряне на проекта.");
}

} // namespace

ttablesbefore::ttablesbefore() = default;

ttablesbefore::~ttablesbefore() {
    if (inside_) {
        Leave();
        return;
    }
    if (!swap_) return;
    // A command that did not finish, whether it returned early or an exception unwinds it,
    // leaves nothing half written.
    const bool unwound = std::uncaught_exceptions() > unwinding_;
    const std::string command = command_;
    const Status back = PutBack();
    if (unwound) Unwound().push_back(NotFinishedText(command, back));
}

Status ttablesbefore::Begin(const std::string& folder, const std::string& command,
                            const std::vector<std::string>& tables) {
    assert(!swap_ && !inside_ && "tables are kept once");
    const std::string key = FolderKey(folder);
    std::set<std::string> names;
    for (const std::string& table : tables)
        names.insert(Lower(fs::path(table).filename().string()));
    for (auto it = Keeping().rbegin(); it != Keeping().rend(); ++it) {
        if (it->folder != key) continue;
        for (const std::string& table : tables)
            if (!it->tables.count(Lower(fs::path(table).filename().string())))
                return Status(1, W1251("Командата \"") + command + W1251("\" не може да започне: таблицата ") +
                                     MessageName(table) + W1251(" не е запазена. Таблиците не са променени."));
        inside_ = true;
        Keeping().push_back({this, key, std::move(names)});
        return {};
    }
    tswapplan plan;
    plan.AllTables = false;
    // The record keeps the name on one line.
    plan.Command = command;
    for (char& c : plan.Command)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const fs::path dir(folder.empty() ? "." : folder);
    for (const std::string& table : tables) {
        plan.Files.push_back(table);
        // The production index goes back with its table: the first write took it away.
        if (IsTable(table))
            if (const std::optional<std::string> index =
                    FindFileNoCase((dir / fs::path(table).replace_extension(".mdx")).string()))
                plan.Files.push_back(fs::path(*index).filename().string());
    }
    auto swap = std::make_unique<tprojectswap>();
    if (Status begun = swap->Begin(dir.string(), plan); !begun.ok())
        return Status(begun.code(), W1251("Командата \"") + command + W1251("\" не може да започне: ") +
                                        Sentence(begun.message()) + W1251(" Таблиците не са променени."));
    swap_ = std::move(swap);
    folder_ = dir.string();
    command_ = plan.Command;
    unwinding_ = std::uncaught_exceptions();
    // What an earlier command said to a catch that did not tell it is not this one's.
    Unwound().clear();
    Keeping().push_back({this, key, std::move(names)});
    return {};
}

Status ttablesbefore::Keep() {
    if (inside_) {
        Leave();
        return {};
    }
    if (!swap_) return {};
    for (const auto& kept : swap_->Kept())
        if (IsTable(kept.first))
            if (Status flushed = Flush(fs::path(folder_) / kept.first); !flushed.ok()) return flushed;
    if (Status committed = swap_->Commit(); !committed.ok()) return committed;
    Leave();
    return {};
}

Status ttablesbefore::PutBack() {
    if (inside_) {
        Leave();
        return {};
    }
    if (!swap_) return {};
    // The program's own copies of the tables read them again once they are back.
    std::vector<std::pair<fs::path, std::shared_ptr<DbfFile>>> held;
    for (const auto& kept : swap_->Kept()) {
        const fs::path path = fs::path(folder_) / kept.first;
        if (IsTable(kept.first)) held.emplace_back(path, DbfFile::Find(path));
    }
    const Status back = swap_->Undo();
    for (auto& [path, file] : held) {
        DbfNoteReplaced(path);
        if (file) (void)file->RefreshIfChanged();
    }
    Leave();
    return back;
}

Status ttablesbefore::Abandon(const Status& failure) {
    if (!swap_) {
        // Inside another command, that one decides what stays.
        if (inside_) Leave();
        return failure;
    }
    const Status back = PutBack();
    return Status(failure.code() ? failure.code() : 1,
                  failure.message() + "\n" +
                      (back.ok() ? W1251("Таблиците са оставени, както бяха преди командата.") : back.message()));
}

void ttablesbefore::Leave() {
    auto& keeping = Keeping();
    const auto mine =
        std::find_if(keeping.rbegin(), keeping.rend(), [this](const tkeeping& k) { return k.owner == this; });
    if (mine != keeping.rend()) keeping.erase(std::next(mine).base());
    swap_.reset();
    inside_ = false;
}

Status WriteKeepingTables(const std::string& folder, const std::string& command, const std::vector<std::string>& tables,
                          const std::function<Status()>& write) {
    ttablesbefore before;
    if (Status begun = before.Begin(folder, command, tables); !begun.ok()) return begun;
    Status written = write();
    if (written.ok()) written = before.Keep();
    if (written.ok()) return written;
    return before.Abandon(written);
}

std::string WithTablesUnwound(const std::string& message) {
    std::string text = message;
    for (const std::string& told : Unwound())
        text += "\n" + told;
    Unwound().clear();
    return text;
}

} // namespace qm
