// Commands given while another command waits for a point, through the tool bar, the menus
// and F5 of the main window on the demo, offscreen: the waiting capture ends before the new
// command starts, so that one capture at a time waits, every later command, Esc and click
// is answered, and "Изход" finds no capture on the stack; clicks while a new contour waits for
// its boundary pick its lines instead of drawing a line, and leaving it says so. A seeded
// driver gives random sequences of tool bar commands, menu items that capture points, Esc
// and clicks, and checks after each burst that the window takes a new command.
#include "app/commands.h"
#include "app/editops.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

class CaptureLoop : public test::EditDemo {
protected:
    void SetUp() override {
        EditDemo::SetUp();
        if (HasFatalFailure()) return;
        answers.podNumber = "99";
        SetMapDialogs(&answers);
        pod = MiddlePodShownLarge();
        ASSERT_NE(pod, nullptr);
    }

    // A step: what it does, and the state it must reach before the next step runs.
    struct tstep {
        std::string what;
        std::function<void()> act;
        std::function<bool()> reached;
    };
    struct tdrive {
        std::vector<tstep> steps;
        size_t next = 0;
        QElapsedTimer since;
        std::string failed;
        bool done = false;
        bool returned = false;
        int givenWhileWaiting = 0; // commands given while a capture waited
    };

    // Runs the steps from the event loop, each once the one before has reached its state; a
    // step that starts a capture runs the next ones inside the capture's loop, as a user's
    // input comes. Between steps at most one entry of the window is on the stack, and only a
    // waiting capture is.
    bool Drive(std::vector<tstep> steps, int* givenWhileWaiting = nullptr) {
        auto d = std::make_shared<tdrive>();
        d->steps = std::move(steps);
        QTimer::singleShot(0, form.get(), [this, d] { Poll(d); });
        const bool finished = WaitFor([&] { return d->done; }, 300000);
        d->returned = true;
        if (givenWhileWaiting) *givenWhileWaiting += d->givenWhileWaiting;
        EXPECT_TRUE(finished);
        EXPECT_EQ(d->failed, "");
        return finished && d->failed.empty();
    }
    void Poll(const std::shared_ptr<tdrive>& d) {
        if (d->done) return;
        auto again = [this, d] { QTimer::singleShot(5, form.get(), [this, d] { Poll(d); }); };
        TMapWindow* w = form->MapWindows().isEmpty() ? nullptr : Window();
        if (w && (w->EntryDepth() > 1 || (w->Child().WaitingForPoint() && w->EntryDepth() != 1)))
            return Fail(d, "entries on the stack: " + std::to_string(w->EntryDepth()));
        if (d->next > 0 && !d->steps[d->next - 1].reached()) {
            if (d->since.elapsed() > 15000) return Fail(d, "state not reached");
            return again();
        }
        if (d->next == d->steps.size()) {
            d->done = true;
            return;
        }
        tstep& step = d->steps[d->next++];
        d->since.restart();
        if (Child().WaitingForPoint() && !step.what.starts_with("click") && step.what != "Esc") ++d->givenWhileWaiting;
        again();
        step.act();
    }
    void Fail(const std::shared_ptr<tdrive>& d, const std::string& why) {
        d->failed = why + " after \"" + (d->next > 0 ? d->steps[d->next - 1].what : std::string()) + "\"; status \"" +
                    StatusText() + "\", command " + std::to_string(Child().Command()) +
                    (Child().WaitingForPoint() ? ", a point awaited" : "");
        d->done = true;
        // A window that answers nothing keeps the test's own wait buried under its loop.
        QTimer::singleShot(20000, [d] {
            if (d->returned) return;
            std::fprintf(stderr, "the map window is stuck: %s\n", d->failed.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        });
    }

    std::string StatusText() const { return form->StatusPanelText(2).toStdString(); }
    bool StatusStarts(const char* text) const { return form->StatusPanelText(2).startsWith(QString::fromUtf8(text)); }
    bool StatusHas(const char* text) const { return form->StatusPanelText(2).contains(QString::fromUtf8(text)); }
    bool Idle() { return !Child().WaitingForPoint() && Window()->EntryDepth() == 0 && !Window()->Keeps(); }
    QAction* Menu(const char* caption) {
        QAction* a = PodItem(caption);
        if (!a) a = form->Action(QString::fromUtf8(caption));
        EXPECT_NE(a, nullptr) << caption;
        return a;
    }

    // A tool bar command that waits for points at once (its start action captures).
    tstep Capturing(const char* item, uint8_t code) {
        return {std::string("tool bar ") + item, [this, item] { form->Action(QString::fromUtf8(item))->trigger(); },
                [this, code] { return Child().Command() == code && Child().WaitingForPoint(); }};
    }
    // A click-driven tool bar command: the window answers it when it is selected, shown in
    // the status bar and on its button, and nothing waits.
    tstep Answers(const char* item, uint8_t code) {
        return {std::string("tool bar ") + item, [this, item] { form->Action(QString::fromUtf8(item))->trigger(); },
                [this, item, code] {
                    return Idle() && Child().Command() == code &&
                           form->StatusPanelText(2) == QString::fromUtf8(CommandInfo(code).Status.data(),
                                                                         qsizetype(CommandInfo(code).Status.size())) &&
                           form->Action(QString::fromUtf8(item))->isChecked();
                }};
    }
    // A menu item that asks for points: it waits with its prompt.
    tstep MenuCapture(const char* caption, const char* prompt) {
        return {std::string("menu ") + caption, [this, caption] { Menu(caption)->trigger(); },
                [this, prompt] { return Child().WaitingForPoint() && StatusHas(prompt); }};
    }
    tstep Esc(std::function<bool()> reached) {
        return {"Esc", [this] { QTest::keyClick(Window(), Qt::Key_Escape); }, std::move(reached)};
    }
    // "Изход" with the save question answered No: the program's windows go.
    tstep Exit() {
        return {"Изход",
                [this] {
                    Doc().Saved = 0;
                    dialogs.answers.push_back(mrNo);
                    form->Action(QStringLiteral("tbprogramExit"))->trigger();
                },
                [this] { return form->MapWindows().isEmpty() && !form->isVisible(); }};
    }
    bool AskedToSave() {
        for (const std::string& text : test::DialogTexts(dialogs))
            if (text.starts_with("Желаете ли да запазите промените във файла")) return true;
        return false;
    }

    edittest::ScriptMapDialogs answers;
    tcontour* pod = nullptr;
};

// The sequences that left the window deaf: a menu item that captures points, given while
// another capture waits, used to run inside it and bury it.
TEST_F(CaptureLoop, ACommandGivenWhileAPointIsAwaitedEndsThatCaptureFirst) {
    struct tcase {
        const char* name;
        std::vector<tstep> steps;
    };
    // "Авто" on a number the compartment has: the question is answered Да.
    const std::string existing = pod->Name;
    const std::vector<tcase> cases = {
        {"Нова линия, Обединяване, a tool bar command",
         {Capturing("tblinenew", cmLineNew), MenuCapture("Обединяване", "Посечете първи подотдел"),
          Answers("tbdistcoord", 41)}},
        {"Обединяване twice, Esc",
         {MenuCapture("Обединяване", "Посечете първи подотдел"), MenuCapture("Обединяване", "Посечете първи подотдел"),
          Esc([this] { return Idle(); })}},
        {"Нова линия, Авто answered OK and Да",
         {Capturing("tblinenew", cmLineNew),
          {"number of Авто",
           [this, existing] {
               answers.podNumber = existing;
               dialogs.answers.push_back(mrYes);
           },
           [] { return true; }},
          MenuCapture("Авто", "посочете точка в контура")}},
        {"Нова линия, F5, Esc",
         {Capturing("tblinenew", cmLineNew),
          {"F5", [this] { QTest::keyClick(Window(), Qt::Key_F5); },
           [this] { return Child().WaitingForPoint() && !Window()->Keeps() && Child().Command() != cmLineNew; }},
          Esc([this] { return Idle(); })}},
        {"Нова линия, Избор в правоъгълник, Esc",
         {Capturing("tblinenew", cmLineNew), MenuCapture("Избор в правоъгълник", "Въведете прозорец за избор"),
          Esc([this] { return Idle(); })}},
    };
    for (const tcase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<tstep> steps = k.steps;
        // Afterwards every tool bar command, Esc and click is answered.
        steps.push_back(Answers("tblinereverse", 13));
        steps.push_back(Esc([this] { return Idle() && Child().Command() == cmNone; }));
        steps.push_back(Answers("tbdistcoord", 41));
        steps.push_back({"click", Click(At(0.4, 0.6)), [this] { return Idle(); }});
        steps.push_back(Capturing("tblinenew", cmLineNew));
        steps.push_back(Answers("tbuzdel", 24));
        ASSERT_TRUE(Drive(steps));
    }
    // "Изход" after the save question ends the program with no capture left to return into.
    ASSERT_TRUE(Drive({Capturing("tblinenew", cmLineNew), MenuCapture("Обединяване", "Посечете първи подотдел"),
                       Answers("tbdistcoord", 41), Exit()}));
    EXPECT_TRUE(AskedToSave());
}

// While a menu item's capture waits, "Изход" is refused with the reason and the capture ends;
// the program then closes.
TEST_F(CaptureLoop, ExitWhileAPointIsAwaitedIsRefusedAndEndsTheCapture) {
    ASSERT_TRUE(Drive({Capturing("tblinenew", cmLineNew),
                       MenuCapture("Обединяване", "Посечете първи подотдел"),
                       {"Изход", [this] { form->Action(QStringLiteral("tbprogramExit"))->trigger(); },
                        [this] { return Idle() && Child().Command() == cmNone; }}}));
    ASSERT_FALSE(test::DialogTexts(dialogs).empty());
    EXPECT_EQ(test::DialogTexts(dialogs).back(),
              "Текущата команда е прекратена. Повторете затварянето, за да затворите.");
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(Drive({Answers("tbdistcoord", 41), Exit()}));
}

// "Нов" given while "Нова линия" waits: the line tool gives up, the clicks pick the contour's
// boundary and draw nothing, and Esc leaves the contour pending with a word in the status
// bar; "Добавяне" goes on with it without asking its number again.
TEST_F(CaptureLoop, ClicksWhileANewContourWaitsPickItsBoundary) {
    const int lines = Doc().LineCount();
    // A point on the sub-compartment's first boundary line, in the middle of a segment.
    const tline* boundary = pod->Lines->Line;
    const tsinglepoint p = boundary->Vertex(boundary->First), q = boundary->Vertex(boundary->First + 1);
    const tsinglepoint onBoundary{(p.x + q.x) / 2, (p.y + q.y) / 2};
    ASSERT_TRUE(Drive({
        Capturing("tblinenew", cmLineNew),
        {"click for the line", Click(At(0.3, 0.3)), [this] { return Child().WaitingForPoint(); }},
        {"menu Нов", [this] { Menu("Нов")->trigger(); },
         [this] {
             return Idle() && Child().Command() == cmContourAddLine && StatusHas("посочете линия от границата");
         }},
        {"click on the boundary", Click(onBoundary), [this] { return Idle() && Child().Edit().PickedCount() == 1; }},
        Esc([this] { return Idle() && Child().Command() == cmNone; }),
    }));
    EXPECT_EQ(Doc().LineCount(), lines);
    EXPECT_EQ(Child().Edit().ContourNumber(), "99");
    EXPECT_EQ(Child().Edit().PickedCount(), 1);
    EXPECT_TRUE(StatusHas("контурът не е завършен")) << StatusText();
    EXPECT_TRUE(StatusHas("99")) << StatusText();
    answers.podNumber.clear();
    ASSERT_TRUE(Drive({{"tool bar Добавяне", [this] { form->Action(QStringLiteral("tbconturadd"))->trigger(); },
                        [this] { return Idle() && Child().Command() == cmContourAddLine && StatusHas("99"); }}}));
    EXPECT_EQ(Child().Edit().PickedCount(), 1);
}

// A command given up by a menu item that does not ask for points ends, its tool button comes
// up and the status bar names it; the single point given to the new line leaves no line.
TEST_F(CaptureLoop, AModalCommandEndedByAMenuItemSaysSo) {
    const int lines = Doc().LineCount();
    ASSERT_TRUE(Drive({
        Capturing("tblinenew", cmLineNew),
        {"click", Click(At(0.3, 0.3)), [this] { return Child().WaitingForPoint(); }},
        {"menu Избери всички", [this] { Menu("Избери всички")->trigger(); },
         [this] { return Idle() && Child().Command() == cmNone; }},
    }));
    EXPECT_EQ(Doc().LineCount(), lines);
    EXPECT_EQ(StatusText(), "Командата „Нова Линия“ е прекратена");
    EXPECT_FALSE(form->Action(QStringLiteral("tblinenew"))->isChecked());
}

// Random sequences: bursts of tool bar commands, capturing menu items, Esc and clicks, each
// burst followed by a click-driven tool bar command that the window must answer; at the end
// "Изход" closes the program.
TEST_F(CaptureLoop, RandomCommandSequencesLeaveTheWindowAnswering) {
    struct ttool {
        const char* item;
        uint8_t code;
    };
    const ttool capturing[] = {{"tblinenew", 6},  {"tblinejoin", 10},  {"tblineextent", 11}, {"tbpntnew", 34},
                               {"tbpntmove", 36}, {"tbdistpoint", 38}, {"tbangle2line", 46}};
    const ttool answering[] = {{"tbdistcoord", 41}, {"tblinereverse", 13}, {"tbuzdel", 24}, {"tbdistperi", 40}};
    const char* menus[] = {"Обединяване", "Авто", "Нов", "Избор в правоъгълник"};
    int givenWhileWaiting = 0;
    for (const unsigned seed : {7u, 1913u, 40503u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        std::vector<tstep> steps;
        for (int burst = 0; burst < 30; ++burst) {
            const int actions = 1 + pick(4);
            for (int a = 0; a < actions; ++a) {
                switch (pick(5)) {
                case 0: {
                    const ttool& t = capturing[pick(std::size(capturing))];
                    steps.push_back({std::string("tool bar ") + t.item,
                                     [this, t] { form->Action(QString::fromUtf8(t.item))->trigger(); },
                                     [this, t] { return Child().Command() == t.code && !Window()->Keeps(); }});
                    break;
                }
                case 1: {
                    const char* caption = menus[pick(std::size(menus))];
                    steps.push_back({std::string("menu ") + caption, [this, caption] { Menu(caption)->trigger(); },
                                     [this] { return !Window()->Keeps(); }});
                    break;
                }
                case 2:
                    steps.push_back(Esc([this] { return !Window()->Keeps(); }));
                    break;
                default: {
                    const tsinglepoint at = At(0.15 + 0.7 * pick(1000) / 1000.0, 0.15 + 0.7 * pick(1000) / 1000.0);
                    // A right click only ends a capture: elsewhere it opens the pop-up menu.
                    const bool right = pick(4) == 0;
                    steps.push_back({"click",
                                     [this, at, right] {
                                         const bool ends = right && Child().WaitingForPoint();
                                         Click(at, ends ? Qt::RightButton : Qt::LeftButton)();
                                     },
                                     [this] { return !Window()->Keeps(); }});
                    break;
                }
                }
            }
            const ttool& t = answering[pick(std::size(answering))];
            steps.push_back(Answers(t.item, t.code));
        }
        ASSERT_TRUE(Drive(steps, &givenWhileWaiting));
    }
    // The sequences did give commands to waiting captures.
    EXPECT_GT(givenWhileWaiting, 20);
    ASSERT_TRUE(Drive({Capturing("tblinenew", cmLineNew), Answers("tbdistcoord", 41), Exit()}));
}

} // namespace
} // namespace qm
