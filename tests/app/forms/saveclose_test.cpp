// Saving and closing map windows on the demo project, offscreen: a new text, sign or fraction
// label that floats with the pointer is written by a save or a close where it stands; new
// windows take names no open map and no file has, and their first save asks where it goes;
// a map is never written into a project another program holds.
#include "app/commands.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/qt/qtdialogs.h"
#include "forest/forms/forestforms.h"
#include "map/elements/drob.h"
#include "map/elements/text.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/messages.h"
#include "tests/support/peerprocess.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kDrobNew = 42; // "Нова дроб"

// The element dialogs confirm with the strings the test gives.
class ElementAnswers : public edittest::ScriptMapDialogs {
public:
    bool EditText(ttext& text, double, double, bool) override {
        if (textString.empty()) return false;
        text.Text = std::exchange(textString, {});
        return true;
    }
    bool EditDrob(tdrob& fraction, double, double, bool) override {
        if (numerator.empty()) return false;
        fraction.Numerator = std::exchange(numerator, {});
        fraction.Denominator = denominator;
        return true;
    }
    std::string textString, numerator, denominator;
};

// The numbers a line of the map file starts with, and how many it holds.
std::vector<double> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> numbers;
    double v = 0;
    while (in >> v)
        numbers.push_back(v);
    return numbers;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class SaveClose : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString& filter, bool) {
            filters << filter;
            return std::exchange(chosen, {});
        };
    }
    void SetUp() override {
        test::DemoFormTest::SetUp();
        SetMapDialogs(&answers);
    }
    void TearDown() override {
        SetMapDialogs(nullptr);
        test::DemoFormTest::TearDown();
    }
    TMDIChild& Child() { return Window()->Child(); }
    tafile& Doc() { return *Child().CurFile(); }
    fs::path DemoMap() const { return dir.path / "data" / "demo" / "MT2025.A"; }
    void Trigger(const char* caption) {
        QAction* a = form->Action(QString::fromUtf8(caption));
        ASSERT_NE(a, nullptr) << caption;
        ASSERT_TRUE(a->isEnabled()) << caption;
        a->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    // Moves the pointer to a point of the view (fractions of its width and height from the
    // lower left corner); the world point under it.
    tsinglepoint MoveTo(double fx, double fy) {
        const tsinglerect v = Child().WorldCanvas().WorldRect;
        const float x = float(std::min(v.Left, v.Right) + fx * std::fabs(v.Right - v.Left));
        const float y = float(std::min(v.Top, v.Bottom) + fy * std::fabs(v.Bottom - v.Top));
        const tdevicepoint d = Child().WorldCanvas().ToDevice(x, y);
        QTest::mouseMove(Window(), QPoint(d.x, d.y));
        double wx = 0, wy = 0;
        Child().WorldCanvas().ToWorld(d.x, d.y, wx, wy);
        return {float(wx), float(wy)};
    }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    ElementAnswers answers;
    QStringList chosen; // what the next file dialog answers
    QStringList filters;
};

// What the map file holds at a point: the record of a text (x y and its fields, then the
// string), of a sign (x y angle) or of a fraction label (x y, then its two lines).
struct tfilerecord {
    uint8_t command;
    std::string line1, line2; // the lines after the point's line (MIK)
};

bool FileHolds(const fs::path& file, const tfilerecord& record, tsinglepoint at, float reach) {
    const std::vector<std::string> lines = Lines(file);
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        const std::vector<double> n = Numbers(lines[i]);
        if (n.size() < 2 || std::fabs(n[0] - at.x) > reach || std::fabs(n[1] - at.y) > reach) continue;
        switch (record.command) {
        case cmTextNew:
            if (n.size() >= 5 && lines[i + 1] == record.line1) return true;
            break;
        case cmUzNew:
            if (n.size() == 3) return true;
            break;
        default:
            if (n.size() == 2 && lines[i + 1] == record.line1 && lines[i + 2] == record.line2) return true;
            break;
        }
    }
    return false;
}

TEST_F(SaveClose, AnElementThatFloatsIsWrittenWhereItStandsBySaveAndClose) {
    struct Way {
        const char* name;
        std::function<void()> save;
        bool closes;
    };
    const Way ways[] = {
        {"F2", [this] { QTest::keyClick(Window(), Qt::Key_F2); }, false},
        {"Запис на файл", [this] { Trigger("Запис на файл"); }, false},
        {"Запис на файл като",
         [this] {
             chosen = {QString::fromStdString(DemoMap().string())};
             dialogs.answers = {mrYes}; // the file exists: replaced after the question
             Trigger("Запис на файл като");
         },
         false},
        {"closing with Да",
         [this] {
             dialogs.answers = {mrYes};
             Trigger("&Затваряне прозорец");
         },
         true},
    };
    const tfilerecord records[] = {
        {cmTextNew, "QMFLOAT", {}},
        {cmUzNew, {}, {}},
        {kDrobNew, "QMNUM", "QMDEN"},
    };
    double place = 0.2;
    for (const Way& way : ways) {
        for (const tfilerecord& record : records) {
            SCOPED_TRACE(std::string(way.name) + ", command " + std::to_string(record.command));
            if (!Window()) {
                form->openfile(QString::fromStdString(DemoMap().string()));
                ASSERT_TRUE(WaitFor([&] { return Window() && Window()->CompletedDrawings() >= 1; }) && WaitIdle());
            }
            answers.textString = record.line1;
            answers.numerator = record.line1;
            answers.denominator = record.line2;
            form->Setcommand(record.command);
            ASSERT_NE(Child().Edit().Floating(), nullptr);
            place += 0.03;
            const tsinglepoint at = MoveTo(place, 1 - place);
            const float reach = 2 / Child().WorldCanvas().ScaleX;
            TMDIChild* child = &Child();
            way.save();
            if (way.closes) {
                ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
            } else {
                // The element stands on the map, nothing follows the pointer any longer, and
                // the map is saved with it.
                EXPECT_EQ(child->Edit().Floating(), nullptr);
                EXPECT_EQ(child->Command(), cmNone);
                EXPECT_EQ(Doc().Saved, 1);
            }
            EXPECT_TRUE(FileHolds(DemoMap(), record, at, reach));
        }
    }
    EXPECT_EQ(dialogs.unanswered, 0) << ::testing::PrintToString(test::DialogTexts(dialogs));
}

// Cancel at the close question keeps the window: the element was placed, and the map is
// still to be saved with it.
TEST_F(SaveClose, ACancelledCloseKeepsThePlacedElementUnsaved) {
    answers.textString = "QMKEPT";
    form->Setcommand(cmTextNew);
    const tsinglepoint at = MoveTo(0.4, 0.6);
    dialogs.answers = {mrCancel};
    Trigger("&Затваряне прозорец");
    ASSERT_EQ(form->MapWindows().size(), 1);
    EXPECT_EQ(Child().Edit().Floating(), nullptr);
    EXPECT_EQ(Doc().Saved, 0);
    ttext* placed = nullptr;
    for (ttext* head : Doc().TextChains)
        for (ttext* t = head; t; t = t->Next)
            if (t->Text == "QMKEPT") placed = t;
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->X, at.x, 2 / Child().WorldCanvas().ScaleX);
    EXPECT_FALSE(FileHolds(DemoMap(), {cmTextNew, "QMKEPT", {}}, at, 1e6));
}

// New windows are named NONAME + a number that neither an open map nor a file of the folder
// they are proposed in has, whatever windows came and went before.
TEST_F(SaveClose, NewWindowsTakeNamesNoOpenMapAndNoFileHas) {
    const fs::path folder = dir.path / "maps";
    fs::create_directories(folder);
    Shell().LastFolder = folder.string() + "/";
    { std::ofstream(folder / "noname2.A") << "an earlier map\n"; }
    auto newWindow = [this] {
        Trigger("&Нов прозорец");
        return Window();
    };
    auto nameOf = [](TMapWindow* w) { return fs::path(w->Child().CurFile()->FileName); };
    // One window (the demo): the next would be the second, but noname2.A lies in the folder.
    TMapWindow* a = newWindow();
    EXPECT_EQ(nameOf(a), folder / "NONAME3.a");
    TMapWindow* b = newWindow();
    EXPECT_EQ(nameOf(b), folder / "NONAME4.a");
    // With one closed, three windows again: the third's name is free, the fourth's is not.
    qobject_cast<QMdiSubWindow*>(a->parentWidget())->close();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().size() == 2; }));
    EXPECT_EQ(nameOf(newWindow()), folder / "NONAME3.a");
    EXPECT_EQ(nameOf(newWindow()), folder / "NONAME5.a");
    std::vector<std::string> names;
    for (TMapWindow* w : form->MapWindows())
        names.push_back(fs::path(w->Child().CurFile()->FileName).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << ::testing::PrintToString(names);
    // Without a folder of the last map the data folder is proposed, never the program's.
    Shell().LastFolder.clear();
    EXPECT_EQ(nameOf(newWindow()).parent_path(), fs::path(Engine().DataFolder).parent_path());
    EXPECT_EQ(test::ReadBytes(folder / "noname2.A"), "an earlier map\n");
}

// The first save of a new window, or a Да to its close question, asks where the map goes;
// a cancel writes nothing, an existing file is replaced only after the question, and later
// saves go to the chosen file without asking.
TEST_F(SaveClose, TheFirstSaveOfANewWindowAsksWhereAndReplacesNothingUnasked) {
    const fs::path folder = dir.path / "maps";
    fs::create_directories(folder);
    Shell().LastFolder = folder.string() + "/";
    { std::ofstream(folder / "old.A") << "an earlier map\n"; }
    const auto programFiles = [this] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir.path))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<fs::path> program = programFiles();
    Trigger("&Нов прозорец");
    // The menu saves a new map as the tool bar does.
    for (const char* item : {"Запис на файл", "Запис на файл като"})
        EXPECT_TRUE(form->Action(QString::fromUtf8(item))->isEnabled()) << item;
    answers.textString = "QMNEW";
    form->Setcommand(cmTextNew);
    const tsinglepoint at = MoveTo(0.5, 0.5);
    const float reach = 2 / Child().WorldCanvas().ScaleX;
    const std::string proposed = Doc().FileName;

    struct Step {
        const char* name;
        QStringList chosen;
        std::deque<int32_t> answers;
        bool saved;
    };
    const Step steps[] = {
        {"cancelled", {}, {}, false},
        {"an existing file, No", {QString::fromStdString((folder / "old.A").string())}, {mrNo}, false},
        {"a new file", {QString::fromStdString((folder / "forest.A").string())}, {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        filters.clear();
        chosen = step.chosen;
        dialogs.answers = step.answers;
        Trigger("Запис на файл");
        ASSERT_EQ(filters.size(), 1) << "the save dialog was shown";
        EXPECT_EQ(Doc().Untitled, !step.saved);
        EXPECT_EQ(Doc().FileName, step.saved ? (folder / "forest.A").string() : proposed);
    }
    EXPECT_EQ(test::ReadBytes(folder / "old.A"), "an earlier map\n");
    EXPECT_TRUE(FileHolds(folder / "forest.A", {cmTextNew, "QMNEW", {}}, at, reach));
    EXPECT_FALSE(fs::exists(proposed));
    EXPECT_EQ(form->RecentFiles().Items().front(), (folder / "forest.A").string());
    // Saved once, it is saved in place.
    filters.clear();
    Doc().Saved = 0;
    Trigger("Запис на файл");
    EXPECT_TRUE(filters.isEmpty());
    EXPECT_EQ(Doc().Saved, 1);

    // The close question of a new window: Да asks where; a cancel there keeps the window.
    Trigger("&Нов прозорец");
    TMapWindow* second = Window();
    answers.textString = "QMCLOSED";
    form->Setcommand(cmTextNew);
    const tsinglepoint at2 = MoveTo(0.3, 0.7);
    const float reach2 = 2 / Child().WorldCanvas().ScaleX;
    filters.clear();
    dialogs.answers = {mrYes};
    form->mdiArea()->activeSubWindow()->close();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(filters.size(), 1);
    ASSERT_TRUE(form->MapWindows().contains(second));
    EXPECT_EQ(second->Child().CurFile()->Saved, 0);
    chosen = {QString::fromStdString((folder / "closed.A").string())};
    dialogs.answers = {mrYes};
    form->mdiArea()->activeSubWindow()->close();
    ASSERT_TRUE(WaitFor([&] { return !form->MapWindows().contains(second); }));
    EXPECT_TRUE(FileHolds(folder / "closed.A", {cmTextNew, "QMCLOSED", {}}, at2, reach2));
    EXPECT_EQ(programFiles(), program) << "nothing was written into the program folder";
}

// "Запис на файл като" into the folder of a project another program has open is refused with
// the lock's message: no map is written there and the map keeps its name (and so its tables).
TEST_F(SaveClose, SaveAsIntoAProjectAnotherProgramHoldsIsRefused) {
    const fs::path held = dir.path / "data" / "other";
    fs::create_directories(held);
    const std::string before = Doc().FileName;
    {
        test::tpeerprocess other({QM_DBF_PEER, "hold", held.string()});
        ASSERT_EQ(other.ReadLine(), "held");
        chosen = {QString::fromStdString((held / "MT2025.A").string())};
        Trigger("Запис на файл като");
        EXPECT_TRUE(Said("Проектът в папката " + held.string() + " е отворен от друга програма."))
            << ::testing::PrintToString(test::DialogTexts(dialogs));
        EXPECT_TRUE(Said("Картата не е записана"));
        EXPECT_TRUE(fs::is_empty(held));
        EXPECT_EQ(Doc().FileName, before);
        other.Say("done");
        EXPECT_EQ(other.Wait(), 0);
    }
    // Once the other program has let go, the map goes there.
    chosen = {QString::fromStdString((held / "MT2025.A").string())};
    Trigger("Запис на файл като");
    EXPECT_TRUE(fs::exists(held / "MT2025.A"));
    EXPECT_EQ(Doc().FileName, (held / "MT2025.A").string());
}

// An exit that a later window cancels drops nothing: the map answered No in an earlier
// window keeps its changes and is asked about again when its window closes.
TEST_F(SaveClose, ANoBeforeACancelledExitIsForgotten) {
    TMapWindow* demo = Window();
    Doc().Saved = 0;
    Trigger("&Нов прозорец");
    TMapWindow* other = Window();
    ASSERT_NE(other, demo);
    other->Child().CurFile()->Saved = 0;
    const QList<TMapWindow*> order = form->MapWindows();
    ASSERT_EQ(order.size(), 2);
    dialogs.answers = {mrNo, mrCancel}; // the first window's map No, the second's Cancel
    form->close();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(form->MapWindows().size(), 2) << "the exit was cancelled";
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 2u);
    EXPECT_EQ(order[0]->Child().CurFile()->Saved, 0) << "the No was not kept";
    EXPECT_EQ(order[1]->Child().CurFile()->Saved, 0);
    // Closing the first window alone asks about its map again.
    dialogs.answers = {mrNo};
    qobject_cast<QMdiSubWindow*>(order[0]->parentWidget())->close();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().size() == 1; }));
    EXPECT_EQ(test::DialogTexts(dialogs).size(), 3u);
}

// After a message box, and after a form opened without an owner, the main window is the
// active one again, so F2 saves at once, as the tool bar's "Запис" does.
TEST_F(SaveClose, F2SavesRightAfterAMessageBoxOrAForm) {
    QtMessageDialogs real;
    DialogsScope shown(real);
    const std::function<void()> ways[] = {
        [] {
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
            });
            ShowMsgOk(W1251("Проба"));
        },
        [this] {
            auto closed = OnceOnDialog<QDialog>([](QDialog& search) { search.accept(); });
            Trigger("търсене на подотдел и отдел");
            ASSERT_TRUE(*closed);
        },
    };
    for (const auto& way : ways) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Doc().Saved = 0;
        way();
        // Activation comes through the window system's events: awaited, not timed.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form.get(); }, 5000));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_F2);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Doc().Saved, 1);
    }
}

// The refusal comes first: a map another program holds is not offered for replacing, and
// stays as it was.
TEST_F(SaveClose, SaveAsOntoAMapAnotherProgramHoldsIsRefusedBeforeAnyQuestion) {
    const fs::path held = dir.path / "data" / "other";
    fs::create_directories(held);
    test::WriteBytes(held / "MT2025.A", "theirs");
    test::tpeerprocess other({QM_DBF_PEER, "hold", held.string()});
    ASSERT_EQ(other.ReadLine(), "held");
    dialogs.answers = {mrYes}; // were the question asked, the answer would replace the map
    chosen = {QString::fromStdString((held / "MT2025.A").string())};
    Trigger("Запис на файл като");
    const std::vector<std::string> said = test::DialogTexts(dialogs);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("е отворен от друга програма"), std::string::npos) << said[0];
    std::ifstream kept(held / "MT2025.A", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "theirs");
    other.Say("done");
    EXPECT_EQ(other.Wait(), 0);
}

// A map saved into a folder without its project's tables is saved there; that the tables do
// not open is said once, not at every refresh of the windows that follows.
TEST_F(SaveClose, SaveAsIntoAFolderWithoutTheTablesSaysSoOnce) {
    const ForestDataSession inventory;
    form->UpdateMenuItems();
    ASSERT_TRUE(test::DialogTexts(dialogs).empty());
    const fs::path empty = dir.path / "data" / "empty";
    fs::create_directories(empty);
    chosen = {QString::fromStdString((empty / "MT2025.A").string())};
    Trigger("Запис на файл като");
    EXPECT_TRUE(fs::exists(empty / "MT2025.A"));
    std::vector<std::string> said = test::DialogTexts(dialogs);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("MTO.DBF"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("таблици не се отварят"), std::string::npos) << said[0];
    Doc().Saved = 0;
    Trigger("Запис на файл");
    EXPECT_EQ(test::DialogTexts(dialogs).size(), 1u) << ::testing::PrintToString(test::DialogTexts(dialogs));
    // Back in the demo's folder its tables open again, and nothing more is said.
    chosen = {QString::fromStdString(DemoMap().string())};
    dialogs.answers = {mrYes};
    Trigger("Запис на файл като");
    said = test::DialogTexts(dialogs);
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_NE(said[1].find("Желаете ли да презапиша файла"), std::string::npos);
}

} // namespace
} // namespace qm
