// A reading of a cadastral exchange file that cannot finish, over a land territory that holds
// data: a table that cannot be written, a stop, a disk that fills, a map that cannot be
// saved. Whatever ends it, every table of the territory and the map are left byte for byte
// as they were, with one message that says why.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/stopafter.h"
#include "tests/support/unprivileged.h"

#include <sys/stat.h>

#include <functional>
#include <map>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class CadFileUnfinished : public CadFileTest {
protected:
    // Reads the fixture once, so that territory 12345 holds data and v400.a is its map.
    void SetUp() override {
        CadFileTest::SetUp();
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        ASSERT_TRUE(Open(doc, Copy("v400.cad")).ok());
        CloseTables(doc);
        dialogs.asked.clear();
        before = Files();
        ASSERT_EQ(before.count("v400.a"), 1u);
        ASSERT_EQ(before.size(), 19u) << "the eighteen tables and the map";
    }
    // The territory's tables and the map, by file name, with their bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            std::string ext = entry.path().extension().string();
            for (char& c : ext)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if ((name.rfind("12345", 0) == 0 && ext == ".dbf") || name == "v400.a")
                files[name] = ReadWhole(entry.path());
        }
        return files;
    }
    // The files that are not as they were before: changed, gone or new.
    std::vector<std::string> Changed() const {
        const std::map<std::string, std::string> after = Files();
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : before)
            if (!after.count(name) || after.at(name) != bytes) changed.push_back(name);
        for (const auto& [name, bytes] : after)
            if (!before.count(name)) changed.push_back(name);
        return changed;
    }
    // Files of the folder whose names show a copy left behind.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path))
            if (entry.path().filename().string().find('~') != std::string::npos)
                left.push_back(entry.path().filename().string());
        return left;
    }
    // "Заместваване" › "Да" over the territory, with the progress given.
    Result<tcadfilereport> Replace(tfeedback* progress) {
        prompts.Answers = {1};
        dialogs.answers = {mrYes};
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        DialogsScope scope(dialogs);
        const Result<tcadfilereport> result = doc.OpenByExt(Copy("v400.cad"), progress, 1);
        CloseTables(doc);
        return result;
    }
    // The dialogs shown after the question of the replacement, but for the one about a
    // text of the fixture, which its layer shows whenever it is read.
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        for (const std::string& text : DialogTexts(dialogs))
            if (text != "Сигурни ли сте, че искате да изтриете старите данни?" &&
                text.rfind("Грешно зададен теkст", 0) != 0)
                told.push_back(text);
        return told;
    }

    std::map<std::string, std::string> before;
};

TEST_F(CadFileUnfinished, EveryFailureLeavesTheTerritoryAndTheMapAsTheyWere) {
    // How many progress steps a whole reading takes.
    tstopafter whole;
    {
        Result<tcadfilereport> read = Replace(&whole);
        ASSERT_TRUE(read.ok()) << Win1251ToUtf8(read.status().message());
    }
    ASSERT_GT(whole.Calls, 100);
    before = Files();
    struct tcase {
        const char* name;
        std::function<std::unique_ptr<tstopafter>()> progress;
        bool saveFails;   // the map's name is taken by a folder: its save fails after the reading
        const char* said; // the start of the one message
    };
    const auto stopAt = [](int32_t call) { return [call] { return std::make_unique<tstopafter>(call); }; };
    const int32_t n = whole.Calls;
    const char* const stopped = "Четене на v400.cad: прекъснато при ";
    const tcase cases[] = {
        {"stopped after the header emptied the tables", stopAt(12), false, stopped},
        {"stopped among the layers", stopAt(n / 4), false, stopped},
        {"stopped among the tables", stopAt(n * 3 / 4), false, stopped},
        {"stopped in the passes after the end of the file",
         [] {
             auto p = std::make_unique<tstopafter>();
             p->StopAtCaption = [](std::string_view caption) { return caption == W1251("Улици..."); };
             return p;
         },
         false, stopped},
        {"the map cannot be saved", stopAt(0), true, "Грешка при запис на файла "},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.asked.clear();
        std::unique_ptr<tstopafter> progress = c.progress();
        const bool saveFails = c.saveFails;
        if (saveFails) {
            fs::rename(dir.path / "v400.a", dir.path / "v400.a.kept");
            fs::create_directory(dir.path / "v400.a");
        }
        const Result<tcadfilereport> result = Replace(progress.get());
        if (saveFails) {
            fs::remove(dir.path / "v400.a");
            fs::rename(dir.path / "v400.a.kept", dir.path / "v400.a");
        }
        EXPECT_FALSE(result.ok());
        // One message, which tells that the tables are as they were.
        std::vector<std::string> told = Told();
        if (saveFails) told.push_back(Win1251ToUtf8(result.status().message()));
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[0].rfind(c.said, 0), 0u) << told[0];
        EXPECT_NE(told[0].find("Таблиците на землището са оставени, както бяха преди четенето."), std::string::npos)
            << told[0];
        EXPECT_EQ(Changed(), std::vector<std::string>{});
        EXPECT_TRUE(Leftovers().empty()) << ::testing::PrintToString(Leftovers());
    }
}

TEST_F(CadFileUnfinished, ADiskThatFillsMidwayLeavesNoHalfTables) {
    // A territory that the file fills beyond what the disk takes.
    std::string persons;
    for (int i = 0; i < 400; ++i)
        persons += "D \"70010" + std::to_string(10000 + i) + "\",1,\"Person " + std::to_string(i) +
                   "\",\"BG\",0,\"\",\"\",\"\",0,\"\",\"\",,\r\n";
    std::string text = ReadWhole(CadExchangeFixture("v400.cad"));
    const size_t at = text.find("END_TABLE\r\nTABLE PRAVA");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, persons);
    std::ofstream(dir.path / "big.cad", std::ios::binary) << text;
    prompts.Answers = {1};
    dialogs.answers = {mrYes};
    bool read = true;
    {
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        DialogsScope scope(dialogs);
        const tfilesizelimit disk(48 * 1024);
        read = doc.OpenByExt((dir.path / "big.cad").string(), nullptr, 1).ok();
        CloseTables(doc);
    }
    EXPECT_FALSE(read);
    const std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("12345so.DBF: не може да се запише"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Таблиците на землището са оставени, както бяха преди четенето."), std::string::npos);
    EXPECT_EQ(Changed(), std::vector<std::string>{});
    EXPECT_TRUE(Leftovers().empty()) << ::testing::PrintToString(Leftovers());
}

TEST_F(CadFileUnfinished, ANewTerritoryThatCannotBeReadLeavesNoTables) {
    // Another territory whose reading is stopped: none of its tables stays behind.
    const std::string text = ReadWhole(CadExchangeFixture("v400.cad"));
    std::string other = text;
    other.replace(other.find("EKATTE 12345"), 12, "EKATTE 23456");
    std::ofstream(dir.path / "other.cad", std::ios::binary) << other;
    tstopafter progress(40);
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    {
        DialogsScope scope(dialogs);
        EXPECT_FALSE(doc.OpenByExt((dir.path / "other.cad").string(), &progress, 1).ok());
    }
    CloseTables(doc);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind("23456", 0), 0u) << entry.path();
    EXPECT_FALSE(fs::exists(dir.path / "other.a"));
    EXPECT_EQ(Changed(), std::vector<std::string>{});
}

TEST_F(CadFileUnfinished, TablesThatCannotBeWrittenAreNamedBeforeAnyIsEmptied) {
    AsOrdinaryUser(dir.path, [&] {
        ASSERT_EQ(::chmod((dir.path / "12345nu.DBF").c_str(), 0444), 0);
        ASSERT_EQ(::chmod((dir.path / "12345so.DBF").c_str(), 0444), 0);
        EXPECT_FALSE(Replace(nullptr).ok());
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[0], "Базата данни е Readonly: таблиците 12345nu.DBF, 12345so.DBF не могат да се записват");
        EXPECT_EQ(Changed(), std::vector<std::string>{});
    });
}

} // namespace
} // namespace qm::test
