// A folder of a fuzz target's own for the run, for readers that write files beside what they
// read (tables, settings): named after the target and the process, so that runs side by
// side keep apart, and removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace qm::test {

class tfuzzfolder {
public:
    explicit tfuzzfolder(std::string_view name)
        : path_(std::filesystem::temp_directory_path() /
                ("qm_" + std::string(name) + "_" + std::to_string(::getpid()))) {
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
    }
    ~tfuzzfolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    tfuzzfolder(const tfuzzfolder&) = delete;
    tfuzzfolder& operator=(const tfuzzfolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace qm::test
