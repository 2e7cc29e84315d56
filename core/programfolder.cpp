/*
 * Works out the program folder from environment variables and fills it from the installed seed.
 * Lookups go through an EnvLookup, so the order of precedence does not depend on the real
 * environment. Seeding creates the folders first, then walks the seed and copies in what is
 * absent. A failure on a single file or subfolder becomes a line in the report and the walk goes
 * on, while a program folder that cannot be created ends the work at once.
 */
#include "core/programfolder.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/systemerror.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace qm {

EnvLookup SystemEnv() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        // Copied into a string because getenv's buffer may change with a later change of the
        // environment.
        return std::string(value);
    };
}

// A variable set to an empty string counts as unset: with QUILLMARSH_HOME="" and XDG_DATA_HOME=/x
// the program folder is /x/quillmarsh.
static std::optional<std::string> NonEmpty(const EnvLookup& env, const char* name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

fs::path ResolveProgramFolder(const EnvLookup& env) {
    if (auto home = NonEmpty(env, "QUILLMARSH_HOME")) return fs::path(*home);
    if (auto xdg = NonEmpty(env, "XDG_DATA_HOME")) return fs::path(*xdg) / "quillmarsh";
    if (auto home = NonEmpty(env, "HOME")) return fs::path(*home) / ".local" / "share" / "quillmarsh";
    return {};
}

fs::path DefaultDataFolder(const fs::path& programFolder) {
    return programFolder / "data";
}

fs::path FindSeedFolder(const fs::path& exeDir) {
    std::error_code ec;
    // Normalised as text only, without resolving links: /opt/app/bin gives
    // /opt/app/share/quillmarsh.
    fs::path seed = (exeDir / ".." / "share" / "quillmarsh").lexically_normal();
    if (fs::is_directory(seed, ec)) return seed;
    return {};
}

namespace {

// The system's reason after a sentence of our own, UTF-8 as the report's lines are.
std::string Reason(const std::error_code& ec) {
    return Win1251ToUtf8(SystemErrorText(ec));
}

} // namespace

SeedReport SeedProgramFolder(const fs::path& seed, const fs::path& programFolder) {
    SeedReport report;
    std::error_code ec;
    fs::create_directories(programFolder, ec);
    if (ec) {
        report.errors.push_back("Папката " + programFolder.string() + " не може да бъде създадена: " + Reason(ec));
        return report;
    }
    fs::create_directories(DefaultDataFolder(programFolder), ec);
    if (ec)
        report.errors.push_back("Папката " + DefaultDataFolder(programFolder).string() +
                                " не може да бъде създадена: " + Reason(ec));

    // An empty seed is what FindSeedFolder returns when nothing is installed, so it is no error.
    if (seed.empty() || !fs::is_directory(seed, ec)) return report;

    fs::recursive_directory_iterator it(seed, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        report.errors.push_back("Папката " + seed.string() + " не може да бъде прочетена: " + Reason(ec));
        return report;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            report.errors.push_back("Папката " + seed.string() + " не може да бъде прочетена: " + Reason(ec));
            break;
        }
        const fs::path relative = it->path().lexically_relative(seed);
        // The path below the seed is kept: a/b.txt in the seed lands at a/b.txt in the program
        // folder.
        const fs::path target = programFolder / relative;
        if (it->is_directory(ec)) {
            // The walk reaches a folder before its contents, so the target's parent is made before
            // files are copied into it.
            fs::create_directories(target, ec);
            if (ec) report.errors.push_back("Папката " + target.string() + " не може да бъде създадена: " + Reason(ec));
            continue;
        }
        if (fs::exists(target, ec)) continue;
        // Through a temporary file renamed into place: a copy cut short (a full disk) must
        // not stay behind, since the next start would keep it as the user's own file.
        RemoveStaleTempFiles(target.string());
        const fs::path partial = TempFileName(target.string());
        if (partial.empty()) ec = std::make_error_code(std::errc::file_exists);
        if (!ec) fs::copy_file(it->path(), partial, fs::copy_options::overwrite_existing, ec);
        // errno is read straight after the failed commit, before another call can overwrite it.
        if (!ec && !CommitTempFile(partial.string(), target.string()))
            ec = std::error_code(errno, std::generic_category());
        if (ec) {
            report.errors.push_back("Файлът " + relative.string() + " не може да бъде копиран: " + Reason(ec));
            std::error_code ignored;
            fs::remove(partial, ignored);
        } else {
            report.copied.push_back(relative);
        }
    }
    return report;
}

std::string FolderString(const fs::path& folder) {
    std::string s = folder.generic_string();
    // An empty path stays empty; adding the slash would turn "no folder" into the root folder.
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

} // namespace qm
