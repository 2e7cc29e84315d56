// The form tests' project: compartments 12 and 7 with sub-compartments (7 а), (12 а), (12 б)
// and (12 1), tree-species rows, square contours in the map document for the lettered ones,
// and scripted answers for the forms' dialogs.
#pragma once

#include "forest/forms/forestdialogs.h"
#include "forest/forms/nomdialogs.h"
#include "forest/forms/searchedit.h"

#include "map/elements/contour.h"

#include "core/codepage.h"
#include "platform/dbase/dbfpath.h"
#include "tests/forest/forestfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace qm::test {

class tscriptedforestdialogs : public tforestdialogs {
public:
    bool InputInsMethod(QWidget*, int& position) override {
        ++asked;
        if (positions.empty()) return false;
        position = positions.front();
        positions.pop_front();
        return true;
    }
    bool EditRecDV(QWidget*, trecdv& rec) override {
        ++asked;
        seenDV = rec;
        if (!dvEdit) return false;
        return dvEdit(rec);
    }
    bool EditRecCO(QWidget*, trecco& rec) override {
        ++asked;
        seenCO = rec;
        if (!coEdit) return false;
        return coEdit(rec);
    }
    bool InputOtdelPod(QWidget*, std::string& otdel, std::string& pod, bool) override {
        ++asked;
        seenOtdel = otdel;
        seenPod = pod;
        if (numbers.empty()) return false;
        otdel = numbers.front().first;
        pod = numbers.front().second;
        numbers.pop_front();
        return true;
    }
    bool InputOtdel(QWidget*, std::string& otdel) override {
        ++asked;
        seenOtdel = otdel;
        if (numbers.empty()) return false;
        otdel = numbers.front().first;
        numbers.pop_front();
        return true;
    }
    bool PickNomCode(QWidget*, tafile*, std::string& code, int list, std::string& name) override {
        ++asked;
        lists.push_back(list);
        if (picking) picking();
        if (codes.empty()) return false;
        code = codes.front();
        codes.pop_front();
        return true;
    }
    void OpenOtdelForm(QWidget*, tafile&, const std::string& otdel) override {
        openedOtdel = otdel;
        if (child) child();
    }
    void OpenPodForm(QWidget*, tafile&, const std::string& otdel, const std::string& pod) override {
        openedOtdel = otdel;
        openedPod = pod;
        if (child) child();
    }

    int asked = 0;
    std::deque<int> positions;
    std::function<bool(trecdv&)> dvEdit;
    std::function<bool(trecco&)> coEdit;
    trecdv seenDV;
    trecco seenCO;
    std::deque<std::pair<std::string, std::string>> numbers;
    std::string seenOtdel, seenPod;
    std::deque<std::string> codes;
    std::vector<int> lists;
    std::function<void()> child;
    // What the user does in the nomenclature browser before picking a code.
    std::function<void()> picking;
    std::string openedOtdel, openedPod;
};

class FormFixture : public ForestFixture {
protected:
    void SetUp() override {
        ForestFixture::SetUp();
        AddOtdel("   12", 3);
        AddOtdel("    7", 3);
        AddPod("   12", A(), 3, 1);
        AddPod("   12", B(), 3, 1);
        AddPod("   12", PodKey("1"), 3, 1);
        AddPod("    7", A(), 3, 1);
        AddDV("   12", A(), 1, 11);
        AddDV("   12", A(), 2, 12);
        Square("12", AnsiToOemStr(U("а")), 0, 0, 100);
        Square("12", AnsiToOemStr(U("б")), 100, 0, 100);
        Square("7", AnsiToOemStr(U("а")), 0, 100, 100);
    }
    // In the nomenclature browser of a project list (forest units, land territories), the
    // user renumbers the code `from` to `to` through its number dialog.
    void RenumberInBrowser(QWidget* owner, int list, const std::string& from, const QString& to) {
        TfSearchEdit browser(owner, list, &doc, from, true);
        QTimer::singleShot(0, [to] {
            auto* renumber = qobject_cast<Tfrenomtu*>(QApplication::activeModalWidget());
            ASSERT_NE(renumber, nullptr);
            renumber->eNew->setText(to);
            renumber->OkClick();
        });
        ASSERT_EQ(browser.CurrentCode(), from);
        browser.RenumberClick();
    }
    // Where the first row of a table of the project begins (its header's length): a limit on
    // the size of written files there fails every write of that table's rows, and of any
    // table's rows that lie further into their files.
    uint64_t FirstRowOffset(const std::string& table) const {
        const std::optional<std::filesystem::path> file = FindTableFile(std::filesystem::path(folder) / table);
        EXPECT_TRUE(file) << table;
        if (!file) return 0;
        const std::string bytes = ReadBytes(*file);
        return bytes.size() < 10 ? 0 : uint8_t(bytes[8]) | uint64_t(uint8_t(bytes[9])) << 8;
    }
    static std::string A() { return PodKey(U("а")); }
    static std::string B() { return PodKey(U("б")); }

    tscriptedforestdialogs script;
    ScopedForestDialogs scriptScope{script};
};

} // namespace qm::test
