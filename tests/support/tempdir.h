// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace qm::test {

struct TempDir {
    std::filesystem::path path;

    // A test's folders are named after it; a second one at once needs a suffix of its own.
    explicit TempDir(std::string_view suffix = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "qm-test-";
        name.append(std::to_string(::getpid())).append("-").append(info->test_suite_name());
        name.append("-").append(info->name());
        if (!suffix.empty()) name.append("-").append(suffix);
        // A parameterised test's names hold '/' ("Edits/PatternEditsCase"): one folder, not
        // a folder in a folder that would stay behind.
        std::replace(name.begin(), name.end(), '/', '-');
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder as the engine names folders: with a trailing '/'.
    std::string Folder() const { return path.string() + "/"; }
};

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace qm::test
