#include "db/projects/projectswap.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/replacefile.h"
#include "core/systemerror.h"
#include "platform/dbase/dbffolderlock.h"
#include "platform/dbase/dbfgeneration.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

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
    bool allTables = true;
    std::vector<std::string> territories; // of a cadastre's reading
    std::string command;                  // of a command on the tables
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

// A territory's code as the record keeps it: digits only.
bool TerritoryCode(std::string_view code) {
    return !code.empty() && code.size() <= 5 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string RecordText(const tswaprecord& rec) {
    std::string text(RecordHeader);
    text += "\nstate " + std::string(StateWords[int(rec.state)]) + "\nsource " + rec.source + "\n";
    if (!rec.command.empty()) text += "command " + rec.command + "\n";
    if (!rec.allTables) text += "tables listed\n";
    for (const std::string& code : rec.territories)
        text += "cadastre " + code + "\n";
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
        } else if (key == "command") {
            if (value.empty()) return false;
            rec.command = value;
        } else if (key == "tables") {
            if (value != "listed") return false;
            rec.allTables = false;
        } else if (key == "cadastre") {
            if (!TerritoryCode(value)) return false;
            rec.territories.emplace_back(value);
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

bool DiskFull(const std::error_code& ec) {
    return ec == std::errc::no_space_on_device || (ec.category() == std::generic_category() && ec.value() == EDQUOT);
}

// The user's remedy for a full disk is room on it: the message says where. `what` is
// Windows-1251.
Status DiskFullStatus(const fs::path& folder, const std::string& what) {
    return Status(1, W1251("дискът с папката ") + Shown(folder) + W1251(" е пълен: ") + what +
                         W1251(". Освободете място на диска и опитайте отново."));
}

// A copy of a file, on the disk before the record says it is there.
Status CopyDurably(const fs::path& from, const fs::path& to) {
    const std::error_code ec = CopyFileDurably(from.string(), to.string());
    if (!ec) return {};
    if (DiskFull(ec))
        return DiskFullStatus(from.parent_path(),
                              W1251("не може да се запише копие на файла ") + Shown(from.filename()));
    return Failed("Не може да се запази копие на файла ", from, ec);
}

// The record written, or the reason it is not; a disk with no room left is named as full.
Status WriteRecordOrSay(const fs::path& folder, const tswaprecord& rec) {
    // The record must be on the disk before the files it names change.
    const Status written = WriteFileOnDisk((folder / ProjectSwapRecordName).string(), RecordText(rec));
    if (written.ok()) return written;
    std::error_code ec;
    if (fs::space(folder, ec).available < 4096 && !ec)
        return DiskFullStatus(folder, W1251("не може да се запише записът ") + Shown(ProjectSwapRecordName));
    return written;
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

// Whether a file a swap keeps could be so named: a table, its index, or a map ("LES.A") and
// what goes with it under the map's name (its backup, settings, reading protocol and the
// copy of the exchange file read into it), the map standing beside it. `present`: the
// folder's names in small letters.
bool KeptKind(const std::string& name, const std::set<std::string>& present) {
    const fs::path lower(Lower(name));
    const std::string ext = lower.extension().string();
    if (ext == ".dbf" || ext == ".mdx" || ext == ".a") return true;
    constexpr std::string_view WithMap[] = {".bak", ".ini", ".txt", ".cad", ".zem"};
    return std::find(std::begin(WithMap), std::end(WithMap), ext) != std::end(WithMap) &&
           present.count(fs::path(lower).replace_extension(".a").string()) > 0;
}

// Copies that no record names ("LES.A~tmpk3Xq9Z.old"): what a swap killed between its
// commit (the record's removal) and the removal of its copies left. The files they copied
// are final. Only a copy the program could have made goes: of a file of a kind a swap keeps,
// which stands beside it; any other file so named is the user's.
void RemoveOrphanCopies(const fs::path& folder) {
    // A copy's name is its file's, "~tmp", six letters or digits and ".old".
    constexpr size_t Tail = 10 + CopyExtension.size();
    std::vector<std::string> copies;
    std::set<std::string> exact, present;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = it->path().filename().string();
        exact.insert(name);
        present.insert(Lower(name));
        if (it->is_regular_file(type) && !it->is_symlink(type) && name.size() > Tail) copies.push_back(name);
    }
    if (ec) return;
    for (const std::string& name : copies) {
        const std::string file = name.substr(0, name.size() - Tail);
        if (IsTempFileOf(name, file, CopyExtension) && exact.count(file) && KeptKind(file, present))
            fs::remove(folder / name, ec);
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
    if (rec.allTables) return;
    // A listed table's own temporaries (a rebuild's end in ".dbf") are not among the tables
    // the undo removes; a table made since may be spelt otherwise than its name here.
    std::vector<std::string> stems;
    for (const std::string& name : rec.made)
        if (IsTableName(name)) stems.push_back(Lower(fs::path(name).stem().string()));
    for (const auto& kept : rec.kept)
        if (IsTableName(kept.first)) stems.push_back(Lower(fs::path(kept.first).stem().string()));
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = Lower(it->path().filename().string());
        if (!it->is_regular_file(type)) continue;
        for (const std::string& stem : stems)
            if (IsTempFileOf(name, stem, ".dbf") || IsTempFileOf(name, stem + ".dbf")) {
                stale.push_back(it->path());
                break;
            }
    }
    for (const fs::path& file : stale)
        fs::remove(file, ec);
}

// Undoes a begun swap: what was made since goes, every kept file gets its copy back. A
// copy already gone was put back by an earlier attempt that was cut short itself.
Status PutBack(const fs::path& folder, const tswaprecord& rec) {
    Status result;
    const auto keep = [&rec](const std::string& name) {
        return std::any_of(rec.kept.begin(), rec.kept.end(), [&](const auto& k) { return k.first == name; });
    };
    // Made since: a named file under any spelling (none had one when the swap began), and
    // with every table kept, any other table.
    std::set<std::string> named;
    for (const std::string& name : rec.made)
        if (!keep(name)) named.insert(Lower(name));
    std::vector<fs::path> made;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(type) || keep(name)) continue;
        if (named.count(Lower(name)) || (rec.allTables && IsTableName(name))) made.push_back(it->path());
    }
    // The rows a table loses here are this process's doing, not another program's.
    for (const fs::path& file : made) {
        std::error_code removed;
        if (!fs::remove(file, removed) && removed && result.ok())
            result = Failed("Не може да се изтрие файлът ", file, removed);
        if (IsTableName(file.filename().string())) DbfNoteReplaced(file);
    }
    for (const auto& [file, copy] : rec.kept) {
        std::error_code exists;
        if (!fs::exists(folder / copy, exists)) continue;
        std::string why;
        if (!CommitTempFile((folder / copy).string(), (folder / file).string(), &why) && result.ok())
            result = Status(1, W1251("Файлът ") + Shown(folder / file) + W1251(" не може да се възстанови: ") +
                                   MessageName(why));
        if (IsTableName(file)) DbfNoteReplaced(folder / file);
    }
    if (result.ok()) RemoveTemporaries(folder, rec);
    return result;
}

std::string ImportText(const tswaprecord& rec, const fs::path& folder) {
    return W1251("Вносът на ") + MessageName(rec.source) + W1251(" в проекта ") + Shown(folder);
}

// The start of the messages about a reading of a cadastre.
std::string ReadingText(const tswaprecord& rec, const fs::path& folder) {
    std::string codes;
    for (const std::string& code : rec.territories)
        codes += (codes.empty() ? "" : ", ") + code;
    return W1251("Четенето на кадастъра от ") + MessageName(rec.source) + W1251(" в папката ") + Shown(folder) +
           W1251(rec.territories.size() == 1 ? " (землище " : " (землища ") + codes + ")";
}

// The kept tables of a command, for its messages: "MTO.DBF, MTPO.DBF".
std::string KeptTables(const tswaprecord& rec) {
    std::string names;
    for (const auto& kept : rec.kept)
        if (IsTableName(kept.first)) names += (names.empty() ? "" : ", ") + MessageName(kept.first);
    return names;
}

// The one message of a command's record acted on.
std::string CommandRecoveredText(const tswaprecord& rec, const fs::path& folder, const Status& back) {
    const std::string start = W1251("Командата \"") + rec.command + W1251("\" в проекта ") + Shown(folder);
    if (!back.ok())
        return start + W1251(" не е завършила, а таблиците не можаха да бъдат върнати, както бяха преди нея: ") +
               back.message() + W1251(". Ще бъде опитано отново при следващото отваряне на проекта.");
    if (rec.state == tswapstate::Done)
        return start + W1251(" е била прекъсната, докато завършва. Тя е довършена: таблиците ") + KeptTables(rec) +
               W1251(" са с промените от нея.");
    return start + W1251(" не е завършила: програмата е била спряна, преди да запише всичко. Таблиците ") +
           KeptTables(rec) + W1251(" са върнати, както бяха преди командата.");
}

// The one message of a record acted on.
std::string RecoveredText(const tswaprecord& rec, const fs::path& folder, const Status& back) {
    if (!rec.command.empty()) return CommandRecoveredText(rec, folder, back);
    const bool cadastre = !rec.territories.empty();
    const std::string start = cadastre ? ReadingText(rec, folder) : ImportText(rec, folder);
    if (!back.ok())
        return start +
               W1251(cadastre ? " не е завършило, а таблиците на землището не можаха да бъдат върнати, както бяха: "
                              : " не е завършил, а проектът не можа да бъде върнат, както беше: ") +
               back.message() + W1251(". Ще бъде опитано отново при следващото отваряне на проекта.");
    if (rec.state == tswapstate::Done)
        return start + W1251(cadastre ? " е било прекъснато, докато се довършва. Четенето е довършено: землището е "
                                        "с данните от файла, а копията на старите му таблици са изтрити."
                                      : " е бил прекъснат, докато се довършва. Вносът е довършен: проектът е с "
                                        "данните от вноса, а копията на старите му файлове са изтрити.");
    return start + W1251(cadastre ? " не е завършило. Таблиците на землището и картата са върнати, както бяха преди "
                                    "четенето, а файловете, оставени от четенето, са изтрити."
                                  : " не е завършил. Проектът е върнат, както беше преди вноса, а файловете, "
                                    "оставени от вноса, са изтрити.");
}

} // namespace

tprojectswap::~tprojectswap() {
    if (Active()) (void)Undo();
}

Status tprojectswap::Begin(const std::string& folder, const tswapplan& plan) {
    assert(!Active() && "a swap is begun once");
    const fs::path dir(folder);
    // The record of an earlier swap that could not be acted on yet is not replaced.
    if (std::error_code exists; fs::exists(dir / ProjectSwapRecordName, exists))
        return Status(1, W1251(plan.Command.empty() ? "в папката е останал записът за незавършен внос "
                                                    : "в папката е останал записът за незавършена промяна ") +
                             Shown(dir / ProjectSwapRecordName) +
                             W1251(": файловете трябва първо да бъдат върнати, както бяха (при отваряне на проекта)."));
    assert(plan.Command.find('\n') == std::string::npos);
    tswaprecord rec;
    rec.source = plan.Source;
    rec.command = plan.Command;
    rec.allTables = plan.AllTables;
    for (const std::string& code : plan.Territories) {
        assert(TerritoryCode(code));
        if (std::find(rec.territories.begin(), rec.territories.end(), code) == rec.territories.end())
            rec.territories.push_back(code);
    }
    std::error_code ec;
    // The folder's files by their names in small letters: a named file is found whatever
    // the case of its letters, as the program opens it.
    std::map<std::string, std::string> present;
    std::vector<std::string> kept;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(type)) continue;
        present.emplace(Lower(name), name);
        if (plan.AllTables && IsTableName(name)) kept.push_back(name);
    }
    if (ec) return Failed("Не може да се прочете папката ", dir, ec);
    for (const std::string& name : plan.Files) {
        assert(PlainName(name));
        const auto found = present.find(Lower(name));
        if (found == present.end()) {
            if (std::find(rec.made.begin(), rec.made.end(), name) == rec.made.end()) rec.made.push_back(name);
        } else if (std::find(kept.begin(), kept.end(), found->second) == kept.end()) {
            kept.push_back(found->second);
        }
    }
    for (const std::string& name : kept) {
        const std::string copy = TempFileName((dir / name).string(), CopyExtension);
        if (copy.empty())
            return Failed("Не може да се запази копие на файла ", dir / name,
                          std::make_error_code(std::errc::file_exists));
        rec.kept.emplace_back(name, fs::path(copy).filename().string());
    }
    // The record comes first: a kill while the copies are made leaves it to remove them.
    if (Status written = WriteRecordOrSay(dir, rec); !written.ok()) {
        RemoveRecord(dir); // written but not on the disk
        return written;
    }
    for (const auto& [file, copy] : rec.kept) {
        if (Status copied = CopyDurably(dir / file, dir / copy); !copied.ok()) {
            DropCopies(dir, rec);
            RemoveRecord(dir);
            return copied;
        }
    }
    rec.state = tswapstate::Begun;
    if (Status written = WriteRecordOrSay(dir, rec); !written.ok()) {
        DropCopies(dir, rec);
        RemoveRecord(dir);
        return written;
    }
    folder_ = folder;
    plan_ = plan;
    plan_.Territories = rec.territories;
    kept_ = std::move(rec.kept);
    made_ = std::move(rec.made);
    LiveFolders().insert(FolderKey(folder_));
    return {};
}

Status tprojectswap::Undo() {
    if (!Active()) return {};
    const tswaprecord rec{
        tswapstate::Begun, plan_.Source, plan_.AllTables, plan_.Territories, plan_.Command, kept_, made_};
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
    const tswaprecord rec{
        tswapstate::Done, plan_.Source, plan_.AllTables, plan_.Territories, plan_.Command, kept_, made_};
    // The record's removal is the commit: it needs no room on the disk, where a record
    // rewritten to say so would need a block of its own and fail on a full disk. While the
    // record stands, the next open undoes the swap.
    const fs::path record = fs::path(folder_) / ProjectSwapRecordName;
    std::error_code ec;
    if (!fs::remove(record, ec) && ec) return Failed("Не може да се изтрие записът ", record, ec);
    if (const std::error_code synced = SyncFolderOf(record.string())) {
        // A removal that is not on the disk may come undone with the power, and the next open
        // would put back the files the user was told were kept: the swap is not finished, its
        // record written again for the undo that follows.
        tswaprecord begun = rec;
        begun.state = tswapstate::Begun;
        (void)WriteRecordOrSay(fs::path(folder_), begun);
        return Status(1, W1251("Папката ") + Shown(record.parent_path()) +
                             W1251(" не може да бъде записана на диска: ") + SystemErrorText(synced));
    }
    // Copies a kill leaves from here on are removed by the next open (RemoveOrphanCopies).
    DropCopies(folder_, rec);
    RemoveStaleTempFiles(record.string());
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
        // A swap killed while it wrote its first record changed nothing but that; one killed
        // once its record had gone was finished but for its copies.
        RemoveStaleTempFiles(record.string());
        RemoveOrphanCopies(dir);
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
    case tswapstate::Done:
        DropCopies(dir, rec);
        RemoveTemporaries(dir, rec);
        RemoveRecord(dir);
        break;
    case tswapstate::Begun:
        if (const Status back = PutBack(dir, rec); !back.ok()) return RecoveredText(rec, dir, back);
        RemoveRecord(dir);
        break;
    }
    return RecoveredText(rec, dir, {});
}

std::vector<std::string> StrayTableCopies(const std::string& folder) {
    std::vector<std::string> stray;
    if (LiveFolders().count(FolderKey(folder))) return stray;
    // A temporary's name is its file's, "~tmp" and six letters or digits.
    constexpr size_t Tail = 10;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(type) || it->is_symlink(type) || name.size() <= Tail) continue;
        const std::string table = name.substr(0, name.size() - Tail);
        if (IsTableName(table) && IsTempFileOf(name, table)) stray.push_back(name);
    }
    std::sort(stray.begin(), stray.end());
    return stray;
}

void RecoverProjectFolder(const std::string& folder, tfeedback* progress, std::vector<std::string>* told) {
    // Another program that holds the folder may be in the middle of its own import.
    const Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(folder.empty() ? "." : folder);
    if (!held.ok()) return;
    const std::string recovered = RecoverProjectSwap(folder);
    if (told) {
        if (!recovered.empty()) told->push_back(recovered);
        return;
    }
    const std::vector<std::string> stray = StrayTableCopies(folder);
    if (recovered.empty() && stray.empty()) return;
    // Not hidden behind the progress window.
    if (progress) progress->SetShown(false);
    if (!recovered.empty()) ShowMsgOk(recovered);
    if (!stray.empty()) {
        std::string names;
        for (const std::string& name : stray)
            names += (names.empty() ? "" : ", ") + MessageName(name);
        const std::string question =
            W1251("В папката ") + Shown(folder) +
            W1251(" има копия на таблици, оставени от програмата, когато е била спряна по време на работа: ") + names +
            W1251(". Програмата не ги използва; те може да пазят таблиците, каквито са били преди прекъсването. "
                  "Желаете ли да бъдат изтрити? (Ако не, ще бъдат показани отново при следващото отваряне.)");
        if (MessageBoxBg(question, mtConfirmation, mbYesNo, 0, mbNo) == mrYes)
            for (const std::string& name : stray) {
                std::error_code removed;
                fs::remove(fs::path(folder) / name, removed);
            }
    }
    if (progress) progress->SetShown(true);
}

} // namespace qm
