/*
 * Copies the selected .dbf files of a folder to temporary names, then either renames the copies
 * back or deletes them. TakeSelected records the folder, the name list and each finished table and
 * copy pair; Restore walks the folder with the same selection and takes a table without a pair for
 * a new one. Restore therefore belongs once after a successful take, before Discard.
 */
#include "db/projects/tablesnapshot.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/systemerror.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

namespace {

// Shifts ASCII letters only ('A', 65, becomes 'a', 97); names that differ in the case of a
// Cyrillic letter do not match.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return text;
}

bool IsTable(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec) && Lower(entry.path().extension().string()) == ".dbf";
}

Status Failed(const std::string& what, const std::string& path, const std::error_code& ec) {
    return Status(1, W1251(what) + MessageName(path) + ": " + SystemErrorText(ec));
}

} // namespace

ttablesnapshot::~ttablesnapshot() {
    Discard();
}

bool ttablesnapshot::Selected(const std::string& name) const {
    const bool listed = std::find(listed_.begin(), listed_.end(), Lower(name)) != listed_.end();
    // With "a.dbf" listed, A.DBF is selected when onlyListed_ is true and passed over when it is
    // false.
    return listed == onlyListed_;
}

Status ttablesnapshot::Take(const std::string& folder, const std::vector<std::string>& except) {
    return TakeSelected(folder, except, false);
}

Status ttablesnapshot::TakeOnly(const std::string& folder, const std::vector<std::string>& only) {
    return TakeSelected(folder, only, true);
}

Status ttablesnapshot::TakeSelected(const std::string& folder, const std::vector<std::string>& names, bool only) {
    Discard();
    folder_ = folder;
    onlyListed_ = only;
    listed_.clear();
    for (const std::string& name : names)
        listed_.push_back(Lower(name));
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!IsTable(*it) || !Selected(it->path().filename().string())) continue;
        const std::string table = it->path().string();
        const std::string copy = TempFileName(table);
        std::error_code copied;
        if (copy.empty() || !fs::copy_file(table, copy, fs::copy_options::overwrite_existing, copied)) {
            std::error_code ignored;
            // This copy is not in kept_ yet, so Discard would miss what a broken-off copy_file
            // left behind.
            if (!copy.empty()) fs::remove(copy, ignored);
            Discard();
            // With an empty temporary name copy_file did not run and copied holds no error, so
            // file_exists serves as the reason.
            return Failed("Не може да се запази копие на таблицата ", table,
                          copied ? copied : std::make_error_code(std::errc::file_exists));
        }
        kept_.emplace_back(table, copy);
    }
    // A failed open or increment ends the loop just as the last entry does; ec tells them apart.
    if (ec) {
        Discard();
        return Failed("Не може да се прочете папката ", folder, ec);
    }
    return {};
}

Status ttablesnapshot::Restore() {
    Status result;
    // Tables made since the copies were taken go first: a project folder held none of them.
    std::error_code ec;
    // Gathered before any removal, because whether a directory_iterator notices changes during its
    // walk is unspecified.
    std::vector<std::string> made;
    for (fs::directory_iterator it(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!IsTable(*it) || !Selected(it->path().filename().string())) continue;
        const std::string table = it->path().string();
        const bool kept = std::any_of(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == table; });
        if (!kept) made.push_back(table);
    }
    for (const std::string& table : made) {
        std::error_code removed;
        // remove returns false without an error when the file is already gone, which counts as
        // success; result keeps the first failure.
        if (!fs::remove(table, removed) && removed && result.ok())
            result = Failed("Не може да се изтрие таблицата ", table, removed);
    }
    for (const auto& [table, copy] : kept_) {
        std::string why;
        if (!CommitTempFile(copy, table, &why)) {
            std::error_code ignored;
            fs::remove(copy, ignored);
            if (result.ok())
                result = Status(1, W1251("Таблицата ") + MessageName(table) + W1251(" не може да се възстанови: ") +
                                       MessageName(why));
        }
    }
    kept_.clear();
    return result;
}

void ttablesnapshot::Discard() {
    for (const auto& kept : kept_) {
        std::error_code ignored;
        fs::remove(kept.second, ignored);
    }
    kept_.clear();
}

} // namespace qm
