// ZEM files cut short, read through the main window's menu on the demo project, offscreen: a
// file that ends inside a block (a record cut in the middle, rows cut at a line end, a block
// without its end line) is refused with the file, the line where it stops and the block
// named, and the data folder is as it was, byte for byte as python reads it; a file that
// ends between two blocks without the tables its version carries is read only when the
// user says so. The whole file still comes in. The same holds for the cadastre of a ZEM
// file.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/cadfile/cadimport.h"
#include "cadastre/forms/projcad.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemimport.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string FixtureBytes(const char* relative) {
    return test::ReadBytes(fs::path(QM_TEST_FIXTURES) / relative);
}

// The 1-based number of the line at which the text at offset begins.
int LineOf(const std::string& bytes, size_t at) {
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The number of the last line of a text that holds more than blanks.
int LastTextLine(const std::string& bytes) {
    std::istringstream lines(bytes);
    int number = 0, last = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = number;
    }
    return last;
}

// The offset of the n-th (1-based) occurrence of the text from offset from on.
size_t Nth(const std::string& bytes, const std::string& text, int n, size_t from = 0) {
    size_t at = from;
    for (int i = 0; i < n; ++i) {
        at = bytes.find(text, i == 0 ? at : at + 1);
        EXPECT_NE(at, std::string::npos) << text << " #" << n;
        if (at == std::string::npos) return bytes.size();
    }
    return at;
}

class ZemCut : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        form->ZemPromptsHook = &prompts;
        InstallCadImport();
    }
    // Every file under the folder as python reads it: "<relative path> <size> <sha1>".
    std::string Digest(const fs::path& folder) const {
        return test::RunCapture("/usr/bin/python3 -c 'import hashlib, os, sys\n"
                                "for root, dirs, files in sorted(os.walk(sys.argv[1])):\n"
                                "  for f in sorted(files):\n"
                                "    p = os.path.join(root, f)\n"
                                "    b = open(p, \"rb\").read()\n"
                                "    print(os.path.relpath(p, sys.argv[1]), len(b), hashlib.sha1(b).hexdigest())' '" +
                                folder.string() + "'");
    }
    // The rows of each table of the folder, "<table> <rows>", as dbfread reads them.
    std::string Rows(const fs::path& folder) const {
        const fs::path script = fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "dbfdigest.py";
        std::istringstream digests(
            test::RunCapture("/usr/bin/python3 " + script.string() + " '" + folder.string() + "'"));
        std::string rows;
        for (std::string name, count, sha; digests >> name >> count >> sha;)
            rows += name + " " + count + "\n";
        return rows;
    }
    // "ZEM 2.10 / 2.11 тест" with the file as chosen in the file dialog.
    void ImportThroughMenu(const fs::path& file) {
        chosen = {QString::fromStdString(file.string())};
        form->Action(QStringLiteral("ZEM 2.10 / 2.11 тест"))->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    // Closes every map window but the demo's.
    void CloseOthers() {
        for (TMapWindow* w : form->MapWindows()) {
            if (w == form->MapWindows().front()) continue;
            for (int32_t i = 0; i < w->Child().Files().Count(); ++i)
                w->Child().Files().Doc(i)->Saved = 1;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
        }
        QApplication::processEvents();
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> asked;
        for (const std::string& question : prompts.Asked)
            asked.push_back(Win1251ToUtf8(question));
        return asked;
    }

    QStringList chosen;
    tscriptedzemprompts prompts;
};

TEST_F(ZemCut, AFileCutShortIsRefusedAndTheProjectFolderIsLeftAsItWas) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const std::string good = FixtureBytes("zem/sample211.zem");
    const fs::path file = dir.path / "in" / "LES.zem";
    fs::create_directories(file.parent_path());
    const fs::path data = dir.path / "data";
    const fs::path project = data / "BL_2024";

    // The whole file makes the project the cut ones must leave alone.
    test::WriteBytes(file, good);
    ImportThroughMenu(file);
    ASSERT_EQ(form->MapWindows().size(), 2u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    const std::string wholeRows = Rows(project);
    CloseOthers();
    ASSERT_EQ(form->MapWindows().size(), 1u);
    const std::string before = Digest(data);
    ASSERT_NE(before.find("BL_2024/LES.A "), std::string::npos) << before;

    const std::string name = file.string();
    const auto block = [&](const std::string& opening) { return Nth(good, "\n" + opening, 1) + 1; };
    const auto endOf = [&](const std::string& opening) { return good.find("\nEND_", block(opening)) + 1; };
    // A text cut at offset: refused, the file ending inside the block that begins with opening.
    const auto cut = [&](size_t at, const std::string& opening) {
        const std::string bytes = good.substr(0, at);
        std::string shown = opening;
        while (shown.back() == ' ')
            shown.pop_back();
        return std::pair{bytes, "Файлът " + name + " е прекъснат на ред " + std::to_string(LastTextLine(bytes)) +
                                    ": блокът " + shown + " от ред " + std::to_string(LineOf(good, block(opening))) +
                                    " няма край. Вносът не е започнат."};
    };
    // The same, where the cut leaves no enterprise code: the message the missing code gives.
    const auto cutNoCode = [&](size_t at, const std::string& opening) {
        auto [bytes, said] = cut(at, opening);
        said = "Липсва код на ДГС: " + said.substr(0, said.find(" Вносът"));
        return std::pair{bytes, said};
    };
    // The line end after the n-th row of the table.
    const auto afterRow = [&](const std::string& opening, int n) {
        return good.find('\n', Nth(good, "\nD ", n, block(opening))) + 1;
    };
    // In the middle of the n-th row of the table.
    const auto inRow = [&](const std::string& opening, int n) { return Nth(good, "\nD ", n, block(opening)) + 12; };
    const std::string podotdeli = "TABLE PODOTDELI ", sections = "TABLE SECTIONS", podotdeli1 = "TABLE PODOTDELI1 ",
                      woodtype = "TABLE WOODTYPE ", composite = "TABLE COMPOSITE", layer = "LAYER LESO",
                      control = "CONTROL LESO";
    const std::string noTable =
        "Липсва код на ДГС: Файлът " + name + " няма таблица PODOTDELI (непълен или повреден файл).";
    const auto woodCut = cut(inRow(woodtype, 2), woodtype);
    struct tcase {
        const char* what;
        std::pair<std::string, std::string> file; // bytes, message
    };
    const tcase cases[] = {
        {"in the middle of a point line", cutNoCode(Nth(good, "\n28000003", 1) + 20, layer)},
        {"before END_LAYER", cutNoCode(endOf(layer), layer)},
        {"at the end of the layer", {good.substr(0, endOf(layer) + 11), noTable}},
        {"in the middle of a control line", cutNoCode(Nth(good, "\nCONTUR_AREA", 2) + 15, control)},
        {"at the end of the control block", {good.substr(0, endOf(control) + 13), noTable}},
        {"in the middle of a PODOTDELI row", cut(inRow(podotdeli, 3), podotdeli)},
        {"PODOTDELI cut at a line end", cut(afterRow(podotdeli, 3), podotdeli)},
        {"before PODOTDELI's END_TABLE", cut(endOf(podotdeli), podotdeli)},
        {"in the middle of a SECTIONS row", cut(inRow(sections, 2), sections)},
        {"before SECTIONS' END_TABLE", cut(endOf(sections), sections)},
        {"in the middle of a PODOTDELI1 row", cut(inRow(podotdeli1, 2), podotdeli1)},
        {"before PODOTDELI1's END_TABLE", cut(endOf(podotdeli1), podotdeli1)},
        {"in the middle of a WOODTYPE row", woodCut},
        {"WOODTYPE cut at a line end", cut(afterRow(woodtype, 2), woodtype)},
        {"before WOODTYPE's END_TABLE", cut(endOf(woodtype), woodtype)},
        {"in the middle of a COMPOSITE row", cut(inRow(composite, 2), composite)},
        {"in the middle of COMPOSITE's END_TABLE", cut(endOf(composite) + 6, composite)},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(file, c.file.first);
        dialogs.asked.clear();
        prompts.Asked.clear();
        ImportThroughMenu(file);
        EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{c.file.second});
        EXPECT_TRUE(prompts.Asked.empty());
        EXPECT_EQ(form->MapWindows().size(), 1u) << "the window made for the file goes again";
        EXPECT_EQ(Digest(data), before);
    }

    // Cut between two tables: the file cannot tell it from one of fewer tables, so the user
    // is asked first; "Отказ" (or closing the question) leaves everything as it was.
    const auto question = [&](const std::string& bytes, const std::string& missing, bool one) {
        return "Файлът LES.zem (версия 2.11) свършва на ред " + std::to_string(LastTextLine(bytes)) +
               (one ? " без таблица " : " без таблиците ") + missing + ". Ако е прекъснат, данните от " +
               (one ? "нея" : "тях") + " няма да бъдат внесени.";
    };
    const struct {
        const char* what;
        size_t at;
        const char* missing;
        int answer;
    } between[] = {
        {"after PODOTDELI", endOf(podotdeli) + 11, "SECTIONS, PODOTDELI1, WOODTYPE, COMPOSITE", 0},
        {"after SECTIONS", endOf(sections) + 11, "PODOTDELI1, WOODTYPE, COMPOSITE", 0},
        {"after PODOTDELI1 and the empty line", endOf(podotdeli1) + 13, "WOODTYPE, COMPOSITE", -1},
        {"after WOODTYPE", endOf(woodtype) + 11, "COMPOSITE", 0},
    };
    for (const auto& c : between) {
        SCOPED_TRACE(c.what);
        const std::string bytes = good.substr(0, c.at);
        test::WriteBytes(file, bytes);
        dialogs.asked.clear();
        prompts.Asked.clear();
        prompts.Answers = {c.answer};
        ImportThroughMenu(file);
        EXPECT_EQ(Asked(), std::vector<std::string>{question(bytes, c.missing, std::string(c.missing) == "COMPOSITE")});
        EXPECT_TRUE(dialogs.asked.empty()) << ::testing::PrintToString(test::DialogTexts(dialogs));
        EXPECT_EQ(form->MapWindows().size(), 1u);
        EXPECT_EQ(Digest(data), before);
    }

    // Through the projects register's "Добави проект" as well.
    test::WriteBytes(file, woodCut.first);
    dialogs.asked.clear();
    chosen = {QString::fromStdString(file.string())};
    const auto added = OnceOnDialog<Tfprojcad>([](Tfprojcad& register_) {
        register_.AddProjectButton->click();
        register_.reject();
    });
    form->Action(QStringLiteral("Проекти"))->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(*added);
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{woodCut.second});
    EXPECT_EQ(Digest(data), before);

    // Read all the same when the user says so: the project has no future composition.
    test::WriteBytes(file, good.substr(0, endOf(woodtype) + 11));
    prompts.Answers = {1, 1}; // "Внасяне", then "Заместваване" of the project's data
    dialogs.answers = {mrYes};
    ImportThroughMenu(file);
    ASSERT_EQ(form->MapWindows().size(), 2u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    std::string withoutComposition = wholeRows;
    const size_t composition = withoutComposition.find("blco.dbf 2\n");
    ASSERT_NE(composition, std::string::npos) << wholeRows;
    withoutComposition.replace(composition, 11, "blco.dbf 0\n");
    EXPECT_EQ(Rows(project), withoutComposition);
    CloseOthers();

    // And the whole file comes in again, as it did at first.
    test::WriteBytes(file, good);
    prompts.Asked.clear();
    prompts.Answers = {1};
    dialogs.answers = {mrYes};
    ImportThroughMenu(file);
    EXPECT_EQ(Asked().size(), 1u) << "only whether the project's data are replaced";
    ASSERT_EQ(form->MapWindows().size(), 2u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    EXPECT_EQ(Rows(project), wholeRows);
}

// A ZEM file an editor saved with a UTF-8 byte-order mark before its header, or that a DOS
// program ended with its end-of-file byte (Ctrl-Z), reads as the file without them: the mark
// made the header's first word no keyword and the import said only "Липсва година на
// проекта", the Ctrl-Z was one more row of the error list. The same is said, and the
// project's tables (dbfread) are those the plain file gives.
TEST_F(ZemCut, AFileWithAByteOrderMarkOrAnEndOfFileByteReadsAsTheFileWithoutThem) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const std::string good = FixtureBytes("zem/sample211.zem");
    const fs::path file = dir.path / "in" / "LES.zem";
    fs::create_directories(file.parent_path());
    const fs::path project = dir.path / "data" / "BL_2024";
    const auto tables = [&] {
        return test::RunCapture("/usr/bin/python3 " +
                                (fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "dbfdigest.py").string() +
                                " '" + project.string() + "'");
    };

    test::WriteBytes(file, good);
    ImportThroughMenu(file);
    const std::vector<std::string> plain = test::DialogTexts(dialogs);
    ASSERT_EQ(form->MapWindows().size(), 2u) << ::testing::PrintToString(plain);
    const std::string read = tables();
    ASSERT_NE(read.find("blpo.dbf "), std::string::npos) << read;

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + good},
        {"Ctrl-Z", good + "\x1A"},
        {"both, the Ctrl-Z on a line of its own", "\xEF\xBB\xBF" + good + "\x1A\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseOthers();
        test::WriteBytes(file, c.bytes);
        dialogs.asked.clear();
        prompts.Asked.clear();
        prompts.Answers = {1}; // "Заместваване" of the project's data
        dialogs.answers = {mrYes};
        ImportThroughMenu(file);
        ASSERT_EQ(form->MapWindows().size(), 2u) << ::testing::PrintToString(test::DialogTexts(dialogs));
        EXPECT_EQ(Asked().size(), 1u) << "only whether the project's data are replaced";
        std::vector<std::string> said = test::DialogTexts(dialogs);
        ASSERT_FALSE(said.empty());
        said.erase(said.begin()); // "Сигурни ли сте...?"
        EXPECT_EQ(said, plain);
        EXPECT_EQ(tables(), read);
    }
}

// "ZEM кадастър" of a file cut short, read where it lies beside the demo map (so that no copy
// is made): refused with the file, the line where it stops and the block named, before a
// table of the territory or a map is made.
TEST_F(ZemCut, TheCadastreOfAFileCutShortIsRefusedBeforeAnythingIsMade) {
    const std::string good = FixtureBytes("cad/zem200.zem");
    const fs::path demo = dir.path / "data" / "demo";
    const auto read = [&](const fs::path& file) {
        chosen = {QString::fromStdString(file.string())};
        dialogs.answers.assign(8, mrOk);
        form->Action(QStringLiteral("ZEM кадастър"))->trigger();
        ASSERT_TRUE(WaitIdle());
    };
    // The whole file is read, beside the demo map.
    test::WriteBytes(demo / "whole.zem", good);
    read(demo / "whole.zem");
    ASSERT_TRUE(fs::exists(demo / "whole.a")) << ::testing::PrintToString(test::DialogTexts(dialogs));

    const fs::path file = demo / "cut.zem";
    const std::string name = file.string();
    const auto block = [&](const std::string& opening) { return good.find("\n" + opening) + 1; };
    const auto cut = [&](size_t at, const std::string& opening, const std::string& shown) {
        const std::string bytes = good.substr(0, at);
        return std::pair{bytes, name + ": Файлът е прекъснат на ред " + std::to_string(LastTextLine(bytes)) +
                                    ": блокът " + shown + " от ред " + std::to_string(LineOf(good, block(opening))) +
                                    " няма край. Нищо не е прочетено."};
    };
    const std::string cadastre = "LAYER " + Utf8ToMik("КАДАСТЪР");
    const struct {
        const char* what;
        std::pair<std::string, std::string> file;
    } cases[] = {
        {"before the cadastre layer's END_LAYER",
         cut(good.find("\nEND_LAYER", block(cadastre)) + 1, cadastre, "LAYER КАДАСТЪР")},
        {"in the middle of a parcel row",
         cut(Nth(good, "\nD ", 2, block("TABLE IMOTI")) + 9, "TABLE IMOTI", "TABLE IMOTI")},
        {"the persons cut at a line end",
         cut(good.find('\n', Nth(good, "\nD ", 1, block("TABLE PERSONS")) + 1) + 1, "TABLE PERSONS", "TABLE PERSONS")},
        {"in the middle of the last END_TABLE", cut(good.rfind("END_TABLE") + 4, "TABLE NEPOZNATA", "TABLE NEPOZNATA")},
    };
    const std::string before = Digest(dir.path / "data");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(file, c.file.first);
        const std::string withCut = Digest(dir.path / "data");
        dialogs.asked.clear();
        read(file);
        EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{c.file.second});
        EXPECT_EQ(Digest(dir.path / "data"), withCut);
        EXPECT_EQ(Window()->Child().CurFile()->FindCadFile((demo / "cut.a").string()), nullptr);
    }
    fs::remove(file);
    EXPECT_EQ(Digest(dir.path / "data"), before);
}

} // namespace
} // namespace qm
