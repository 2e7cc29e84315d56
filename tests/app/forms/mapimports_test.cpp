// The map window's imports, reference points and extent on the demo map, offscreen.
#include "app/commands.h"
#include "app/forms/editref.h"
#include "app/forms/graphparams.h"
#include "app/forms/mapimports.h"
#include "app/forms/maprasters.h"
#include "app/forms/optionsdlg.h"
#include "app/typeparams.h"
#include "core/pointregistry.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/expectrect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

class DemoImports : public test::DemoFormTest {
protected:
    TMDIChild& Child() { return Window()->Child(); }
    tafile& Doc() { return *Child().CurFile(); }
    // A raster without an image whose pixel (c, r) lies at map (c, -r), with one
    // reference point at pixel (10, 20).
    trefpoint& PointOnARaster() {
        tbits& rasters = RastersOf(Doc());
        auto raster =
            std::make_unique<tbit>(tsinglerect{0, -100, 100, 0}, dir.Folder() + "none.tif", rasters.Owner.get(), false);
        raster->RefPoints.push_back(std::make_unique<trefpoint>(10, 20, raster.get(), 5.0f, 6.0f));
        tbit* held = raster.get();
        EXPECT_EQ(rasters.Insert(std::move(raster)), nullptr);
        return *held->RefPoints.front();
    }
};

TEST_F(DemoImports, AddingAFileOfAnotherFolderResetsTheSavedViews) {
    const std::string demo = Doc().FileName;
    Child().ZoomByFactor(0.25);
    Child().SaveView(3);
    const tsinglerect saved = Child().SavedView(3);
    const std::string same = fs::path(demo).parent_path() / "copy.A";
    fs::copy_file(demo, same);
    AddMapFile(*Window(), same);
    test::ExpectRect(Child().SavedView(3), saved.Left, saved.Top, saved.Right, saved.Bottom);
    fs::create_directories(dir.path / "other");
    const std::string other = (dir.path / "other" / "copy.A").string();
    fs::copy_file(demo, other);
    AddMapFile(*Window(), other);
    const tsinglerect b = Doc().Bounds;
    test::ExpectRect(Child().SavedView(3), b.Left, b.Top, b.Right, b.Bottom);
    EXPECT_EQ(Doc().Saved, 0);
    ASSERT_TRUE(WaitIdle());
}

// The demo map lies in UTM zone 35: survey points in real coordinates are placed on it, not
// 4,6 million metres away, and the user is told how they were taken.
TEST_F(DemoImports, PointsInRealUtmCoordinatesLandOnTheMapAndTheUserIsTold) {
    ASSERT_EQ(Doc().CoordSystem, 9);
    const double east = Doc().Origin.X, north = Doc().Origin.Y;
    const std::string file = dir.Folder() + "points.txt";
    test::WriteBytes(file, "1 " + std::to_string(north + 500) + " " + std::to_string(east + 250) + "\r\n");
    const int32_t before = Doc().Points->Count();
    dialogs.asked.clear();
    ReadTextImport(*Window(), tiPoints, file);
    ASSERT_EQ(Doc().Points->Count(), before + 1);
    EXPECT_FLOAT_EQ(Doc().Points->Rec(before).x, 250);
    EXPECT_FLOAT_EQ(Doc().Points->Rec(before).y, 500);
    EXPECT_EQ(Doc().Origin.X, east);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("1 точка е приета в абсолютни координати в UTM 27(6) зона 35"),
              std::string::npos)
        << Win1251ToUtf8(dialogs.asked[0].text);
    Doc().Saved = 1;
    ASSERT_TRUE(WaitIdle());
}

TEST_F(DemoImports, ACancelledMoveRestoresTheReferencePoint) {
    trefpoint& point = PointOnARaster();
    // At each point capture: an Escape first (a null point), then a click in the middle.
    std::deque<QPoint> steps = {{}, {Window()->width() / 2, Window()->height() / 2}};
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, Window(), [&] {
        if (steps.empty() || !Child().WaitingForPoint() || Child().Painting()) return;
        const QPoint p = steps.front();
        steps.pop_front();
        if (p.isNull())
            QTest::keyClick(Window(), Qt::Key_Escape);
        else
            QTest::mouseClick(Window(), Qt::LeftButton, {}, p);
    });
    user.start(50);
    EXPECT_FALSE(MoveRefPoint(*Window(), point));
    EXPECT_EQ(point.Column, 10);
    EXPECT_EQ(point.Row, 20);
    EXPECT_FALSE(point.Owner->PointsEdited);

    Doc().Saved = 1;
    EXPECT_TRUE(MoveRefPoint(*Window(), point));
    EXPECT_TRUE(point.Column != 10 || point.Row != 20);
    EXPECT_TRUE(point.Owner->PointsEdited);
    EXPECT_EQ(Doc().Saved, 0);
    ASSERT_TRUE(WaitIdle());
}

// The reference-point commands through the window's own point loop, as a user leaves them:
// each way out ends the command, nothing starts it again, and the map keeps its changes.
TEST_F(DemoImports, ReferencePointCommandsEndOnEveryWayOut) {
    trefpoint& point = PointOnARaster();
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    const QPoint middle(Window()->width() / 2, Window()->height() / 2);
    bool lineWaits = false;
    struct Case {
        const char* name;
        uint8_t command;
        std::function<void()> out;
        uint8_t after;
    };
    const Case cases[] = {
        {"a right click", cmRefPointEdit, [&] { QTest::mouseClick(Window(), Qt::RightButton, {}, middle); }, cmNone},
        {"Esc", cmRefPointMove, [&] { QTest::keyClick(Window(), Qt::Key_Escape); }, cmNone},
        {"the new-line button", cmRefPointEdit,
         [&] {
             form->Action(QStringLiteral("tblinenew"))->trigger();
             // The new command waits for its own points; the test leaves it again.
             QTimer::singleShot(300, Window(), [&] {
                 lineWaits = Child().Command() == cmLineNew && Child().WaitingForPoint();
                 form->Setcommand(cmNone);
             });
         },
         cmNone},
        {"closing the window", cmRefPointMove, [&] { sub->close(); }, cmNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc().Saved = 0;
        dialogs.asked.clear();
        bool done = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, Window(), [&] {
            if (done || !Child().WaitingForPoint() || Child().Painting()) return;
            done = true;
            c.out();
        });
        user.start(50);
        form->Setcommand(c.command);
        ASSERT_TRUE(WaitFor([&] { return done && Child().Command() == c.after; }));
        user.stop();
        ASSERT_EQ(form->MapWindows().size(), 1);
        EXPECT_EQ(Doc().Saved, 0);
        EXPECT_FALSE(Child().WaitingForPoint());
        if (std::string(c.name) == "the new-line button") {
            EXPECT_TRUE(lineWaits);
        }
        if (std::string(c.name) == "closing the window") {
            EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{"Завършете текущата команда"});
        }
        ASSERT_TRUE(WaitIdle());
    }

    // A click picks the point: command 68 moves it to the next click, command 67 opens its
    // dialog; Esc at the next capture ends each.
    std::deque<QPoint> clicks;
    QString opened;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, Window(), [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
            return;
        }
        if (!Child().WaitingForPoint() || Child().Painting()) return;
        if (clicks.empty()) {
            QTest::keyClick(Window(), Qt::Key_Escape);
            return;
        }
        QTest::mouseClick(Window(), Qt::LeftButton, {}, clicks.front());
        clicks.pop_front();
    });
    user.start(50);
    clicks = {middle};
    form->Setcommand(cmRefPointEdit);
    ASSERT_TRUE(WaitFor([&] { return clicks.empty() && Child().Command() == cmNone; }));
    EXPECT_EQ(opened, QStringLiteral("qm::Tfeditref"));
    EXPECT_EQ(point.Column, 10);

    opened.clear();
    clicks = {middle, {middle.x() + 40, middle.y() + 30}};
    form->Setcommand(cmRefPointMove);
    ASSERT_TRUE(WaitFor([&] { return clicks.empty() && Child().Command() == cmNone; }));
    EXPECT_TRUE(point.Column != 10 || point.Row != 20);
    EXPECT_TRUE(point.Owner->PointsEdited);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DemoImports, TheReferencePointDialogTakesTypedCoordinates) {
    trefpoint& point = PointOnARaster();
    point.Number = 3;
    Tfeditref dialog(nullptr, point, 1000.0, 2000.0);
    EXPECT_EQ(dialog.East()->text(), QStringLiteral("     1005.00"));
    dialog.East()->setText(QStringLiteral("abc"));
    dialog.North()->setText(QStringLiteral(" 2010,5 "));
    dialog.accept();
    EXPECT_FLOAT_EQ(point.X, 5.0f);
    EXPECT_FLOAT_EQ(point.Y, 10.5f);
}

TEST_F(DemoImports, ExtensionRecomputesTheBoundsAfterYes) {
    const tsinglerect full = Doc().Bounds;
    Doc().Bounds = {0, 0, 1, 1};
    dialogs.answers.push_back(mrNo);
    ExtendGraphics(*Window());
    test::ExpectRect(Doc().Bounds, 0, 0, 1, 1);
    dialogs.answers.push_back(mrYes);
    ExtendGraphics(*Window());
    // The elements' own extent, which the file's stored bounds round outwards.
    test::ExpectRect(Doc().Bounds, full.Left, full.Top, full.Right, full.Bottom, 1.0f);
    ASSERT_TRUE(WaitIdle());
}

// The settings dialog over the demo: OK applies the scale, a visibility switch and a line
// type; Cancel drops what waits for OK and keeps what was applied at once.
TEST_F(DemoImports, SettingsDialogChangesScaleVisibilityAndALineTypeOfTheDemo) {
    ASSERT_TRUE(Nom().PlotLinesB);
    auto act = [this](std::function<void(TOptionPagesDlg&)> steps) {
        QTimer::singleShot(100, form.get(), [steps] {
            auto* dlg = qobject_cast<TOptionPagesDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            steps(*dlg);
        });
        form->ShowOptions();
    };
    act([](TOptionPagesDlg& dlg) {
        dlg.Edit(QStringLiteral("&Мащаб:"))->setText(QStringLiteral("5000"));
        emit dlg.Edit(QStringLiteral("&Мащаб:"))->editingFinished();
        dlg.Check(QStringLiteral("Линии"))->setChecked(false);
        dlg.RunEditor = [](QDialog& d) {
            auto& editor = static_cast<Tfgraphparams&>(d);
            editor.Field(QStringLiteral("Дебелина"))->setText(QStringLiteral("0,9"));
            editor.accept();
            return editor.result();
        };
        dlg.EditType(pkLines, 2);
        dlg.accept();
    });
    EXPECT_EQ(Engine().CurrentScale, 5000);
    EXPECT_FALSE(Nom().PlotLinesB);
    EXPECT_FLOAT_EQ(Nom().LineTypes[2].Width, 0.9f);
    EXPECT_FLOAT_EQ(Nom().LineTypes[2].ScaledWidth, 4.5f);
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("1:5000"));

    act([](TOptionPagesDlg& dlg) {
        dlg.Check(QStringLiteral("Линии"))->setChecked(true);
        dlg.Edit(QStringLiteral("&Мащаб:"))->setText(QStringLiteral("25000"));
        emit dlg.Edit(QStringLiteral("&Мащаб:"))->editingFinished();
        dlg.reject();
    });
    EXPECT_FALSE(Nom().PlotLinesB);
    EXPECT_EQ(Engine().CurrentScale, 25000);
    ASSERT_TRUE(WaitIdle());
}

TEST_F(DemoImports, FilePageShowsAndChangesTheDocument) {
    TOptionPagesDlg dlg(&Doc());
    int page = -1;
    for (int i = 0; i < dlg.Pages()->count(); ++i)
        if (dlg.Pages()->tabText(i) == QStringLiteral("Файл")) page = i;
    ASSERT_GE(page, 0);
    dlg.Pages()->setCurrentIndex(page);
    const double east = Doc().Origin.X;
    EXPECT_EQ(dlg.Edit(QStringLiteral("Реф. точка Изток"))->text(), QString::number(east, 'f', 2));
    dlg.Edit(QStringLiteral("Реф. точка Изток"))->setText(QString::number(east + 100, 'f', 2));
    dlg.Pages()->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(Doc().Origin.X, east + 100);
    EXPECT_EQ(Doc().Saved, 0);
    // A point the map file could not carry is kept out, as a number that does not convert.
    for (const char* far : {"1e300", "-2e30"}) {
        dlg.Pages()->setCurrentIndex(page);
        dlg.Edit(QStringLiteral("Реф. точка Север"))->setText(QString::fromLatin1(far));
        dlg.Pages()->setCurrentIndex(0);
        EXPECT_LT(std::fabs(Doc().Origin.Y), 1e8) << far;
    }
    // The grid button makes the plan-square grid into the document's lines after Yes.
    const int32_t lines = Doc().LineCount();
    dialogs.answers.push_back(mrYes);
    dlg.findChild<QPushButton*>(QStringLiteral("gridButton"))->click();
    EXPECT_GT(Doc().LineCount(), lines);
    EXPECT_FALSE(Nom().PlotNet);
    EXPECT_FALSE(dlg.Check(QStringLiteral("Планквадратна мрежа"))->isChecked());
    TOptionPagesDlg none(nullptr);
    for (int i = 0; i < none.Pages()->count(); ++i)
        EXPECT_NE(none.Pages()->tabText(i), QStringLiteral("Файл"));
}

} // namespace
} // namespace qm
