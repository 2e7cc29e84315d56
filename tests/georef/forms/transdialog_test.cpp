// The transformation dialog offscreen, on documents built in code: the run button by used
// control points, the pair rules of "Проекции", answers No, the point grid converted and
// read through the dialog, and the control-point editor.
#include "georef/forms/transdialog.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/qt/uitext.h"
#include "geo/coordtrans.h"
#include "georef/transform/maptrans.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/tempdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include <optional>

namespace qm {
namespace {

class TransDialog : public ::testing::Test {
protected:
    TransDialog() {
        ResetEngine();
        ResetNomenclature();
        Engine().DecimalSeparator = '.';
        scope.emplace(dialogs); // after ResetEngine, which forgets installed dialogs
        EXPECT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/coordtrans.txt").ok());
        doc.FileName = dir.Folder() + "LES1.A";
        doc.Origin = {8500000, 4700000};
        doc.CoordSystem = 4;
        tline* made = nullptr;
        NewLine(made, doc.Points.get());
        made->First = doc.Points->AddPoint(0, 0);
        made->Last = doc.Points->AddPoint(1000, 500);
        made->CalcBounds();
        doc.InsertLine(made, 2);
        line = made;
    }
    ~TransDialog() override {
        scope.reset();
        ResetEngine();
        ResetNomenclature();
    }
    test::TempDir dir;
    tafile doc{nullptr};
    tline* line = nullptr;
    tmaptrans trans;
    ScriptedDialogs dialogs;
    std::optional<DialogsScope> scope;
};

TEST_F(TransDialog, RunButtonNeedsThreeUsedControlPoints) {
    trans.points.emplace_back("1", 0, 0, 10, 0);
    trans.points.emplace_back("2", 100, 0, 110, 0);
    Tfedittrans dialog(doc, trans, {});
    EXPECT_FALSE(dialog.RunButton()->isEnabled());
    EXPECT_EQ(dialog.ControlGrid()->rowCount(), 2);
    EXPECT_EQ(dialog.ControlGrid()->item(1, 2)->text(), QString("4700000.000"));
    EXPECT_EQ(dialog.ControlGrid()->item(1, 3)->text(), QString("8500100.000"));
    trans.points.emplace_back("3", 0, 100, 10, 100);
    trans.points[2].used = 0;
    trans.points.emplace_back("4", 0, 0, 0, 0);
    dialog.ToggleUsed(2); // the grid is shown again with the points added
    EXPECT_EQ(dialog.ControlGrid()->rowCount(), 4);
    EXPECT_TRUE(dialog.RunButton()->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("афинна трансформация по 4 точки"));
    dialog.SetKind(1);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("хелмертова трансформация по 4 точки"));
}

TEST_F(TransDialog, AnsweringNoClosesWithRunAndChangesNothing) {
    trans.shiftx = 100;
    Tfedittrans dialog(doc, trans, {}, tpTranslate);
    EXPECT_EQ(dialog.RunButton()->text(), QString::fromUtf8("Транслация"));
    dialogs.answers = {mrNo};
    dialog.RunClick();
    EXPECT_EQ(dialog.result(), TransResultRun);
    EXPECT_EQ(line->LastPoint().x, 1000);
    EXPECT_EQ(dialogs.asked.at(0).text, W1251("Действително ли желаете да направите транслация  на файла?"));

    Tfedittrans again(doc, trans, {}, tpTranslate);
    QLineEdit* east = again.Edit("Отместване Изток");
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(east->text(), QString("100.000"));
    east->setText("25.5");
    emit east->editingFinished();
    east->setText("x");
    emit east->editingFinished(); // not a number: the old value stays
    EXPECT_EQ(trans.shiftx, 25.5);
    dialogs.answers = {mrYes};
    again.RunClick();
    EXPECT_EQ(again.result(), TransResultRun);
    EXPECT_FLOAT_EQ(line->LastPoint().x, 1025.5f);
}

TEST_F(TransDialog, ProjectionsPairRules) {
    Tfedittrans dialog(doc, trans, {}, tpProjections);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Координатни системи"));
    EXPECT_EQ(dialog.RunButton()->text(), QString::fromUtf8("Трансформация на файла"));
    EXPECT_EQ(dialog.SourceList()->currentIndex(), 5); // the document's system + 1
    struct tcase {
        int source, target;
        bool run, geo;
    };
    for (const tcase& c :
         {tcase{0, 10, false, false}, tcase{3, 10, true, false}, tcase{4, 10, true, false}, tcase{8, 9, true, true},
          tcase{9, 8, true, true}, tcase{3, 4, true, false}, tcase{3, 9, true, true}, tcase{4, 9, false, true},
          tcase{6, 8, false, true}, tcase{10, 9, true, true}, tcase{4, 5, true, false}}) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        dialog.SourceList()->setCurrentIndex(c.source + 1);
        dialog.TargetList()->setCurrentIndex(c.target + 1);
        EXPECT_EQ(dialog.RunButton()->isEnabled(), c.run);
        EXPECT_EQ(dialog.GeoBox()->isEnabled(), c.geo);
    }
    dialog.Pages()->setCurrentIndex(tpTranslate); // leaving the page keeps the target
    Tfedittrans again(doc, trans, {}, tpProjections);
    EXPECT_EQ(again.TargetList()->currentIndex(), 6);
}

TEST_F(TransDialog, PointGridIsReadAndConvertedThroughTheDialog) {
    const std::string file = dir.Folder() + "pts.txt";
    test::WriteBytes(file, "points\r\n1 4700000 8500000\r\n2 4900000 9000000\r\n");
    ttranshooks hooks;
    hooks.OpenFile = [&](const std::string&, const std::string&, int& index) {
        index = 1;
        return file;
    };
    Tfedittrans dialog(doc, trans, hooks, tpProjections);
    dialog.ReadPointsClick();
    ASSERT_EQ(dialog.PointGrid()->rowCount(), 2);
    EXPECT_EQ(dialog.FileLabel()->text(), FromAnsi(W1251("Файл=") + file));
    dialog.SetPair(4, 10);
    ASSERT_TRUE(dialog.PointsButton()->isEnabled());
    dialog.PointsClick();
    EXPECT_EQ(dialog.PointGrid()->item(0, pcNewX)->text(), QString("    20000.000"));
    EXPECT_EQ(dialog.PointGrid()->item(0, pcComment)->text(), QString("8"));
    EXPECT_EQ(dialog.PointGrid()->item(1, pcComment)->text(), QString::fromUtf8("x y извън областта"));
    // A typed cell goes into the list.
    dialog.PointGrid()->item(1, pcNumber)->setText("B");
    EXPECT_EQ(dialog.PointList().Grid.Cell(pcNumber, 2), "B");
}

// A point file with a line that holds no point: the others are read and the line is named.
TEST_F(TransDialog, PointFileLinesThatAreNotReadAreNamed) {
    const std::string file = dir.Folder() + "leica.txt";
    test::WriteBytes(file, "P1,42 30 5.5000 N,23 15 10.2500 E, 0.0\r\nP2,42 31\r\nP3,42 32 0 N,23 16 0 E, 0.0\r\n");
    ttranshooks hooks;
    hooks.OpenFile = [&](const std::string&, const std::string&, int& index) {
        index = 6;
        return file;
    };
    Tfedittrans dialog(doc, trans, hooks, tpProjections);
    dialog.ReadPointsClick();
    ASSERT_EQ(dialog.PointGrid()->rowCount(), 2);
    EXPECT_EQ(dialog.PointGrid()->item(0, pcNumber)->text(), QString("P1"));
    EXPECT_EQ(dialog.PointGrid()->item(1, pcNumber)->text(), QString("P3"));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text), "Ред 2 на файла не е точка и не е прочетен.");
}

// A control-point file in absolute UTM coordinates on a UTM map: the reference point is
// subtracted, and the user is told; a file of offsets is taken as it is.
TEST_F(TransDialog, ControlPointFileInUtmIsTakenAsAbsoluteAndSaysSo) {
    doc.CoordSystem = 9;
    doc.Origin = {325000, 4610000};
    struct tcase {
        const char* text;
        double oldx, oldy, newx, newy; // of the first point, offsets
        const char* said;
    };
    const tcase cases[] = {
        {"2\r\n1 4612345.10 325432.20 4612346.10 325433.70\r\n2 4611000 326000 4611001 326001\r\n", 432.2, 2345.1,
         433.7, 2346.1,
         "Координатите във файла са приети за абсолютни в UTM 27(6) зона 35: от тях е извадена опорната точка на "
         "картата (Изток 325000.00, Север 4610000.00)."},
        {"2\r\n1 2345.1 432.2 2346.1 433.7\r\n2 1000 1000 1001 1001\r\n", 432.2, 2345.1, 433.7, 2346.1,
         "Координатите във файла са приети за отмествания от опорната точка на картата."},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string file = dir.Folder() + "control.txt";
        test::WriteBytes(file, c.text);
        ttranshooks hooks;
        hooks.OpenFile = [&](const std::string&, const std::string&, int& index) {
            index = 1;
            return file;
        };
        Tfedittrans dialog(doc, trans, hooks);
        dialogs.asked.clear();
        dialog.ReadControlFileClick();
        ASSERT_EQ(trans.points.size(), 2u);
        EXPECT_NEAR(trans.points[0].oldx, c.oldx, 1e-6);
        EXPECT_NEAR(trans.points[0].oldy, c.oldy, 1e-6);
        EXPECT_NEAR(trans.points[0].newx, c.newx, 1e-6);
        EXPECT_NEAR(trans.points[0].newy, c.newy, 1e-6);
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text), c.said);
    }
}

// A control-point file that two systems could hold, on a 1970 K9 map whose line runs past
// control point 59134 (data/control-points): the dialog asks which one, names both, and
// reads the file in the system chosen; "Отказ" reads nothing.
TEST_F(TransDialog, ControlPointFileTwoSystemsCouldHoldIsReadAsTheUserSays) {
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    doc.CoordSystem = 3;
    doc.Origin = {8628000, 4483000};
    const std::string file = dir.Folder() + "control.txt";
    // The point's 1950 zone 8 coordinates, old and new alike.
    test::WriteBytes(file, "1\r\n59134 4608119.651 8573614.076 4608119.651 8573614.076\r\n");
    for (int answer : {2, 0}) {
        SCOPED_TRACE(answer);
        std::vector<std::string> questions, answers;
        ttranshooks hooks;
        hooks.OpenFile = [&](const std::string&, const std::string&, int& index) {
            index = 1;
            return file;
        };
        hooks.Ask = [&](std::string_view question, const std::vector<std::string>& offered, int) {
            questions.push_back(Win1251ToUtf8(question));
            for (const std::string& a : offered)
                answers.push_back(Win1251ToUtf8(a));
            return answer;
        };
        Tfedittrans dialog(doc, trans, hooks);
        dialogs.asked.clear();
        dialog.ReadControlFileClick();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("\"1950 24(3) зона 8 осн. меридиан 24\" или в \"1930 24(3) зона 8 осн. меридиан "
                                    "24\":\nи в двете лежат върху картата"),
                  std::string::npos)
            << questions[0];
        EXPECT_EQ(answers, (std::vector<std::string>{"1950 24(3) зона 8 осн. меридиан 24",
                                                     "1930 24(3) зона 8 осн. меридиан 24", "Отказ"}));
        ASSERT_EQ(dialogs.asked.size(), 1u);
        const std::string said = Win1251ToUtf8(dialogs.asked[0].text);
        if (answer == 2) {
            EXPECT_EQ(said, "Контролните точки не са прочетени.");
            EXPECT_TRUE(trans.points.empty());
            continue;
        }
        EXPECT_EQ(said.rfind("Координатите във файла са приети за абсолютни в 1950 24(3) зона 8 осн. меридиан 24 и са "
                             "преобразувани в 1970 зона K9",
                             0),
                  0u)
            << said;
        ASSERT_EQ(trans.points.size(), 1u);
        // Where the K9 table puts the point.
        EXPECT_NEAR(trans.points[0].oldx, 8628359.095 - 8628000, 0.2);
        EXPECT_NEAR(trans.points[0].oldy, 4483128.257 - 4483000, 0.2);
    }
}

// A control-point file whose points lie away from a UTM 35 map's line past control point
// 59134: its 1970 K9 values of point 57715 (data/control-points), some 9 km out, and values of
// the map's own system 25 km north of the line. The dialog tells how far out the file lies
// and asks, "Не" preselected, whether to take it all the same: for both alike. "Не" reads
// nothing, "Да" reads the file (converted from K9, or as the map's own) where it lies.
TEST_F(TransDialog, AControlPointFileFarFromTheMapMayBeTakenAllTheSame) {
    doc.CoordSystem = 9;
    doc.Origin = {323000, 4607500};
    const struct {
        const char* name;
        const char* text;
        const char* question; // its start
        const char* taken;    // the start of what is said when it is taken
    } files[] = {
        {"1970 K9", "1\r\n57715 4491926.676 8624906.288 4491926.676 8624906.288\r\n",
         "Координатите във файла приличат на координати в система \"1970 зона K9\", но в системата на картата \"UTM "
         "27(6) зона 35\" лежат на ",
         "Координатите във файла са приети за абсолютни в 1970 зона K9 и са преобразувани в UTM"},
        {"the map's own", "2\r\n1 4633250 323500 4633250 323500\r\n2 4633000 324500 4633000 324500\r\n",
         "Координатите във файла приличат на координати в системата на картата \"UTM 27(6) зона 35\", но лежат на 25 "
         "км от нея.",
         "Координатите във файла са приети за абсолютни в UTM 27(6) зона 35: от тях е извадена опорната точка"},
    };
    const std::string file = dir.Folder() + "control.txt";
    for (const auto& f : files) {
        test::WriteBytes(file, f.text);
        for (int answer : {1, 0}) {
            SCOPED_TRACE(std::string(f.name) + ", answer " + std::to_string(answer));
            std::vector<std::string> questions;
            int preselected = -2;
            ttranshooks hooks;
            hooks.OpenFile = [&](const std::string&, const std::string&, int& index) {
                index = 1;
                return file;
            };
            hooks.Ask = [&](std::string_view question, const std::vector<std::string>& offered, int pre) {
                questions.push_back(Win1251ToUtf8(question));
                EXPECT_EQ(offered.size(), 2u);
                preselected = pre;
                return answer;
            };
            trans.points.clear();
            Tfedittrans dialog(doc, trans, hooks);
            dialogs.asked.clear();
            dialog.ReadControlFileClick();
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].rfind(f.question, 0), 0u) << questions[0];
            EXPECT_TRUE(questions[0].ends_with(" км от нея.\nДа бъдат ли приети въпреки това?")) << questions[0];
            EXPECT_EQ(preselected, 1);
            ASSERT_EQ(dialogs.asked.size(), 1u);
            const std::string said = Win1251ToUtf8(dialogs.asked[0].text);
            if (answer == 1) {
                EXPECT_EQ(said, "Контролните точки не са прочетени.");
                EXPECT_TRUE(trans.points.empty());
                continue;
            }
            EXPECT_EQ(said.rfind(f.taken, 0), 0u) << said;
            ASSERT_FALSE(trans.points.empty());
            EXPECT_GT(std::hypot(trans.points[0].oldx - 500, trans.points[0].oldy - 250), 5000) << "where it lies";
        }
    }
    // The map's own taken: offsets from the reference point, as the file gives them.
    ASSERT_EQ(trans.points.size(), 2u);
    EXPECT_NEAR(trans.points[0].oldx, 500, 1e-6);
    EXPECT_NEAR(trans.points[0].oldy, 25750, 1e-6);
}

TEST_F(TransDialog, PointEditorRefusesEmptyFieldsAndTakesNumbers) {
    TfEditTransPoint editor(1, 2, 3, 4);
    editor.Field(0)->clear();
    editor.OkClick();
    EXPECT_EQ(editor.result(), 0);
    EXPECT_EQ(dialogs.asked.at(0).text, W1251("Моля попълнете всички полета или натиснете бутона \"ОТКАЗ\"."));
    editor.Field(0)->setText("4712345.5");
    editor.OkClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.Value(0), 4712345.5);
    EXPECT_EQ(editor.Value(3), 4);
}

} // namespace
} // namespace qm
