// ZEM files that are empty, cut off, damaged or no ZEM file at all: the import names the file
// and says what is wrong with it, not only that the enterprise code is missing, and creates
// nothing; the good file they are made of comes in. The lines and line numbers the messages
// name are found in the file's own text.
#include "mapio/zem/zemimport.h"
#include "tests/mapio/zem/zemfixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/folderfiles.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

namespace qm {
namespace {

namespace fs = std::filesystem;

class ZemDamaged : public test::ZemTest {
protected:
    tscriptedzemprompts prompts;
};

// The 1-based number of the line at which text begins in bytes.
int LineAt(const std::string& bytes, const std::string& text) {
    const size_t at = bytes.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The number of lines of a text, the last one whether ended or not.
int LinesOf(const std::string& bytes) {
    const int ends = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    return bytes.empty() || bytes.back() == '\n' ? ends : ends + 1;
}

TEST_F(ZemDamaged, AFileThatGivesNoCodeIsNamedWithWhatIsWrong) {
    const std::string good = test::ReadBytes(test::FixturePath("zem/sample211.zem"));
    const size_t layer = good.find("LAYER LESO");
    const size_t table = good.find("TABLE PODOTDELI ");
    const size_t firstRow = good.find("\nD ", table);
    ASSERT_NE(layer, std::string::npos);
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(firstRow, std::string::npos);
    std::string garbage(4096, '\0');
    std::mt19937 random(7);
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xFF);
    const std::string cutInContour = good.substr(0, good.find("\nC ", layer) + 6);
    const std::string cutBeforeRows = good.substr(0, firstRow + 1);
    std::string nulled = good;
    nulled.replace(table, 20, std::string(20, '\0'));

    const fs::path file = dir.path / "in" / "LES.zem";
    const std::string name = file.string();
    struct tcase {
        const char* what;
        std::string bytes;
        std::string said;
    };
    const tcase cases[] = {
        {"empty", "", "Файлът " + name + " е празен."},
        {"only blank lines", "\r\n   \r\n\t\r\n", "Файлът " + name + " е празен."},
        {"binary garbage", garbage,
         "Файлът " + name + " е повреден или не е ZEM файл: в него няма нито един блок HEADER, LAYER или TABLE."},
        {"cut in the middle of a contour record", cutInContour,
         "Липсва код на ДГС: Файлът " + name + " е прекъснат на ред " + std::to_string(LinesOf(cutInContour)) +
             ": блокът LAYER LESO от ред " + std::to_string(LineAt(good, "LAYER LESO")) + " няма край."},
        {"cut before the first row of PODOTDELI", cutBeforeRows,
         "Липсва код на ДГС: Файлът " + name + " е прекъснат на ред " + std::to_string(LinesOf(cutBeforeRows)) +
             ": блокът TABLE PODOTDELI от ред " + std::to_string(LineAt(good, "TABLE PODOTDELI ")) + " няма край."},
        {"cut between two blocks", good.substr(0, table),
         "Липсва код на ДГС: Файлът " + name + " няма таблица PODOTDELI (непълен или повреден файл)."},
        {"the table's first line overwritten with zero bytes", nulled,
         "Липсва код на ДГС: Файлът " + name + " е повреден: на ред " +
             std::to_string(LineAt(good, "TABLE PODOTDELI ")) + " има байтове, които не са текст."},
    };
    const std::map<std::string, std::string> before = test::FilesUnder(Engine().DataFolder);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(file.parent_path());
        test::WriteBytes(file, c.bytes);
        dialogs.asked.clear();
        tafile doc(nullptr);
        EXPECT_FALSE(ImportZem(doc, name, nullptr, prompts));
        EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{c.said});
        EXPECT_EQ(test::FilesUnder(Engine().DataFolder), before) << "nothing is made";
    }

    // The good file they were made of comes in.
    test::WriteBytes(file, good);
    dialogs.asked.clear();
    tafile doc(nullptr);
    EXPECT_TRUE(ImportZem(doc, name, nullptr, prompts));
    for (const std::string& m : test::DialogTexts(dialogs))
        EXPECT_EQ(m.find("Липсва код"), std::string::npos) << m;
    EXPECT_GT(doc.PodCount(), 0);
}

// A file that ends between two blocks cannot be told from one of fewer tables: only a forest
// map of version 2.10 or 2.11 without a table that version carries asks before it is read;
// tables without a map, or a file of no version, are read as they are.
TEST_F(ZemDamaged, OnlyAForestMapWithoutTheTablesOfItsVersionAsksFirst) {
    const std::string good = test::ReadBytes(test::FixturePath("zem/sample211.zem"));
    const std::string cut = good.substr(0, good.find("TABLE COMPOSITE"));
    const size_t layer = cut.find("LAYER LESO"), tables = cut.find("TABLE PODOTDELI ");
    const size_t version = cut.find("VERSION");
    std::string tablesOnly = cut;
    tablesOnly.erase(layer, tables - layer);
    std::string noVersion = cut;
    noVersion.erase(version, cut.find('\n', version) + 1 - version);
    const fs::path file = dir.path / "in" / "LES.zem";
    const struct {
        const char* what;
        std::string bytes;
        bool asked;
    } cases[] = {
        {"a forest map of 2.11 without COMPOSITE", cut, true},
        {"its tables without the map", tablesOnly, false},
        {"its header without VERSION", noVersion, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Engine().DataFolder);
        fs::create_directories(file.parent_path());
        test::WriteBytes(file, c.bytes);
        prompts.Asked.clear();
        prompts.Answers = {0}; // "Отказ"
        dialogs.asked.clear();
        tafile doc(nullptr);
        EXPECT_EQ(ImportZem(doc, file.string(), nullptr, prompts), !c.asked);
        EXPECT_EQ(prompts.Asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(fs::exists(fs::path(Engine().DataFolder) / "BL_2024" / "LES.A"), !c.asked);
        FreeProjectTables();
    }
}

} // namespace
} // namespace qm
