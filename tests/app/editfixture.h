// A map window controller over a document built in code, its point captures fed by a
// script of clicks and its dialogs answered by scripts: the ground of the editing tests.
#pragma once

#include "app/commands.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/messagedialogs.h"
#include "core/recordingdevice.h"
#include "db/forest/gs.h"
#include "map/forest/afilecollection.h"
#include "tests/map/forest/mapdocfixture.h"
#include "tests/support/messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace qm::edittest {

using Step = std::function<void(TMDIChild&)>;

// Stands in for the map window's host, so that editing commands run in a test without a user. When
// the controller waits for a point, the next scripted step is played back into it as a mouse
// event; status texts, hints and redraw requests are kept for the test to read. The dialog class
// below answers from preset fields in the same way, and the fixture joins both to a controller
// over a document it owns.
class ScriptHost : public tmapwindowhost {
public:
    tcanvasdevice* PictureDevice() override { return &picture; }
    void ScheduleRedraw() override { ++redraws; }
    void Refresh() override {}
    void WaitForPoint() override {
        // A command that asks for more points than the script holds is aborted, so the test ends
        // instead of waiting for ever.
        if (script.empty()) {
            child->AbortCapture();
            return;
        }
        // The step leaves the queue before it runs, because it may lead to another wait, which
        // must find the following step.
        Step step = std::move(script.front());
        script.pop_front();
        step(*child);
    }
    void ShowStatus(int32_t panel, std::string_view text) override { status[size_t(panel)] = std::string(text); }
    void CloseWindow() override {}
    void ShowHint(std::string_view text) override { hint = std::string(text); }

    // Must be set before a command waits for a point; SetUp does so right after creating the
    // controller.
    TMDIChild* child = nullptr;
    std::string hint; // the hint shown now
    trecordingdevice picture;
    std::deque<Step> script;
    std::array<std::string, 3> status;
    int redraws = 0;
};

// Dialog answers: the number a new contour gets, and whether the element dialogs confirm.
class ScriptMapDialogs : public tmapdialogs {
public:
    int GetAnswer(std::string_view question, const std::vector<std::string>&, int) override {
        questions.emplace_back(question);
        return answer;
    }
    bool AskNumber(std::string_view, float& value, int) override {
        // A negative number plays the cancelled dialog and leaves the value untouched.
        if (number < 0) return false;
        value = number;
        return true;
    }
    bool EditText(ttext&, double, double, bool) override { return confirm; }
    bool EditLine(tline& line, bool, bool) override {
        // Runs before the answer is given, so its changes reach the line even when the dialog is
        // then cancelled.
        if (onLine) onLine(line);
        return confirm;
    }
    bool EditDrob(tdrob&, double, double, bool) override { return confirm; }
    bool EditUz(tuz&, double, double) override { return confirm; }
    bool EditPoint(tafile&, int32_t) override { return confirm; }
    bool ChooseSelection(int&, bool&) override { return confirm; }
    bool EditComb(tcombparams&) override { return confirm; }
    bool EditTypes(TMDIChild&, tafile&, ttypekind) override { return confirm; }
    bool ChooseOtdel(TMDIChild&, bool) override { return confirm; }
    bool ChoosePod(TMDIChild&, bool, std::string& n) override {
        if (podNumber.empty()) return false;
        n = podNumber;
        return true;
    }
    bool InputOtdelPod(std::string& o, std::string& p, bool, const tcontour* c) override {
        // Noted before the confirm test, so a cancelled dialog can be checked too.
        numberContour = c;
        if (!confirm) return false;
        o = otdelAnswer;
        p = podAnswer;
        return true;
    }
    // The list is handed out once; a second call gets an empty one.
    std::vector<std::string> ChoosePhotos() override { return std::exchange(photos, {}); }

    int answer = -1;
    std::vector<std::string> questions;
    float number = -1;
    bool confirm = true;
    std::string podNumber = "1";
    std::string otdelAnswer, podAnswer;
    const tcontour* numberContour = nullptr; // the contour the number dialog was given
    std::function<void(tline&)> onLine;
    std::vector<std::string> photos;
};

class EditWorld : public doctest::DocWorld {
protected:
    void SetUp() override {
        DocWorld::SetUp();
        ResetShell();
        ResetEditState();
        SetMapDialogs(&mapDialogs);
        dialogs = std::make_unique<DialogsScope>(answers);
        child = std::make_unique<TMDIChild>(host, 1000, 1000);
        host.child = child.get();
        // The controller comes with a file of its own, which gives way to the fixture's document.
        // Taking it out of the collection does not free it, hence the delete.
        tafile* empty = child->CurFile();
        child->Files().Delete(empty);
        delete empty;
        doc->Owner = child.get();
        Doc = doc.get();
        child->Files().Insert(Doc);
        child->SetCurFile(Doc);
        child->WorldCanvas().ZoomToRect({0, 0, 1000, 1000});
        Doc->Gs->code = "AB";
    }
    void TearDown() override {
        // The document leaves the collection before the controller is destroyed, because doc still
        // owns it. Its owner pointer is cleared once the controller is gone.
        child->Files().Delete(Doc);
        child.reset();
        doc->Owner = nullptr;
        dialogs.reset();
        SetMapDialogs(nullptr);
        ResetShell();
        ResetEditState();
        DocWorld::TearDown();
    }

    Step At(float x, float y, tmousebutton button = mbLeftButton) {
        return [this, x, y, button](TMDIChild& c) {
            // The point is converted when the step runs, so it follows a zoom made by an earlier
            // step.
            const tdevicepoint p = c.WorldCanvas().ToDevice(x, y);
            c.MouseDown(button, p.x, p.y, false);
        };
    }
    static Step Right() {
        return [](TMDIChild& c) { c.MouseDown(mbRightButton, 0, 0, false); };
    }
    // Runs a start-action command with the script of clicks.
    void Run(uint8_t command, std::deque<Step> steps) {
        // The script must be in place before SetCommand, as the command takes its clicks during
        // that call; leftover steps are dropped so that they do not reach the next run.
        host.script = std::move(steps);
        child->SetCommand(command);
        host.script.clear();
    }
    std::vector<tsinglepoint> Vertices(const tline& line) {
        std::vector<tsinglepoint> v;
        // Last is itself a vertex, so both ends are included.
        for (int32_t n = line.First; n <= line.Last; ++n)
            v.push_back(line.Vertex(n));
        return v;
    }
    std::vector<tline*> LinesOf(uint8_t type) {
        std::vector<tline*> v;
        // Follows the document's own chain; the pointers belong to the document and go stale when
        // a line is deleted.
        for (tline* l = Doc->LineChains[type].Head; l; l = l->Next)
            v.push_back(l);
        return v;
    }

    // Declared before the controller that refers to it, so it is destroyed after it.
    ScriptHost host;
    ScriptedDialogs answers;
    ScriptMapDialogs mapDialogs;
    std::unique_ptr<DialogsScope> dialogs;
    std::unique_ptr<TMDIChild> child;
    tafile* Doc = nullptr;
};

} // namespace qm::edittest
