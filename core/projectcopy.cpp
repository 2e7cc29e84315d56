#include "core/projectcopy.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/replacefile.h"
#include "core/systemerror.h"

#include <filesystem>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

namespace {

// A copy of the source beside the target, not yet in its place; empty when it could not be
// made (the target is no file that a rename could replace, or the copy failed), with the
// system's reason in *reason where there is one.
std::string CopyBeside(const fs::path& source, const fs::path& target, std::error_code& reason) {
    std::error_code ec;
    const fs::file_status existing = fs::symlink_status(target, ec);
    if (!ec && fs::exists(existing) && !fs::is_regular_file(existing) && !fs::is_symlink(existing)) {
        reason = std::make_error_code(std::errc::is_a_directory);
        return {};
    }
    RemoveStaleTempFiles(target.string());
    const std::string temp = TempFileName(target.string());
    if (temp.empty()) return {};
    // The library's copy words a full disk as an input/output error.
    ec = CopyFileDurably(source.string(), temp);
    if (!ec) fs::permissions(temp, fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec) return temp;
    reason = ec;
    fs::remove(temp, ec);
    return {};
}

} // namespace

bool IsProjectFileName(const std::string& fileName) {
    const std::string ext = AnsiUpperCase(fs::path(fileName).extension().string());
    return ext == ".DBF" || ext == ".MDX" || ext == ".INI" || ext == ".A";
}

Status CopyProjectFiles(const std::string& sourceFolder, const std::string& targetFolder,
                        std::vector<std::string>* failed) {
    std::vector<std::string> notCopied;
    std::error_code walk;
    fs::directory_iterator it(sourceFolder, walk);
    if (walk) {
        if (failed) failed->clear();
        return Status(1, W1251("Папката ") + MessageName(sourceFolder) + W1251(" не може да бъде прочетена."));
    }
    // Every file is copied beside its target before the first one is put in place: a copy
    // that fails leaves the target folder's files as they were, none of them mixed with the
    // source's.
    std::vector<std::pair<std::string, fs::path>> staged; // temporary, target
    std::string reason; // the system's word on the first failure (a full disk, no rights)
    for (; it != fs::directory_iterator(); it.increment(walk)) {
        const fs::directory_entry& entry = *it;
        std::error_code ec;
        if (entry.is_directory(ec) || !IsProjectFileName(entry.path().filename().string())) continue;
        const std::string name = entry.path().filename().string();
        const fs::path target = fs::path(targetFolder) / name;
        std::error_code why;
        const std::string temp = CopyBeside(entry.path(), target, why);
        if (!temp.empty()) {
            staged.emplace_back(temp, target);
            continue;
        }
        if (reason.empty() && why) reason = SystemErrorText(why);
        notCopied.push_back(name);
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (walk) notCopied.push_back(sourceFolder);
    for (const auto& [temp, target] : staged) {
        std::error_code ec;
        std::string error;
        if (!notCopied.empty() || !CommitTempFile(temp, target.string(), &error)) {
            if (notCopied.empty()) {
                notCopied.push_back(target.filename().string());
                if (reason.empty()) reason = Utf8ToWin1251(error);
            }
            fs::remove(temp, ec);
        }
        // The working copy must stay writable even where the copy failed and an old file remains.
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (failed) *failed = notCopied;
    if (notCopied.empty()) return {};
    std::string message = W1251("Не бяха копирани файловете:");
    for (const std::string& name : notCopied)
        message += " " + MessageName(name); // file names are UTF-8
    if (!reason.empty()) message += ": " + reason;
    return Status(1, std::move(message));
}

} // namespace qm
