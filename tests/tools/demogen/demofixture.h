// The demo project for the tests: written once per test program into a folder of its own,
// then copied into each test's folder, which serves as program and data folder, so that a
// test that writes (the map checks write areas and an error table) leaves the others alone.
#pragma once

#include "core/engine.h"
#include "db/tables/dbfcache.h"
#include "map/nomenclature/nomenclature.h"
#include "platform/dbase/dbreport.h"
#include "tests/support/tempdir.h"
#include "tools/demogen/demoproject.h"

#include "core/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qm::test {

class DemoFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!made_.empty()) return;
        made_ = std::filesystem::temp_directory_path() / ("qm-demo-" + std::to_string(::getpid()));
        std::filesystem::remove_all(made_);
        ResetEngine();
        ResetNomenclature();
        const Result<demo::tdemosummary> result = demo::MakeDemoProject(made_);
        ASSERT_TRUE(result.ok()) << Win1251ToUtf8(result.status().message());
        summary_ = result.value();
        std::atexit([] { std::filesystem::remove_all(made_); });
    }

    void SetUp() override {
        ASSERT_FALSE(made_.empty());
        ResetEngine();
        ResetNomenclature();
        std::filesystem::copy(made_, dir.path, std::filesystem::copy_options::recursive);
        Engine().ProgramFolder = dir.Folder();
        Engine().DataFolder = dir.Folder() + "data/";
        MakeDbfCache();
        SetDbReportHook([this](const std::string& prefix, const std::string& text) {
            reports.push_back(Win1251ToUtf8(prefix + text));
        });
    }
    void TearDown() override {
        FreeDbfCache();
        SetDbReportHook(nullptr);
        ResetNomenclature();
        ResetEngine();
    }

    std::filesystem::path DemoFolder() const { return dir.path / "data" / "demo"; }
    std::string MapFile() const { return (DemoFolder() / "MT2025.A").string(); }
    static const demo::tdemosummary& Summary() { return summary_; }

    TempDir dir;
    std::vector<std::string> reports; // UTF-8

private:
    static inline std::filesystem::path made_;
    static inline demo::tdemosummary summary_;
};

} // namespace qm::test
