// The main window's items that act on their own, on the demo: copy, help, archive, grid
// crosses, the tree-species correction, the data test, the layer and display switches,
// the window caption, F6 and Alt+F6, the cadastre imports' filters and windows, and the recent
// files.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/palettes.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "platform/dbase/dbftable.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class MenuItems : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString& filter, bool) {
            filters << filter;
            return chosen;
        };
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    QAction* Action(const char* name) {
        QAction* a = form->Action(QString::fromUtf8(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    void Trigger(const char* name) {
        if (QAction* a = Action(name)) a->trigger();
    }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    int LineCount() {
        int n = 0;
        for (const auto& chain : Doc().LineChains)
            for (tline* l = chain.Head; l; l = l->Next)
                ++n;
        return n;
    }
    QStringList chosen;
    QStringList filters;
};

TEST_F(MenuItems, CopyPutsThePictureOnTheClipboardAndHelpSaysThereIsNone) {
    Trigger("&Copy");
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), Window()->Picture().size());
    Trigger("&Помощ");
    EXPECT_TRUE(Said("Програмата няма помощен файл."));
}

TEST_F(MenuItems, ArchivingNeedsTheEnterpriseAndItsCodeThenZipsTheProject) {
    const std::string zip = dir.Folder() + "backup.zip";
    chosen = {QString::fromStdString(zip)};
    Trigger("Архивиране");
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(fs::exists(zip));
    EXPECT_GT(fs::file_size(zip), 100u);

    // An enterprise without its code, then none at all: the message says which is missing.
    const std::string code = Doc().Gs->code;
    Doc().Gs->code = "  ";
    Trigger("Архивиране");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Said("Нямате код на горско стопанство."));
    Doc().Gs->code = code;
    std::unique_ptr<tgs> gs = std::move(Doc().Gs);
    Trigger("Архивиране");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Said("Нямате дефинирано горско стопанство."));
    Doc().Gs = std::move(gs);
}

TEST_F(MenuItems, GridCrossesBecomeLinesOfTheMapInOneUndoStep) {
    const int before = LineCount();
    dialogs.answers = {mrNo};
    Trigger("Генерация на кръстове");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LineCount(), before);
    EXPECT_TRUE(Said("Желаете ли да генерирам плаквадратната мрежа в текущия файл? "));

    dialogs.answers = {mrYes};
    Trigger("Генерация на кръстове");
    ASSERT_TRUE(WaitIdle());
    EXPECT_GT(LineCount(), before);
    EXPECT_FALSE(Nom().PlotNet);
    EXPECT_EQ(Doc().Saved, 0);
    ASSERT_TRUE(Doc().Undo->Undo());
    EXPECT_EQ(LineCount(), before);
}

TEST_F(MenuItems, TheTreeSpeciesCorrectionAndTheDataTestSayWhatTheyDid) {
    Trigger("Корекция на данните за дървесни видове");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Said("Коригирани редове на дървесни видове: "));
    Trigger("Тест на данните");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Said("Тест на данните: "));
}

TEST_F(MenuItems, TheLayerAndDisplaySwitchesToggleTheirSettingsAndTicks) {
    ASSERT_TRUE(Shell().EditingAllowed);
    Trigger("TBleso");
    EXPECT_FALSE(Nom().LesoIsVisible);
    EXPECT_FALSE(Action("TBleso")->isChecked());
    // Hidden forestry: no editing.
    EXPECT_FALSE(Shell().EditingAllowed);
    EXPECT_FALSE(Action("tblinenew")->isEnabled());
    Trigger("TBleso");
    EXPECT_TRUE(Shell().EditingAllowed);

    const bool cadastre = Nom().CadastreIsVisible;
    Trigger("TBcadaster");
    EXPECT_EQ(Nom().CadastreIsVisible, !cadastre);
    EXPECT_EQ(Action("TBcadaster")->isChecked(), !cadastre);

    const bool points = Nom().PlotPoints;
    Trigger("TBdrawpoint");
    EXPECT_EQ(Nom().PlotPoints, !points);
    EXPECT_EQ(Action("TBdrawpoint")->isChecked(), !points);

    const uint8_t mode = Engine().Rezhim;
    Trigger("TBItem5");
    EXPECT_EQ(Engine().Rezhim, 1 - mode);
    EXPECT_EQ(Action("TBItem5")->toolTip(), mode == 1 ? QStringLiteral("Графика") : QStringLiteral("Площи"));
    Trigger("TBItem5");
    EXPECT_EQ(Engine().Rezhim, mode);
}

// The caption names the enterprise as the nomenclature holds it now: a name corrected in
// the program folder's NGS while the map is open shows at the next update, not after the
// map is opened again.
TEST_F(MenuItems, TheWindowCaptionNamesTheEnterpriseAndItsDirectorate) {
    const auto* sub = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QString caption = sub->windowTitle();
    EXPECT_TRUE(caption.startsWith(QString::fromStdString(Doc().FileName))) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral(", РДГ "))) << caption.toStdString();

    ASSERT_TRUE(Doc().Gs);
    const std::string code = Doc().Gs->code;
    {
        DbfTable ngs;
        ASSERT_TRUE(ngs.Open(Engine().ProgramFolder + "NGS.DBF").ok());
        ngs.First();
        while (!ngs.Eof() && ngs.GetString(ngs.FieldIndex("GS")) != code)
            ngs.Next();
        ASSERT_FALSE(ngs.Eof()) << code;
        ASSERT_TRUE(ngs.Edit().ok());
        ASSERT_TRUE(ngs.SetValue(ngs.FieldIndex("IME"), Utf8ToWin1251("ДГС Преименувано")).ok());
        ASSERT_TRUE(ngs.Post().ok());
    }
    form->UpdateMenuItems();
    EXPECT_TRUE(sub->windowTitle().contains(QStringLiteral("ДГС Преименувано"))) << sub->windowTitle().toStdString();
}

TEST_F(MenuItems, AltF6ShowsTheDocumentsToolBar) {
    QToolBar* files = form->ToolBar(QStringLiteral("filestool"));
    ASSERT_FALSE(files->isVisible());
    QTest::keyClick(form.get(), Qt::Key_F6, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return files->isVisible(); }, 2000));
    if (auto* palettes = form->findChild<tpalettes*>()) palettes->ComboBox3->hidePopup();
}

// F6 is the main menu's "&Пречертаване" wherever the focus is, except in a tool bar with an
// F6 item of its own ("Тип на текста" of the text bar): there that item takes it.
TEST_F(MenuItems, F6RedrawsUnlessATextBarWithTheFocusTakesItForItsItem) {
    QAction* redraw = Action("&Пречертаване");
    QAction* textType = Action("tbtexttype");
    ASSERT_TRUE(redraw && textType);
    QSignalSpy redraws(redraw, &QAction::triggered);
    QSignalSpy types(textType, &QAction::triggered);
    // The text types dialog that the item opens goes again at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start(20);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    Window()->setFocus();
    QTest::keyClick(Window(), Qt::Key_F6);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(types.count(), 0);
    ASSERT_TRUE(WaitIdle());

    QWidget* button = form->ToolBar(QStringLiteral("texttool"))->widgetForAction(textType);
    ASSERT_NE(button, nullptr);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F6);
    EXPECT_EQ(types.count(), 1);
    EXPECT_EQ(redraws.count(), 1);
    ASSERT_TRUE(WaitIdle());
}

TEST_F(MenuItems, TheToolBarsCarryTheirOwnItems) {
    // The raster bar's five, and the contour and compartment bars' items of their own.
    EXPECT_EQ(form->ToolBar(QStringLiteral("rastertool"))->actions().size(), 5);
    for (const char* name :
         {"tbrasternewonly", "tbrasternew",  "tbrasteredit", "tbrefedit",   "tbrefmove",     "tbconturnew",
          "tboutlchoose",    "tbcontur",     "tbconturox",   "tbconturgen", "tbconturbegin", "tbconturedit",
          "tbnewotdel",      "tbizvneotdel", "tbotdelnext",  "tblineclose", "tblinetype",    "tbtexttype",
          "tbuztype",        "tbuzexpand",   "TBcadaster",   "TBleso",      "TBdrawpoint",   "TBItem5"})
        EXPECT_NE(form->Action(QString::fromUtf8(name)), nullptr) << name;
    // The expand item hides the sign grid and shows it again, its tick following.
    auto* palettes = form->findChild<tpalettes*>();
    ASSERT_TRUE(palettes && palettes->Grid);
    const bool shown = !palettes->Grid->isHidden();
    Trigger("tbuzexpand");
    EXPECT_EQ(palettes->Grid->isHidden(), shown);
    EXPECT_EQ(Action("tbuzexpand")->isChecked(), !shown);
    Trigger("tbuzexpand");
    EXPECT_EQ(palettes->Grid->isHidden(), !shown);
}

TEST_F(MenuItems, TheCadastreImportsOfferTheirFilesAndWindows) {
    const std::pair<const char*, const char*> imports[] = {
        {"*.a", "*.a (*.a *.A)"},
        {"ZEM кадастър", "Zem файл (*.zem *.ZEM)"},
        {"CAD кадастър", "CAD файл (*.cad *.CAD)"},
    };
    for (const auto& [caption, filter] : imports) {
        filters.clear();
        Trigger(caption);
        ASSERT_EQ(filters.size(), 1) << caption;
        EXPECT_EQ(filters[0], QString::fromUtf8(filter));
    }
    // Without a map window: the ZEM cadastre asks for a project first; the ".CAD" import makes
    // a window and closes it again when nothing could be read.
    Doc().Saved = 1;
    form->mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    filters.clear();
    Trigger("ZEM кадастър");
    EXPECT_TRUE(filters.isEmpty());
    EXPECT_TRUE(Said("Прочетете данни за лесоустройствен проект"));
    const std::string bad = dir.Folder() + "bad.cad";
    { std::ofstream(bad) << "no cadastre here\n"; }
    chosen = {QString::fromStdString(bad)};
    dialogs.answers = {mrOk, mrOk, mrOk};
    Trigger("CAD кадастър");
    EXPECT_EQ(filters.size(), 1);
    EXPECT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
}

TEST_F(MenuItems, RecentFilesKeepTheirCaseAndHoldNoUnsavedMap) {
    const QString first = form->Action(QStringLiteral("fm1"))->text();
    EXPECT_TRUE(first.contains(QStringLiteral("data/demo/MT2025.A"))) << first.toStdString();
    Trigger("&Нов прозорец");
    ASSERT_EQ(form->MapWindows().size(), 2);
    for (const std::string& item : form->RecentFiles().Items())
        EXPECT_EQ(item.find("NONAME"), std::string::npos) << item;
    EXPECT_FALSE(form->Action(QStringLiteral("fm1"))->text().contains(QStringLiteral("NONAME")));
}

} // namespace
} // namespace qm
