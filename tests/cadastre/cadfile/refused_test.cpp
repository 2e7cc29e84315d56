// A reading of a cadastral exchange file by the map window's command that is refused or
// fails leaves the folder of the cadastral map as it was, file for file: no copy of the
// file, no protocol over the earlier one, no settings of a map never made, no table; and a
// disk too full for the copies kept while the territory is read is named as full.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include "cadastre/cadfile/cadbefore.h"
#include "cadastre/cadfile/cadzem.h"
#include "tests/support/smalldisk.h"
#include "tests/support/stopafter.h"

#include <map>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class CadFileRefused : public CadFileTest {
protected:
    void SetUp() override {
        CadFileTest::SetUp();
        fs::create_directories(land);
        fs::create_directories(dir.path / "in");
    }
    // Every file of the folder with its bytes.
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(land))
            files[entry.path().filename().string()] = ReadWhole(entry.path());
        return files;
    }
    // The fixture, edited, as in/<name>.
    std::string Source(const std::string& name, const std::string& from = {}, const std::string& to = {}) const {
        std::string text = ReadWhole(CadExchangeFixture("v400.cad"));
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        const fs::path path = dir.path / "in" / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // On a small disk of its own (OnSmallDisk) the land folder gets terr.cad read, is filled
    // until `room` bytes are left, and gets the file read: "read" or "refused", whether the
    // folder is as it was, and each message said, a line each. None without the right to
    // mount.
    std::optional<std::string> ReadOnFullDisk(uintmax_t room, const std::string& file) {
        const fs::path small = dir.path / "small";
        return OnSmallDisk(small, 512, [&]() -> std::string {
            land = small;
            if (!Read(Source("terr.cad"))) return "the first reading failed";
            std::error_code ec;
            const uintmax_t left = fs::space(small, ec).available;
            if (ec || left < room + 4 * 1024) return "no room to fill";
            std::ofstream(small / "filler.bin", std::ios::binary) << std::string(size_t(left - room), 'f');
            const std::map<std::string, std::string> before = Folder();
            dialogs.asked.clear();
            prompts.Answers = {1};
            dialogs.answers = {mrYes};
            const bool read = Read(file);
            std::string texts;
            for (const std::string& text : DialogTexts(dialogs))
                texts += text + "\n";
            return std::string(read ? "read" : "refused") +
                   (Folder() == before ? ", folder as it was\n" : ", folder changed\n") + texts;
        });
    }
    // The map window's reading of the file into <bare name>.a in the land folder, with its
    // map saved and kept as the command does; the document goes (and writes its settings)
    // before the answer.
    bool Read(const std::string& file, tfeedback* progress = nullptr) {
        const std::string map = (land / (fs::path(file).stem().string() + ".a")).string();
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        DialogsScope scope(dialogs);
        tcadtablesbefore before;
        bool ok = ImportCadCadastre(doc, file, map, progress, &before);
        ok = ok && SaveCadMap(doc, map).Ok && before.Keep(&doc).ok();
        CloseTables(doc);
        return ok;
    }

    fs::path land = dir.path / "land";
};

TEST_F(CadFileRefused, ARefusedOrFailedReadingLeavesTheFolderAsItWas) {
    ASSERT_TRUE(Read(Source("terr.cad")));
    const std::map<std::string, std::string> before = Folder();
    ASSERT_TRUE(before.count("terr.a") && before.count("terr.txt") && before.count("terr.cad") &&
                before.count("terr.ini") && before.count("12345KE.DBF"))
        << ::testing::PrintToString(before);
    const struct {
        const char* name;
        const char* file;
        const char *from, *to;    // an edit of the fixture
        std::vector<int> answers; // to the territory's question
        int32_t stopAt;           // a progress call that asks to stop, or 0
        const char* said;         // the start of a message that must be among those shown, or none
    } cases[] = {
        {"the territory's question answered \"Отказ\", same name", "terr.cad", "", "", {0}, 0, nullptr},
        {"the question answered \"Отказ\", another name", "other.cad", "", "", {0}, 0, nullptr},
        {"a version not read", "other.cad", "VERSION 4.00", "VERSION 9.99", {}, 0, "Грешна версия 9.99 на файла "},
        {"a territory code that is not a number",
         "other.cad",
         "EKATTE 12345",
         "EKATTE 123A5",
         {},
         0,
         "ЕКАТТЕ \"123A5\" на ред 3 на файла "},
        {"a damaged block frame", "other.cad", "END_LAYER", "END_LAYEX", {}, 0, "Файлът е повреден"},
        {"stopped midway, same name", "terr.cad", "", "", {1}, 60, "Четене на terr.cad: прекъснато при "},
        {"stopped midway, another name", "other.cad", "", "", {1}, 60, "Четене на other.cad: прекъснато при "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Source(c.file, c.from, c.to);
        dialogs.asked.clear();
        dialogs.answers = {mrYes};
        prompts.Answers = c.answers;
        tstopafter progress(c.stopAt);
        EXPECT_FALSE(Read(file, &progress));
        EXPECT_EQ(Folder(), before);
        if (c.said) {
            const std::vector<std::string> said = DialogTexts(dialogs);
            EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& text) {
                return text.find(c.said) != std::string::npos;
            })) << ::testing::PrintToString(said);
        }
    }
}

// A file of the territory the folder holds that has nothing to read asks nothing about the
// territory ("Заместваване / Смесване", "Сигурни ли сте..."): one converted to UTF-8 is
// refused before anything is read, as the other exchange files are, one of its HEADER alone
// once its header has been checked. One error names the file; the folder is as it was.
TEST_F(CadFileRefused, AFileWithNothingToReadAsksNothingAboutItsTerritory) {
    ASSERT_TRUE(Read(Source("terr.cad")));
    const std::map<std::string, std::string> before = Folder();
    const std::string text = ReadWhole(CadExchangeFixture("v400.cad"));
    const std::string utf8 = Win1251ToUtf8(text);
    ASSERT_NE(utf8, text) << "the fixture has Cyrillic letters";
    const std::string refusedUtf8 =
        ": Файлът е записан в UTF-8, а не в кодовата таблица на формата (Windows-1251 или DOS). Нищо не е прочетено.";
    const struct {
        const char* name;
        std::string bytes;
        std::string said; // %s: the file's path
    } cases[] = {
        {"converted to UTF-8", utf8, "%s" + refusedUtf8},
        {"converted to UTF-8, with a byte-order mark", "\xEF\xBB\xBF" + utf8, "%s" + refusedUtf8},
        {"its HEADER alone", text.substr(0, text.find("END_HEADER\r\n") + 12),
         "Файлът %s съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни за "
         "землище и не е прочетен."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / "in" / "terr.cad";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        dialogs.asked.clear();
        dialogs.answers = {mrYes, mrYes};
        prompts.Asked.clear();
        prompts.Answers = {1};
        EXPECT_FALSE(Read(file.string()));
        EXPECT_EQ(prompts.Asked, std::vector<std::string>{});
        std::string said = c.said;
        said.replace(said.find("%s"), 2, file.string());
        EXPECT_EQ(DialogTexts(dialogs), std::vector<std::string>{said});
        EXPECT_EQ(Folder(), before);
    }
}

// Scripted dialogs that note, for every message, whether the reading's progress window stood
// over it.
class tgaugedialogs : public ScriptedDialogs {
public:
    explicit tgaugedialogs(const tstopafter& progress) : progress_(progress) {}
    int32_t Show(const DialogRequest& request) override {
        overGauge.push_back(progress_.Shown);
        return ScriptedDialogs::Show(request);
    }
    std::vector<bool> overGauge;

private:
    const tstopafter& progress_;
};

// A file the reading refuses (its HEADER alone, a version it does not read, of a ".CAD" or of
// the cadastre of a ZEM file, a territory code that is none) is one error message, and the
// progress window, full or not, is gone before it and stays gone; a record's message in a file
// that is read names its line and the file, with the progress window aside meanwhile and back
// afterwards.
TEST_F(CadFileRefused, ARefusalIsAnErrorWithTheProgressWindowGone) {
    const std::string header = "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nEND_HEADER\r\n";
    std::string newer = ReadWhole(CadExchangeFixture("v400.cad"));
    newer.replace(newer.find("VERSION 4.00"), 12, "VERSION 9.99");
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        const char* said; // %s: the file's path
    } cases[] = {
        {"its HEADER alone", "header.cad", header,
         "Файлът %s съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни за "
         "землище и "
         "не е прочетен."},
        {"a version not read", "newer.cad", newer, "Грешна версия 9.99 на файла %s"},
        {"a ZEM of a version not read", "cadastre.zem",
         "HEADER\r\nVERSION 2.5\r\nEKATTE 12345\r\nEND_HEADER\r\nLAYER CADASTER\r\nEND_LAYER\r\n",
         "Грешна версия 2.5 на файла %s"},
        {"a territory code that is none", "code.cad",
         "HEADER\r\nVERSION 4.00\r\nEKATTE 12X45\r\nEND_HEADER\r\nLAYER CADASTER\r\nEND_LAYER\r\n",
         "ЕКАТТЕ \"12X45\" на ред 3 на файла %s не е код на землище (до пет цифри): файлът не е прочетен."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / "in" / c.file;
        std::ofstream(file, std::ios::binary) << c.bytes;
        tstopafter progress;
        tgaugedialogs shown(progress);
        {
            DialogsScope scope(shown);
            tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
            const std::string map = (land / (file.stem().string() + ".a")).string();
            const bool zem = file.extension() == ".zem";
            EXPECT_FALSE(zem ? ImportZemCadastre(doc, file.string(), map, &progress)
                             : ImportCadCadastre(doc, file.string(), map, &progress));
        }
        std::string expected = c.said;
        expected.replace(expected.find("%s"), 2, file.string());
        ASSERT_EQ(DialogTexts(shown), std::vector<std::string>{expected});
        EXPECT_EQ(shown.asked[0].type, mtError);
        EXPECT_EQ(shown.overGauge, std::vector<bool>{false});
        EXPECT_FALSE(progress.Shown);
    }

    // v400.cad gives a reference text of an unknown attribute on its line 53.
    const std::string read = Source("read.cad");
    tstopafter progress;
    tgaugedialogs shown(progress);
    shown.answers = {mrOk};
    {
        DialogsScope scope(shown);
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        EXPECT_TRUE(ImportCadCadastre(doc, read, (land / "read.a").string(), &progress));
        CloseTables(doc);
    }
    ASSERT_EQ(DialogTexts(shown), std::vector<std::string>{"Грешно зададен теkст ZZ на ред 53 на файла " + read});
    EXPECT_EQ(shown.overGauge, std::vector<bool>{false});
    EXPECT_TRUE(progress.Shown);
}

// The copies of the territory's tables kept while it is read do not fit on the disk: the
// reading does not begin, the message says the disk with the folder is full, and the folder
// is as it was.
TEST_F(CadFileRefused, ADiskTooFullForTheCopiesIsNamed) {
    const fs::path small = dir.path / "small";
    // What the disk has left is a little room for the record.
    const std::optional<std::string> said = ReadOnFullDisk(12 * 1024, Source("terr.cad"));
    if (!said) GTEST_SKIP() << "no right to mount a small file system";
    const std::string expected = "refused, folder as it was\nЧетенето на " + (dir.path / "in" / "terr.cad").string() +
                                 " не може да започне: дискът с папката " + small.string() +
                                 " е пълен: не може да се запише копие на файла 12345";
    EXPECT_EQ(said->rfind(expected, 0), 0u) << *said;
    EXPECT_NE(said->find(". Освободете място на диска и опитайте отново.\n"), std::string::npos) << *said;
}

// A disk with room for the copies kept while a new territory is read, and for some of its
// tables but not all: the table layer's failure is the one message, naming the full disk,
// where a read-only database was said first; the folder is as it was.
TEST_F(CadFileRefused, ADiskThatFillsWhileTheTablesAreMadeIsNamedOnce) {
    const fs::path small = dir.path / "small";
    const std::optional<std::string> said =
        ReadOnFullDisk(40 * 1024, Source("other.cad", "EKATTE 12345", "EKATTE 23456"));
    if (!said) GTEST_SKIP() << "no right to mount a small file system";
    EXPECT_EQ(said->rfind("refused, folder as it was\n", 0), 0u) << *said;
    EXPECT_EQ(std::count(said->begin(), said->end(), '\n'), 2) << "one message: " << *said;
    EXPECT_EQ(said->find("Readonly"), std::string::npos) << *said;
    EXPECT_NE(said->find("Четенето е прекратено на ред 3: Не може да се създаде таблица " + small.string() + "/23456"),
              std::string::npos)
        << *said;
    EXPECT_NE(said->find(": няма място на диска (No space left on device). Таблиците на землището са оставени, както "
                         "бяха преди четенето.\n"),
              std::string::npos)
        << *said;
}

} // namespace
} // namespace qm::test
