// The fixture of the forest map file's tests: a fresh engine and nomenclature, a fixed
// today, a folder of the test's own and the reading of a map's bytes as if from a file in
// it.
#pragma once

#include "core/engine.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm::test {

class ForestMapTest : public ::testing::Test {
protected:
    ForestMapTest() {
        ResetEngine();
        ResetNomenclature();
        Engine().Today = [] {
            using namespace std::chrono;
            return year_month_day{year{2008}, month{11}, day{24}};
        };
        folder_ =
            std::filesystem::temp_directory_path() / ("qm_forestmap_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~ForestMapTest() override {
        std::filesystem::remove_all(folder_);
        ResetEngine();
        ResetNomenclature();
    }

    Result<tmapfilereport> Read(tafile& doc, std::string_view bytes, bool merge = false, bool given = false,
                                double x = 0, double y = 0) {
        tmapreadoptions options;
        options.FileName = (folder_ / "LS0001.A").string();
        options.Merge = merge;
        options.ReferenceGiven = given;
        options.RefX = x;
        options.RefY = y;
        return ReadForestMap(doc, bytes, options);
    }

    std::filesystem::path folder_;
};

} // namespace qm::test
