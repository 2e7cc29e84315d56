// The progress windows of the long operations on the demo project, offscreen, started as
// the user starts them (menu items, dialog buttons): each shows its window with its caption,
// application-modal, and ends at Stop (Esc on the window) pressed while it runs, saying so,
// with the document whole: the deletion in a contour, the line levels and visibility, the
// conversion into another coordinate system, the ZEM export and the ZEM import.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/thematicdlgs.h"
#include "app/mapdialogs.h"
#include "core/feedback.h"
#include "core/pointregistry.h"
#include "core/qt/progressform.h"
#include "db/forest/gs.h"
#include "georef/forms/transdialog.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemimport.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/demoform.h"
#include "tests/map/forest/docwhole.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Watches the progress windows the program shows: their captions, whether each is
// application-modal, and presses Stop (Esc) on the first one whose gauge passes the given
// part of its range; part 0 presses it as the window shows (it arrives at the operation's
// first step), a part below 0 never.
class tprogresswatch : public QObject {
public:
    explicit tprogresswatch(double part) : part_(part) { qApp->installEventFilter(this); }
    ~tprogresswatch() override { qApp->removeEventFilter(this); }

    QStringList captions;
    int windows = 0;
    bool modal = true;
    bool pressed = false;
    bool gaugeShown = false; // some watched window showed its gauge while a step ran

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<Tformprogressbar*>(object)) Watch(window);
        return false;
    }

private:
    void Watch(Tformprogressbar* window) {
        modal = modal && window->windowModality() == Qt::ApplicationModal;
        if (watched_.contains(window)) return; // shown again after a question
        watched_.insert(window);
        connect(window, &QObject::destroyed, this, [this, window] { watched_.remove(window); });
        ++windows;
        captions << window->windowTitle();
        connect(window, &QWidget::windowTitleChanged, this, [this, window](const QString& title) {
            captions << title;
            // The operation names its step: the gauge as it shows while the step runs.
            gaugeShown = gaugeShown || !window->Gauge->isHidden();
        });
        if (part_ == 0 && !pressed) Press(window);
        connect(window->Gauge, &QProgressBar::valueChanged, this, [this, window](int value) {
            const int maximum = window->Gauge->maximum();
            if (pressed || part_ <= 0 || maximum <= 0 || value < part_ * maximum) return;
            Press(window);
        });
    }
    // As a key the user presses: it arrives when the operation next processes events.
    void Press(Tformprogressbar* window) {
        pressed = true;
        QMetaObject::invokeMethod(
            window, [window] { QTest::keyClick(window, Qt::Key_Escape); }, Qt::QueuedConnection);
    }

    double part_;
    QSet<QObject*> watched_;
};

// The map dialogs of the program with the sub-compartment picker answered by the test.
class tpickpod : public edittest::ScriptMapDialogs {
public:
    bool ChoosePod(TMDIChild& window, bool, std::string&) override {
        window.CurFile()->CurPod = pod;
        return pod != nullptr;
    }
    tcontour* pod = nullptr;
};

class ProgressWindows : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        form->ZemPromptsHook = &prompts;
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    // The texts the scripted dialogs were asked to show, in order (UTF-8).
    std::vector<std::string> Told() const { return test::DialogTexts(dialogs); }
    bool ToldStopped(const std::string& start) const {
        for (const std::string& text : Told())
            if (text.rfind(start, 0) == 0 && text.find("прекъснато при ") != std::string::npos) return true;
        return false;
    }
    // The sub-compartment contour whose bounds' centre lies nearest the map's centre.
    tcontour* MiddlePod() {
        const tsinglepoint centre = Doc().Bounds.Center();
        tcontour* best = nullptr;
        float distance = 1e30f;
        for (int32_t i = 0; i < Doc().Otdels->Count(); ++i)
            for (tcontour* c = Doc().Otdels->At(i)->Pods; c; c = c->Next) {
                const tsinglepoint p = c->Bounds.Center();
                const float d = std::abs(p.x - centre.x) + std::abs(p.y - centre.y);
                if (!c->Linear && d < distance) {
                    distance = d;
                    best = c;
                }
            }
        return best;
    }
    // The absolute position of the document's first point.
    std::pair<double, double> FirstPoint() {
        const tsinglepoint p = Doc().Points->GetPoint(0);
        return {p.x + Doc().Origin.X, p.y + Doc().Origin.Y};
    }

    QStringList chosen;
    tscriptedzemprompts prompts;
};

TEST_F(ProgressWindows, DeletionInAContourStopsWithTheDocumentWhole) {
    tpickpod pick;
    pick.pod = MiddlePod();
    ASSERT_NE(pick.pod, nullptr);
    tmapdialogs* installed = &MapDialogs();
    SetMapDialogs(&pick);
    struct trestore {
        tmapdialogs* dialogs;
        ~trestore() { SetMapDialogs(dialogs); }
    } restore{installed};
    const int32_t lines = Doc().LineCount();
    dialogs.answers = {mrYes};
    tprogresswatch watch(0.3);
    form->Action(QStringLiteral("Изтриване в контур"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return ToldStopped("Изтриване: "); })) << ::testing::PrintToString(Told());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(watch.windows, 1);
    EXPECT_TRUE(watch.modal);
    EXPECT_EQ(watch.captions, (QStringList{QStringLiteral("Изтриване в контур"), QStringLiteral("Изтриване...")}));
    EXPECT_TRUE(watch.pressed);
    test::ExpectWhole(Doc());
    EXPECT_TRUE(Doc().Holds(pick.pod));
    EXPECT_GT(Doc().LineCount(), lines / 2) << "stopped well before the end";
}

TEST_F(ProgressWindows, LevelsStoppedChangeNoLineAndTheVisibilityDoesNotRun) {
    std::vector<uint16_t> before;
    for (const auto& chain : Doc().LineChains)
        for (const tline* line = chain.Head; line; line = line->Next)
            before.push_back(line->Levels);
    ASSERT_FALSE(before.empty());
    const auto run = [this](double part) {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            auto* dialog = qobject_cast<Tfvidimost*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer.stop();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Направи")) button->click();
        });
        timer.start(20);
        tprogresswatch watch(part);
        dialogs.answers = {mrYes};
        for (QAction* a : form->Menu(QStringLiteral("Обекти"))->actions())
            if (a->text() == QStringLiteral("Видимости")) a->trigger();
        return std::make_pair(watch.captions, watch.modal);
    };
    const QString reading = QStringLiteral("Четене на ") + QString::fromStdString(Doc().FileName);
    const auto [stopped, modal] = run(0.3);
    EXPECT_TRUE(modal);
    EXPECT_EQ(stopped, QStringList{reading});
    EXPECT_TRUE(ToldStopped(reading.toStdString() + ": ")) << ::testing::PrintToString(Told());
    std::vector<uint16_t> after;
    for (const auto& chain : Doc().LineChains)
        for (const tline* line = chain.Head; line; line = line->Next)
            after.push_back(line->Levels);
    EXPECT_EQ(after, before);

    // Not stopped, both steps show their windows, each captioned as its step from the start.
    const auto [whole, modal2] = run(-1);
    EXPECT_TRUE(modal2);
    EXPECT_EQ(whole, (QStringList{reading, QStringLiteral("Определяне на видимостите линии")}));
}

TEST_F(ProgressWindows, ConversionStoppedLeavesTheDocumentInItsSystem) {
    const std::string name = Doc().FileName;
    const int system = Doc().CoordSystem;
    const auto point = FirstPoint();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
        auto* dialog = qobject_cast<Tfedittrans*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        dialog->SetPair(9, 8);
        dialogs.answers = {mrYes, mrYes, mrYes};
        dialog->RunClick();
        if (dialog->isVisible()) dialog->done(TransResultRun);
    });
    poll.start(20);
    tprogresswatch watch(0);
    form->Action(QStringLiteral("Координатни системи"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return ToldStopped("Трансформация на MT2025.A: "); }))
        << ::testing::PrintToString(Told());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(watch.windows, 1);
    EXPECT_TRUE(watch.modal);
    EXPECT_FALSE(watch.gaugeShown) << "the conversion names its steps only";
    ASSERT_FALSE(watch.captions.isEmpty());
    EXPECT_EQ(watch.captions.last(), QStringLiteral("Трансформация на MT2025.A"));
    EXPECT_EQ(Doc().FileName, name);
    EXPECT_EQ(Doc().CoordSystem, system);
    EXPECT_EQ(FirstPoint(), point);
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(Doc().FileName).parent_path());
}

TEST_F(ProgressWindows, ZemExportStoppedWritesNoFile) {
    const std::string zem = dir.Folder() + "stopped.zem";
    chosen = {QString::fromStdString(zem)};
    tprogresswatch watch(0.3);
    form->Action(QStringLiteral("ZEM 2.11"))->trigger();
    EXPECT_EQ(watch.windows, 1);
    EXPECT_TRUE(watch.modal);
    ASSERT_GE(watch.captions.size(), 3) << watch.captions.join('|').toStdString();
    EXPECT_EQ(watch.captions[0], QStringLiteral("Четене"));
    EXPECT_TRUE(watch.captions[1].startsWith(QStringLiteral("Четене на ")));
    EXPECT_EQ(watch.captions[2], QStringLiteral("LESO Линии"));
    EXPECT_TRUE(ToldStopped("Запис на " + zem + ": ")) << ::testing::PrintToString(Told());
    EXPECT_FALSE(fs::exists(zem));
    EXPECT_FALSE(fs::exists(dir.Folder() + "stopped.prt"));
}

TEST_F(ProgressWindows, ZemImportStoppedIsNoImport) {
    // A file of the demo to read, written whole.
    const std::string zem = dir.Folder() + "round.zem";
    chosen = {QString::fromStdString(zem)};
    form->Action(QStringLiteral("ZEM 2.11"))->trigger();
    ASSERT_TRUE(fs::exists(zem));
    const std::string code = Doc().Gs->code;
    const int windows = int(form->MapWindows().size());
    dialogs.asked.clear();

    tprogresswatch watch(0.5);
    for (QAction* a : form->findChildren<QAction*>())
        if (a->text() == QStringLiteral("ZEM 2.10 / 2.11 тест")) a->trigger();
    EXPECT_EQ(watch.windows, 1);
    EXPECT_TRUE(watch.modal);
    EXPECT_TRUE(watch.pressed);
    ASSERT_FALSE(watch.captions.isEmpty());
    EXPECT_EQ(watch.captions[0], QStringLiteral("Четене"));
    EXPECT_TRUE(ToldStopped("Четене на " + zem + ": ")) << ::testing::PrintToString(Told());
    // The window made for the import went with the half-read map; no map was saved and the
    // project's tables hold nothing.
    ASSERT_TRUE(WaitFor([&] { return int(form->MapWindows().size()) == windows; }));
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(Engine().DataFolder))
        if (entry.path().filename() == "round.A") saved = true;
    EXPECT_FALSE(saved);
    for (const auto& entry : fs::directory_iterator(Engine().DataFolder)) {
        if (!entry.is_directory() || !entry.path().filename().string().starts_with(code + "_")) continue;
        if (!fs::exists(entry.path() / "round.zem")) continue;
        tgs gs;
        gs.Open(code, (entry.path() / "round.A").string());
        EXPECT_TRUE(gs.AllEmpty()) << entry.path();
    }
}

} // namespace
} // namespace qm
