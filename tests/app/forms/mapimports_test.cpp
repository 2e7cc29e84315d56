// The map window's imports, reference points and extent on the demo map, offscreen.
#include "app/commands.h"
#include "app/forms/editref.h"
#include "app/forms/graphparams.h"
#include "app/forms/mapimports.h"
#include "app/forms/maprasters.h"
#include "app/forms/optionsdlg.h"
#include "app/typeparams.h"
#include "core/pointregistry.h"
#include "geo/coordtrans.h"
#include "georef/forms/rasterdlg.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "georef/raster/imagecodecs.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/expectrect.h"
#include "tests/support/fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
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
    static void ClickButton(QDialog& dialog, const QString& text) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text) b->click();
    }
    // The item of "Обекти" › "Растери" of that name; none when there is none.
    QAction* RasterMenuItem(const QString& name) {
        for (QAction* item : form->Menu(QStringLiteral("Обекти"))->actions())
            if (item->text() == QStringLiteral("Растери") && item->menu())
                for (QAction* sub : item->menu()->actions())
                    if (sub->text() == name) return sub;
        return nullptr;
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

// Survey points of another national system: a real 1970 K9 pair (control point 59134 of
// data/control-points, 2.6 km from the demo's reference point) is converted into the demo's
// UTM zone 35 and lands where PROJ puts the point (cs2cs from its BGS 2005 coordinates:
// easting 323 471.5642, northing 4 607 943.5165); the same point's 1950 zone 8 pair, which has
// no conversion to UTM 35, is refused naming that system and the 1930 zone 8, whose values lie
// 360 m from it, and nothing is read; its 1970 K7 pair is taken as K7's.
TEST_F(DemoImports, PointsOfAnotherSystemAreConvertedOrRefusedNamingIt) {
    ASSERT_EQ(Doc().CoordSystem, 9);
    // The conversions as the program reads them at start-up from its folder.
    ASSERT_TRUE(InitCoordSystems(Engine().ProgramFolder + CoordTransFileName).ok());
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    const std::string file = dir.Folder() + "points.txt";
    test::WriteBytes(file, "59134 4483128.257 8628359.095\r\n");
    const int32_t before = Doc().Points->Count();
    dialogs.asked.clear();
    ReadTextImport(*Window(), tiPoints, file);
    ASSERT_EQ(Doc().Points->Count(), before + 1);
    const tpointrec& p = Doc().Points->Rec(before);
    EXPECT_NEAR(p.x + Doc().Origin.X, 323471.5642, 0.2);
    EXPECT_NEAR(p.y + Doc().Origin.Y, 4607943.5165, 0.2);
    EXPECT_EQ(p.data, 59134);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text)
                  .find("1 точка е приета в абсолютни координати в 1970 зона K9, преобразувани в UTM 27(6) зона 35"),
              std::string::npos)
        << Win1251ToUtf8(dialogs.asked[0].text);

    Doc().Saved = 1;
    test::WriteBytes(file, "59134 4608119.651 8573614.076\r\n");
    dialogs.asked.clear();
    ReadTextImport(*Window(), tiPoints, file);
    EXPECT_EQ(Doc().Points->Count(), before + 1);
    EXPECT_EQ(Doc().Saved, 1);
    EXPECT_EQ(test::DialogTexts(dialogs),
              std::vector<std::string>{"Координатите на ред 1 приличат на координати в система \"1950 24(3) зона 8 "
                                       "осн. меридиан 24\" или \"1930 24(3) зона 8 осн. меридиан 24\", за които няма "
                                       "преобразуване в системата на картата \"UTM 27(6) зона 35\". Точките не са "
                                       "прочетени."});

    // The point's 1970 K7 pair (its K7 table row) is the K7 reading's, which lands on the
    // map; read as K5 it would lie 40.8 km off.
    test::WriteBytes(file, "59134 4507133.87 9391126.738\r\n");
    dialogs.asked.clear();
    ReadTextImport(*Window(), tiPoints, file);
    ASSERT_EQ(Doc().Points->Count(), before + 2);
    const tpointrec& k7 = Doc().Points->Rec(before + 1);
    EXPECT_NEAR(k7.x + Doc().Origin.X, 323471.5642, 0.2);
    EXPECT_NEAR(k7.y + Doc().Origin.Y, 4607943.5165, 0.2);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(Win1251ToUtf8(dialogs.asked[0].text).find("в 1970 зона K7, преобразувани в UTM 27(6) зона 35"),
              std::string::npos)
        << Win1251ToUtf8(dialogs.asked[0].text);
    ASSERT_TRUE(WaitIdle());
}

// "Растери" › "Нов" with a TIFF that has no world file, its four points edited,
// "трансформация" › "Да": the raster is resampled, the dialog comes back, and once it is
// closed the main window takes input again: no modal window is left and a click on the
// menu bar, which a blocked window would drop, opens its menu.
TEST_F(DemoImports, GeoreferencingARasterByPointsLeavesTheWindowTakingInput) {
    const std::string tif = dir.Folder() + "scan.tif";
    fs::copy_file(test::FixturePath("raster/lzw.tif"), tif);
    SetRasterChooser([tif](TMapWindow&) { return QStringList{QString::fromStdString(tif)}; });
    QAction* newRaster = RasterMenuItem(QStringLiteral("Нов"));
    ASSERT_NE(newRaster, nullptr);
    // The user at the dialog: first the four points and "трансформация", then OK.
    int step = 0, shown = 0;
    tbit* raster = nullptr;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, Window(), [&] {
        auto* dialog = qobject_cast<TrastersDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (step == 0) {
            ++shown;
            raster = dialog->Current();
            ASSERT_EQ(dialog->Grid->rowCount(), 4);
            const char* cells[4][2] = {{"325000,00", "4610010,25"},
                                       {"325005,50", "4610084,67"},
                                       {"325140,00", "4610084,67"},
                                       {"325135,47", "4609995,75"}};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c)
                    dialog->Grid->item(r, 4 + c)->setText(QString::fromLatin1(cells[r][c]));
            dialogs.answers = {mrYes};
            step = 1;
            dialog->TransformButton->click();
        } else if (step == 1 && raster && raster->Changed) {
            ++shown;
            step = 2;
            ClickButton(*dialog, QStringLiteral("OK"));
        }
    });
    user.start(20);
    newRaster->trigger();
    user.stop();
    SetRasterChooser({});
    EXPECT_EQ(shown, 2) << "the dialog comes back after the transformation";
    ASSERT_EQ(RastersOf(Doc()).Count(), 1);
    EXPECT_EQ(RastersOf(Doc()).At(0)->RefPoints.size(), 4u);
    EXPECT_NEAR(RastersOf(Doc()).At(0)->RefPoints[0]->Y + Doc().Origin.Y, 4610010.25, 0.01);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    QMenuBar* bar = form->menuBar();
    const QRect file = bar->actionGeometry(bar->actions().front());
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, bar->mapTo(form.get(), file.center()));
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
    QApplication::activePopupWidget()->close();
    Doc().Saved = 1;
    ASSERT_TRUE(WaitIdle());
}

// "Растери" › "Редакция" on the demo map, "Нов растер" with a picture named as another map's
// raster of the system, then Cancel: the other map's tile file, which the new picture is not
// tiled over, is as that map left it.
TEST_F(DemoImports, CancelInTheRasterDialogLeavesAnotherMapsTileFileOfTheNameAsItWas) {
    tafile other(nullptr);
    other.Origin = Doc().Origin;
    other.CoordSystem = Doc().CoordSystem;
    // Two pictures of one name: a wide grey one, a tall white one.
    auto picture = [](const std::string& path, int32_t w, int32_t h, uint32_t pixel) {
        trasterimage image = trasterimage::Make(w, h).value();
        std::fill(image.pixels.begin(), image.pixels.end(), pixel);
        test::WriteBytes(path, EncodeBmp(image));
    };
    const std::string mine = dir.Folder() + "orto.bmp";
    picture(mine, 300, 40, 0xFF808080u);
    auto placed = RastersOf(other).AddImage(mine);
    ASSERT_TRUE(placed.ok()) << placed.status().message();
    const std::string tiles = placed.value()->TileFileName();
    const std::string bytes = test::ReadBytes(tiles);
    fs::create_directories(dir.path / "new");
    const std::string newer = (dir.path / "new" / "orto.bmp").string();
    picture(newer, 40, 300, 0xFFFFFFFFu);
    SetRasterChooser([newer](TMapWindow&) { return QStringList{QString::fromStdString(newer)}; });
    QAction* edit = RasterMenuItem(QStringLiteral("Редакция"));
    ASSERT_NE(edit, nullptr);
    bool added = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, Window(), [&] {
        auto* dialog = qobject_cast<TrastersDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || added) return;
        added = true;
        dialog->NewRaster();
        EXPECT_EQ(test::ReadBytes(tiles), bytes) << "the new picture was tiled over the file";
        ClickButton(*dialog, QStringLiteral("Cancel"));
    });
    user.start(20);
    edit->trigger();
    user.stop();
    SetRasterChooser({});
    ASSERT_TRUE(added);
    EXPECT_FALSE(RastersOf(Doc()).Holds("orto.bmp"));
    EXPECT_EQ(test::ReadBytes(tiles), bytes) << "the other map's tile file as it was";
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
             // The new command waits for its own points; the test leaves it again once it
             // does (a command that never waits leaves the outer wait to fail).
             auto* leave = new QTimer(Window());
             QObject::connect(leave, &QTimer::timeout, Window(), [&, leave] {
                 if (Child().Command() != cmLineNew || !Child().WaitingForPoint()) return;
                 leave->stop();
                 leave->deleteLater();
                 lineWaits = true;
                 form->Setcommand(cmNone);
             });
             leave->start(10);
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
            EXPECT_EQ(
                test::DialogTexts(dialogs),
                std::vector<std::string>{"Текущата команда е прекратена. Повторете затварянето, за да затворите."});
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
        const auto seen = OnceOnDialog<TOptionPagesDlg>(steps);
        form->ShowOptions();
        EXPECT_TRUE(*seen) << "the settings dialog did not come up";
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
