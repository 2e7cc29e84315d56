// Where the program keeps its settings, nomenclature, fonts and tables (the program
// folder), where projects live by default (the data folder), and how a new program
// folder is seeded from the files the build installs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// Reads one environment variable; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
EnvLookup SystemEnv();

// $QUILLMARSH_HOME when set and not empty, otherwise $XDG_DATA_HOME/quillmarsh,
// otherwise $HOME/.local/share/quillmarsh. Returns an empty path when none of the three
// variables is set (no home at all).
std::filesystem::path ResolveProgramFolder(const EnvLookup& env);

// The data folder defaults to the program folder's "data" subfolder.
std::filesystem::path DefaultDataFolder(const std::filesystem::path& programFolder);

// The installed seed of the program folder: <exeDir>/../share/quillmarsh. Empty when
// that folder does not exist.
std::filesystem::path FindSeedFolder(const std::filesystem::path& exeDir);

struct SeedReport {
    std::vector<std::filesystem::path> copied; // relative to the program folder
    std::vector<std::string> errors;           // one readable line per failure
    bool ok() const { return errors.empty(); }
};

// Creates the program folder (and its data folder) when missing and copies every file of
// the seed that the program folder lacks. Files already there are the user's and are
// never overwritten. A file whose copy fails is reported and left out whole (copied next
// time). A missing seed only creates the folders.
SeedReport SeedProgramFolder(const std::filesystem::path& seed, const std::filesystem::path& programFolder);

// A folder path as the engine keeps it: generic form with a trailing '/'.
std::string FolderString(const std::filesystem::path& folder);

} // namespace qm
