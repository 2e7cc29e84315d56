// The inventory import ("Лесоустройство"), the territory import ("Землища") and the area
// import ("Площи") keep the tables they write on the disk until their last row, on a copy of
// the demo project. Killed (SIGKILL) at
// any write or flush of their run, chosen by count (tests/support/writekill.h), the next open
// of the project's map finds every table as it was before the import or, past its last
// write, as the whole import leaves it, byte for byte, names the import once and leaves no
// copy or record behind. A row that cannot be written (a disk that takes no more) after
// others were puts the tables back, and the map keeps the areas it had.
#include "mapio/textimport/textimport.h"

#include "mapio/forestmap/forestmap.h"
#include "platform/dbase/dbftable.h"
#include "tests/mapio/textimport/textimportfixture.h"
#include "tests/support/democopy.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/killedchild.h"
#include "tests/support/killedcommand.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class DemoTextImportKept : public TextImportTest {
protected:
    void SetUp() override {
        TextImportTest::SetUp();
        if (!DemoProjectBuilt()) GTEST_SKIP() << "the demo project is not built";
    }
    // A fresh copy of the demo project, no table of the last one held.
    fs::path Copy() const {
        FreeProjectTables();
        return CopyDemoProject(dir.path / "demo");
    }
    // The project's map read as the map window opens it (its tables with it).
    static bool Load(tafile& doc, const fs::path& project) {
        return LoadFromFile(doc, (project / "MT2025.A").string(), nullptr, 0, 0, false, false);
    }
    // The next open of the project; what it said.
    std::vector<std::string> Open(const fs::path& project) {
        dialogs.asked.clear();
        {
            tafile opened(nullptr);
            EXPECT_TRUE(Load(opened, project));
        }
        FreeProjectTables();
        return DialogTexts(dialogs);
    }

    // Six inventory lines, three of stands the demo has and three new, each with a tree species
    // and a future composition.
    static std::string InventoryText() {
        std::string text;
        const struct {
            const char* otdel;
            const char* pod; // UTF-8, written in MIK
            const char* tu;
        } stands[] = {{"1", "а", "1"},  {"1", "б", "2"},  {"2", "в", "3"},
                      {"40", "1", "2"}, {"40", "2", "2"}, {"41", "1", "3"}};
        for (const auto& s : stands)
            text += PodLine({{1, s.otdel},
                             {2, Utf8ToMik(s.pod)},
                             {3, "3.25"},
                             {4, s.tu},
                             {5, "2"},
                             {21, "12"},
                             {49, "21"},
                             {50, "1"},
                             {51, "60"},
                             {329, "28"},
                             {330, "10"}}) +
                    "\r\n";
        return text;
    }
};

// A territory of the demo named again and two new ones.
std::string ZemlText() {
    return "2,x,02676\r\n7,x,04279\r\n8,x,07079\r\n";
}

// Areas of sub-compartments and of compartments of the demo.
std::string AreaText() {
    return "2,1,6.25\r\n2,2,7.5\r\n1," + Utf8ToMik("а") + ",2.75\r\n2,,52.5\r\n3,,47.25\r\n";
}

TEST_F(DemoTextImportKept, TheNextOpenPutsBackAnImportStoppedAtAnyWriteAndNamesItOnce) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    const struct {
        const char* command; // as the message names it
        std::function<Status(tafile&)> run;
    } cases[] = {
        {"Внос на лесоустройствени данни от inventory.txt",
         [](tafile& doc) { return ImportPodText(doc, InventoryText(), nullptr, {}, W1251("inventory.txt")); }},
        {"Внос на землища от zeml.txt",
         [](tafile& doc) { return ImportZemlText(doc, ZemlText(), nullptr, {}, "zeml.txt"); }},
        {"Внос на площи от MT2025.Ar", [](tafile& doc) { return ReadAreaText(doc, AreaText(), {}, "MT2025.Ar"); }},
    };
    for (const auto& c : cases)
        ExpectKilledCommandPutBack({c.command, [&] { return Copy(); },
                                    [&](const fs::path& project) {
                                        // The map read before the import, as the window holds it.
                                        auto doc = std::make_shared<tafile>(nullptr);
                                        EXPECT_TRUE(Load(*doc, project));
                                        return [&c, doc] { return c.run(*doc); };
                                    },
                                    [&](const fs::path& project) { return Open(project); }, 8});
}

// The size of a table file's rows.
uint16_t RecordLength(const fs::path& table) {
    DbfTable t;
    EXPECT_TRUE(t.Open(table, DbfOpenMode::ReadOnly).ok());
    return t.File() ? t.File()->Layout().recordLength : 0;
}

// A disk that takes one more sub-compartment row and no second: the inventory import fails at
// the second new stand, naming its line, after it wrote the rows of the lines before and the
// species and composition rows of that line; the area import fails at the row of a stand
// whose row is gone. Every table is back as it was (dbfread agrees), the program's own
// handles read it so, and the map keeps the areas it had.
TEST_F(DemoTextImportKept, ARowThatCannotBeWrittenAfterOthersPutsTheTablesBack) {
    QM_NEED_TOOL(HavePythonModule("dbfread"), "python3 with dbfread");
    const fs::path project = Copy();
    // The row of 2/2 is deleted: its area is written into a new row.
    {
        DbfTable po;
        ASSERT_TRUE(po.Open(project / "MTpo.DBF").ok());
        po.First();
        while (!po.Eof() &&
               !(po.GetString(po.FieldIndex("OTDEL")) == "    2" && po.GetString(po.FieldIndex("POD")) == "     2"))
            po.Next();
        ASSERT_FALSE(po.Eof());
        ASSERT_TRUE(po.Delete().ok());
    }
    const std::map<std::string, std::string> before = TableBytes(project);
    const auto digests = TableDigests(project);
    const uintmax_t poSize = fs::file_size(project / "MTpo.DBF");
    const uint16_t poRow = RecordLength(project / "MTpo.DBF");
    ASSERT_GT(poRow, 0);

    tafile doc(nullptr);
    ASSERT_TRUE(Load(doc, project));
    tcontour* stand = nullptr;
    ASSERT_TRUE(doc.FindPodTrimmed("2", "1", stand));
    const float area = stand->Area;
    Status inventory, areas;
    {
        tfilesizelimit full(poSize + poRow);
        inventory = ImportPodText(doc, InventoryText(), nullptr, {}, W1251("inventory.txt"));
    }
    {
        tfilesizelimit full(poSize);
        areas = ReadAreaText(doc, AreaText(), {}, "MT2025.Ar");
    }
    ASSERT_FALSE(inventory.ok());
    const std::string told = Win1251ToUtf8(inventory.message());
    EXPECT_EQ(told.rfind("Ред 5: ", 0), 0u) << told;
    EXPECT_TRUE(told.ends_with("\nНищо от файла не е внесено: таблиците са оставени, както бяха преди вноса.")) << told;
    ASSERT_FALSE(areas.ok());
    EXPECT_EQ(Win1251ToUtf8(areas.message()).rfind("Ред 2: ", 0), 0u) << Win1251ToUtf8(areas.message());
    EXPECT_EQ(stand->Area, area);

    EXPECT_TRUE(TableBytes(project) == before) << Unlike(TableBytes(project), before);
    EXPECT_EQ(Unlike(TableDigests(project), digests), "");
    EXPECT_EQ(SwapLeftovers(project), std::vector<std::string>{});
    tpodrec r;
    EXPECT_FALSE(doc.Gs->po->FindPod("40", "1", false, r)) << "the handle reads the table that is back";
    ASSERT_TRUE(doc.Gs->po->FindPod("2", "1", false, r));
    EXPECT_DOUBLE_EQ(r.larea, 5.04);
}

} // namespace
} // namespace qm::test
