#include "core/projectcopy.h"

#include "core/codepage.h"
#include "core/filehelpers.h"

#include <filesystem>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

namespace {

bool CopyReplacing(const fs::path& source, const fs::path& target) {
    RemoveStaleTempFiles(target.string());
    const std::string temp = TempFileName(target.string());
    if (temp.empty()) return false;
    std::error_code ec;
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(temp, fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec && CommitTempFile(temp, target.string())) return true;
    fs::remove(temp, ec);
    return false;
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
    for (; it != fs::directory_iterator(); it.increment(walk)) {
        const fs::directory_entry& entry = *it;
        std::error_code ec;
        if (entry.is_directory(ec) || !IsProjectFileName(entry.path().filename().string())) continue;
        const std::string name = entry.path().filename().string();
        const fs::path target = fs::path(targetFolder) / name;
        if (!CopyReplacing(entry.path(), target)) notCopied.push_back(name);
        // The working copy must stay writable even where the copy failed and an old file remains.
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (walk) notCopied.push_back(sourceFolder);
    if (failed) *failed = notCopied;
    if (notCopied.empty()) return {};
    std::string message = W1251("Не бяха копирани файловете:");
    for (const std::string& name : notCopied)
        message += " " + MessageName(name); // file names are UTF-8
    return Status(1, std::move(message));
}

} // namespace qm
