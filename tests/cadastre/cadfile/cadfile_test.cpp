// The reading of whole cadastral exchange files: protocol, document and table rows of
// every fixture version, the saved map read back, and the questions of an existing
// territory.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include "cadastre/cadfile/cadzem.h"

#include "core/inifile.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadperson.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace qm::test {
namespace {

// Columns of a table row by name.
std::string Col(const std::vector<std::string>& header, const std::vector<std::string>& row, const std::string& name) {
    for (size_t i = 0; i < header.size() && i < row.size(); ++i)
        if (header[i] == name) return row[i];
    return "<none>";
}

class CadFileRead : public CadFileTest {
protected:
    // The rows of a table of the territory, the first row holding the column names.
    std::vector<std::vector<std::string>> TableRows(const std::string& code, const std::string& ekatte = "12345") {
        DbfTable t;
        std::vector<std::vector<std::string>> rows;
        const std::string name = ekatte + code + ".DBF";
        if (!t.Open(dir.path / name, DbfOpenMode::ReadOnly).ok()) return rows;
        std::vector<std::string> header;
        for (int f = 0; f < t.FieldCount(); ++f)
            header.push_back(t.Field(f).name);
        rows.push_back(header);
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<std::string> row;
            for (int f = 0; f < t.FieldCount(); ++f) {
                std::string v = Win1251ToUtf8(t.GetString(f));
                while (!v.empty() && v.back() == ' ')
                    v.pop_back();
                while (!v.empty() && v.front() == ' ')
                    v.erase(0, 1);
                row.push_back(v);
            }
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(CadFileRead, Version400GivesItsProtocolDocumentAndRows) {
    const std::string path = Copy("v400.cad");
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    const Result<tcadfilereport> result = Open(doc, path);
    ASSERT_TRUE(result.ok()) << Win1251ToUtf8(result.status().message());
    EXPECT_EQ(Join(ProtocolOf(path)), Golden("v400.protocol.txt", Join(ProtocolOf(path))));
    EXPECT_EQ(DumpCad(doc), Golden("v400.dump.txt", DumpCad(doc)));
    // One message per kind of fault is shown; its repetitions go to the protocol only.
    EXPECT_EQ(DialogTexts(dialogs), (std::vector<std::string>{"Грешно зададен теkст ZZ на ред 53 на файла " + path}));
    EXPECT_EQ(dialogs.asked.size(), 1u);

    // The map is saved beside the file and reads back the same.
    const std::string saved = (dir.path / "v400.a").string();
    ASSERT_TRUE(std::filesystem::exists(saved));
    tafilec again(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(again.LoadFromFile(saved, nullptr, 0).ok());
    // Areas are measured again with the inner contours linked.
    EXPECT_EQ(DumpCad(again, false), DumpCad(doc, false));
}

// Contours inside others, named by CONTUR_NESTED (one or two inner contours on a line) and
// CONTUR_SURROUND: each inner one holds the pair of the contour it lies in, a pair named both
// ways once, and one the file never draws is a protocol line. The parcels' and buildings'
// areas are the file's own CONTUR_AREA (its rings less the rings inside them, measured by
// python when the fixture was made), and stay so when the map read back, which draws them
// as holes, is saved again.
TEST_F(CadFileRead, ContoursInsideOthersAreHolesOfTheirAreas) {
    const std::string path = Copy("nested.cad");
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, path).ok());
    const struct {
        const char* contour;
        std::vector<std::string> in;
    } cases[] = {
        {"6846034000", {"6846018400"}},
        {"6846018402", {"6846018400", "6846018401"}},
        {"6846018401", {"6846018400"}},
        {"6846034100", {"6846018500"}},
        {"6846034200", {"6846018600"}},
        {"6846034300", {"6846018600"}},
        {"6846018400", {}},
    };
    for (const auto& c : cases) {
        tcontour* contour = nullptr;
        ASSERT_TRUE(doc.FindContour(c.contour, 1, 0, contour)) << c.contour;
        std::vector<std::string> in;
        for (int32_t k = 0; contour->InnerRefs && k < contour->InnerRefs->Count(); ++k)
            in.push_back(TrimSpaces(contour->InnerRefs->Item(k)->Second));
        EXPECT_EQ(in, c.in) << c.contour;
    }
    const std::vector<std::string> protocol = ProtocolOf(path);
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "6846099900 се изважда от негенериран 6846018600 на ред 83"),
              protocol.end())
        << Join(protocol);

    // The file's own figures: "CONTUR_AREA 6846.184.1 80.373" -> 6846018401, 80.373.
    std::map<std::string, double> control;
    std::istringstream text(ReadWhole(path));
    for (std::string line; std::getline(text, line);) {
        std::istringstream words(line);
        std::string word, ident;
        double area = 0;
        if (!(words >> word >> ident >> area) || word != "CONTUR_AREA") continue;
        int64_t parts[3] = {0, 0, 0};
        std::istringstream dotted(ident);
        for (int k = 0; k < 3 && std::getline(dotted, word, '.'); ++k)
            parts[k] = std::stoll(word);
        control[std::to_string(parts[0] * 1000000 + parts[1] * 100 + parts[2])] = area;
    }
    ASSERT_EQ(control.size(), 9u);
    const auto expectAreas = [&](const char* when, double within) {
        SCOPED_TRACE(when);
        const auto ke = TableRows("KE", "23481");
        ASSERT_EQ(ke.size(), control.size() + 1);
        for (size_t i = 1; i < ke.size(); ++i) {
            const std::string nomke = Col(ke[0], ke[i], "NOMKE");
            ASSERT_TRUE(control.count(nomke)) << nomke;
            EXPECT_NEAR(std::stod(Col(ke[0], ke[i], "PLOST")), control[nomke], within) << nomke;
        }
    };
    CloseTables(doc);
    expectAreas("read", 0.005 + 0.0005);

    // Read back from the map file, the areas come from its singles.
    const std::string saved = (dir.path / "nested.a").string();
    tafilec again(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(again.LoadFromFile(saved, nullptr, 0).ok());
    // The holes the map draws and measures: a building is one only of a building.
    const struct {
        const char* contour;
        std::vector<std::string> holes;
    } holes[] = {
        {"6846018400", {"6846034000"}},
        {"6846018401", {"6846018402"}},
        {"6846018500", {"6846034100"}},
        {"6846018600", {"6846034200", "6846034300"}},
        {"6846034000", {}},
    };
    for (const auto& h : holes) {
        tcontour* contour = nullptr;
        ASSERT_TRUE(again.FindContour(h.contour, 1, 0, contour)) << h.contour;
        std::vector<std::string> inside;
        for (int32_t k = 0; contour->InnerContours && k < contour->InnerContours->Count(); ++k)
            inside.push_back(TrimSpaces(static_cast<tcontour*>(contour->InnerContours->At(k))->Name));
        std::sort(inside.begin(), inside.end());
        EXPECT_EQ(inside, h.holes) << h.contour;
    }
    ASSERT_TRUE(SaveCadMap(again, saved, false).Ok);
    CloseTables(again);
    expectAreas("saved again", 0.02);
}

TEST_F(CadFileRead, Version400RowsLandInTheTerritoryTables) {
    const std::string path = Copy("v400.cad");
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, path).ok());
    CloseTables(doc);
    for (const std::string& r : reports)
        ADD_FAILURE() << r;
    // QM_CAD_KEEP=<folder> keeps the tables for a look with other programs.
    if (const char* keep = std::getenv("QM_CAD_KEEP"))
        std::filesystem::copy(dir.path, keep,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    const auto ke = TableRows("KE");
    ASSERT_GE(ke.size(), 3u);
    const std::vector<std::string>& h = ke[0];
    const auto parcel = [&](const std::string& nomke) {
        for (size_t i = 1; i < ke.size(); ++i)
            if (Col(h, ke[i], "NOMKE") == nomke) return ke[i];
        return std::vector<std::string>{};
    };
    const auto p501 = parcel("501000100");
    ASSERT_FALSE(p501.empty());
    EXPECT_EQ(Col(h, p501, "VTNEW"), "2");
    EXPECT_EQ(Col(h, p501, "NTPNEW"), "1000");
    EXPECT_EQ(Col(h, p501, "PARTIDA"), "Партида, първа");
    // The address 1234 came from the ADDRESS table, street 17 as stored.
    EXPECT_EQ(Col(h, p501, "NOMUL"), "17");
    EXPECT_EQ(Col(h, p501, "NOM"), "12А");
    const auto p502 = parcel("501000200");
    ASSERT_FALSE(p502.empty());
    // Ended on 01.01.2020, before today: a historic row.
    EXPECT_EQ(Col(h, p502, "DATATYPE"), "5");
    EXPECT_EQ(Col(h, p502, "REGDATE"), "19980201");

    const auto so = TableRows("so");
    std::vector<std::string> ids;
    for (size_t i = 1; i < so.size(); ++i)
        ids.push_back(Col(so[0], so[i], "EGN"));
    EXPECT_EQ(ids, (std::vector<std::string>{"8001011234", "ЧГ00001", "ЧГ00002", "00001"}));

    const auto ot = TableRows("ot");
    ASSERT_EQ(ot.size(), 4u);
    // Document 77 of kind 503: a right of kind 15 with the document's texts and issuer 105.
    bool found = false;
    for (size_t i = 1; i < ot.size(); ++i)
        if (Col(ot[0], ot[i], "NOMDOK") == "12") {
            found = true;
            EXPECT_EQ(Col(ot[0], ot[i], "VPR"), "15");
            EXPECT_EQ(Col(ot[0], ot[i], "IZ"), "105");
        }
    EXPECT_TRUE(found);
}

TEST_F(CadFileRead, LineEndsAndCodePagesReadAlike) {
    const std::string source = ReadWhole(CadExchangeFixture("v400.cad"));
    tafilec first(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(first, Copy("v400.cad")).ok());
    const std::string reference = DumpCad(first);
    auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
        return s;
    };
    // The file in DOS 866, the other code page of the format: MIK with its letters р..я
    // (0xB0..0xBF) where 866 has them (0xE0..0xEF). A file converted to UTF-8 is refused.
    std::string dos866 = AnsiToOemStr(source);
    for (char& c : dos866)
        if (static_cast<unsigned char>(c) >= 0xB0 && static_cast<unsigned char>(c) <= 0xBF) c = char(c + 0x30);
    const std::vector<std::pair<std::string, std::string>> variants = {
        {"lf", replaceAll(source, "\r\n", "\n")},
        {"cr", replaceAll(source, "\r\n", "\r")},
        {"ctrlz", source + "\x1A"},
        {"tabs", replaceAll(source, "\r\nD ", "\r\n\tD ")},
        {"blank", replaceAll(source, "END_LAYER\r\n", "END_LAYER\r\n\r\n   \r\n")},
        {"dos866", dos866},
        // An editor's byte-order mark before a file that is not UTF-8 is no code page of it.
        {"bom", "\xEF\xBB\xBF" + source},
        {"bom866", "\xEF\xBB\xBF" + dos866},
    };
    for (const auto& [name, bytes] : variants) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(dir.path / name);
        const std::filesystem::path file = dir.path / name / "v400.cad";
        WriteBytes(file, bytes);
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        prompts.Answers = {1};
        dialogs.answers = {mrYes};
        ASSERT_TRUE(Open(doc, file.string()).ok());
        EXPECT_EQ(DumpCad(doc), reference);
    }
}

TEST_F(CadFileRead, OlderVersionsReadWithTheirFieldLists) {
    for (const char* name : {"v100", "v200", "v300", "v301"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(dir.path / name);
        const std::string path = (dir.path / name / (std::string(name) + ".cad")).string();
        std::filesystem::copy_file(CadExchangeFixture(std::string(name) + ".cad"), path);
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        const Result<tcadfilereport> result = Open(doc, path);
        ASSERT_TRUE(result.ok()) << Win1251ToUtf8(result.status().message());
        EXPECT_EQ(Join(ProtocolOf(path)), Golden(std::string(name) + ".protocol.txt", Join(ProtocolOf(path))));
        EXPECT_EQ(DumpCad(doc), Golden(std::string(name) + ".dump.txt", DumpCad(doc)));
    }
}

TEST_F(CadFileRead, CadastreOfAZemFile) {
    const std::string path = Copy("zem200.zem");
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    const Result<tcadfilereport> result = Open(doc, path);
    ASSERT_TRUE(result.ok()) << Win1251ToUtf8(result.status().message());
    EXPECT_EQ(Join(ProtocolOf(path)), Golden("zem200.protocol.txt", Join(ProtocolOf(path))));
    EXPECT_EQ(DumpCad(doc), Golden("zem200.dump.txt", DumpCad(doc)));
    // Named after the file and left unsaved.
    EXPECT_EQ(doc.FileName, (dir.path / "zem200.a").string());
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "zem200.a"));
    CloseTables(doc);
    const auto ot = TableRows("ot");
    ASSERT_EQ(ot.size(), 2u);
    EXPECT_EQ(Col(ot[0], ot[1], "NOMKE"), "12003400");
    EXPECT_EQ(Col(ot[0], ot[1], "VIDDOK"), "501");
    EXPECT_EQ(Col(ot[0], ot[1], "VPR"), "10");
    EXPECT_EQ(Col(ot[0], ot[1], "IZ"), "107");
}

TEST_F(CadFileRead, MapWindowImportCopiesTheFileBesideTheMapFirst) {
    // A file elsewhere is copied into the map's folder and the copy is read; the map keeps
    // the file's reference point.
    std::filesystem::create_directories(dir.path / "in");
    std::filesystem::create_directories(dir.path / "map");
    const std::string source = (dir.path / "in" / "v400.cad").string();
    std::filesystem::copy_file(CadExchangeFixture("v400.cad"), source);
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    {
        DialogsScope scope(dialogs);
        ASSERT_TRUE(ImportCadCadastre(doc, source, (dir.path / "map" / "les.A").string(), nullptr));
    }
    EXPECT_EQ(ReadWhole(dir.path / "map" / "v400.cad"), ReadWhole(source));
    EXPECT_EQ(doc.FileName, (dir.path / "map" / "v400.a").string());
    EXPECT_TRUE(std::filesystem::exists(dir.path / "map" / "v400.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "map" / "v400.a")); // the caller saves it
    EXPECT_DOUBLE_EQ(doc.OriginX, 8500000);
    EXPECT_DOUBLE_EQ(doc.OriginY, 4700000);

    // A file already in the map's folder is read where it is, never copied onto itself.
    const auto before = std::filesystem::last_write_time(dir.path / "map" / "v400.cad");
    std::vector<std::string> entries;
    tafilec again(nullptr, tsinglerect{0, 0, 100, 100});
    prompts.Answers = {1};
    dialogs.answers = {mrYes};
    {
        DialogsScope scope(dialogs);
        ASSERT_TRUE(ImportCadCadastre(again, (dir.path / "map" / "v400.cad").string(),
                                      (dir.path / "map" / "les.A").string(), nullptr));
    }
    EXPECT_EQ(std::filesystem::last_write_time(dir.path / "map" / "v400.cad"), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "map"))
        if (entry.path().extension() != ".DBF" && entry.path().extension() != ".dbf")
            entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"v400.cad", "v400.txt"}));
}

TEST_F(CadFileRead, PublishedFieldListsOfVersion400) {
    const std::string path = Copy("published400.cad");
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, path).ok());
    EXPECT_EQ(Join(ProtocolOf(path)), Golden("published400.protocol.txt", Join(ProtocolOf(path))));
}

TEST_F(CadFileRead, MapWindowImportOfAZemCadastre) {
    std::filesystem::create_directories(dir.path / "map");
    const std::string source = Copy("zem200.zem");
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    {
        DialogsScope scope(dialogs);
        ASSERT_TRUE(ImportZemCadastre(doc, source, (dir.path / "map" / "les.A").string(), nullptr));
    }
    EXPECT_EQ(doc.FileName, (dir.path / "map" / "zem200.a").string());
    EXPECT_EQ(doc.CountContours(), 3);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "map" / "zem200.zem"));
}

TEST_F(CadFileRead, SettingsObjectCadIsRegisteredOnce) {
    InstallCadImport();
    int count = 0;
    for (const auto& item : Engine().FormPlacements)
        count += item->section == "CAD";
    EXPECT_EQ(count, 1);
    MemIniFile ini;
    FindStateItem(Engine().FormPlacements, "CAD")->Save(ini);
    EXPECT_EQ(ini.ReadString("CAD", "so888egn", ""), "5678400000");
    EXPECT_TRUE(ini.ReadBool("CAD", "wrhisprava", false));
    EXPECT_FALSE(ini.ReadBool("CAD", "cad4test", true));
}

// --- An existing territory: replace, merge, cancel, silent ---

class CadFileTerritory : public CadFileRead {
protected:
    // Reads the fixture once so that the territory holds data.
    void ReadOnce() {
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        ASSERT_TRUE(Open(doc, Copy("v400.cad")).ok());
        dialogs.asked.clear();
    }
    size_t PersonRows() { return TableRows("so").size() - 1; }
};

TEST_F(CadFileTerritory, ReplaceEmptiesTheTablesFirst) {
    ReadOnce();
    prompts.Answers = {1};
    dialogs.answers = {mrYes};
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, Copy("v400.cad")).ok());
    EXPECT_EQ(prompts.Asked, (std::vector<std::string>{"В директорията вече има данни за землището 12345"}));
    EXPECT_EQ(DialogTexts(dialogs)[0], "Сигурни ли сте, че искате да изтриете старите данни?");
    CloseTables(doc);
    EXPECT_EQ(PersonRows(), 4u);
}

TEST_F(CadFileTerritory, MergeAddsAndRunningNumbersContinue) {
    ReadOnce();
    prompts.Answers = {2};
    dialogs.answers = {mrYes};
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    ASSERT_TRUE(Open(doc, Copy("v400.cad")).ok());
    EXPECT_EQ(DialogTexts(dialogs)[0], "Желаете ли да добавите към данните за 12345?");
    CloseTables(doc);
    std::vector<std::string> ids;
    const auto so = TableRows("so");
    for (size_t i = 1; i < so.size(); ++i)
        ids.push_back(Col(so[0], so[i], "EGN"));
    // The foreign citizens of the second reading are new persons, not the first ones again.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"8001011234", "ЧГ00001", "ЧГ00002", "00001", "ЧГ00003", "ЧГ00004", "00002"}));
}

TEST_F(CadFileTerritory, CancelAndNoLeaveTheTablesAndFail) {
    ReadOnce();
    struct tcase {
        const char* name;
        std::vector<int> answers;
        std::deque<int32_t> dialogAnswers;
    };
    const tcase cases[] = {
        {"cancel", {0}, {}},
        {"closed", {}, {}},
        {"replace then no", {1}, {mrNo}},
        {"merge then no", {2}, {mrNo}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Answers = c.answers;
        dialogs.answers = c.dialogAnswers;
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        const Result<tcadfilereport> result = Open(doc, Copy("v400.cad"));
        EXPECT_FALSE(result.ok());
        CloseTables(doc);
        EXPECT_EQ(PersonRows(), 4u);
    }
}

TEST_F(CadFileTerritory, SilentOnlyMergesOrRefuses) {
    ReadOnce();
    dialogs.answers = {mrYes};
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    doc.SetFileName((dir.path / "v400.a").string());
    {
        DialogsScope scope(dialogs);
        ASSERT_TRUE(doc.ImportCad(Copy("v400.cad"), nullptr, true, 0).ok());
    }
    EXPECT_TRUE(prompts.Asked.empty());
    EXPECT_EQ(DialogTexts(dialogs)[0], "Желаете ли да добавите към данните за 12345?");
    CloseTables(doc);
    EXPECT_EQ(PersonRows(), 7u);

    dialogs.asked.clear();
    dialogs.answers = {mrNo};
    tafilec refused(nullptr, tsinglerect{0, 0, 100, 100});
    refused.SetFileName((dir.path / "v400.a").string());
    DialogsScope scope(dialogs);
    EXPECT_FALSE(refused.ImportCad(Copy("v400.cad"), nullptr, true, 0).ok());
}

} // namespace
} // namespace qm::test
