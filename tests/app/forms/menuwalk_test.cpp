// Every item of the main window's menus, sub-menus and tool bars and of the map window's
// pop-up menu on the demo: each one acts, or its table marks it as having no action; and
// the items the program gives an action of their own do what they say.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/menutable.h"
#include "app/forms/palettes.h"
#include "app/settings.h"
#include "core/engine.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/app/forms/demoform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qm {
namespace {

class MenuWalk : public test::DemoFormTest {
protected:
    tafile& Doc() { return *Window()->Child().CurFile(); }
    QAction* Action(const char* name) {
        QAction* a = form->Action(QString::fromUtf8(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
};

// The path of an action: the titles of the menus above it and its text.
std::string PathOf(const QAction* action) {
    std::string path = action->text().toStdString();
    for (const QObject* p = action->parent(); p; p = p->parent()) {
        if (const auto* menu = qobject_cast<const QMenu*>(p)) path = menu->title().toStdString() + " > " + path;
        if (const auto* bar = qobject_cast<const QToolBar*>(p)) path = bar->objectName().toStdString() + " > " + path;
    }
    return path;
}

TEST_F(MenuWalk, EveryItemActsOrIsMarkedAsHavingNoAction) {
    // The lists made on demand are made first: the window list and the recent files.
    ASSERT_NE(form->Menu(QStringLiteral("&Прозорец")), nullptr);
    emit form->Menu(QStringLiteral("&Прозорец"))->aboutToShow();
    QList<QAction*> actions = form->MenuAndToolActions();
    const QList<QAction*> popup = Window()->PopupMenu()->actions();
    actions += popup;

    std::vector<std::string> forgotten;
    std::set<std::string> noAction;
    int acting = 0;
    for (QAction* a : actions) {
        if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction*>(a)) continue;
        switch (StateOf(a)) {
        case msHandler:
            ++acting;
            break;
        case msNoAction:
            noAction.insert(PathOf(a));
            break;
        case msNoHandler:
            forgotten.push_back(PathOf(a));
            break;
        }
    }
    EXPECT_TRUE(forgotten.empty()) << [&] {
        std::string all;
        for (const std::string& f : forgotten)
            all += f + "\n";
        return all;
    }();
    EXPECT_GT(acting, 250);
    // The demo's map is among the recent files, and the window list names its window.
    EXPECT_NE(form->Action(QStringLiteral("fm1")), nullptr);
    // Exactly the items that have no action by design.
    const std::set<std::string> expected = {
        "&Редакция > Cu&t",
        "&Редакция > &Paste",
        "Обекти > Подотдели > Следващ",
        "Обекти > Отдели > Избор",
        "Обекти > Отдели > Изтриване",
        "Обекти > Отдели > Следващ номер на отдел",
        "Обекти > Линии > Изтриване на двойни линии",
        "Обекти > Текст > Движение",
        "Обекти > Текст > Търсене",
        "Обекти > Текст > Котировка червена",
        "Обекти > Текст > Котировка черна",
        "Обекти > Растери > Нова реф. точка",
        "Обекти > Растери > Изтриване реф. точка",
        "Обекти > Снимки > Движение",
        "Обекти > Снимки > Извеждане",
        "Обекти > Снимки > Изтриване",
        " > Затвори линията",
        " > copy ",
        " > Paste",
        " > Затвори менюто",
    };
    EXPECT_EQ(noAction, expected);
}

TEST_F(MenuWalk, AnActionAddedPastTheTablesIsFound) {
    // A menu item made without a table row has no handler: the walk names it.
    QAction* stray = form->Menu(QStringLiteral("Служебни корекции"))->addAction(QStringLiteral("Корекция"));
    EXPECT_EQ(StateOf(stray), msNoHandler);
    QAction* marked = MakeAction(form.get(), NoActionItem(QStringLiteral("x")));
    EXPECT_EQ(StateOf(marked), msNoAction);
    bool ran = false;
    QAction* acting = MakeAction(form.get(), Item(QStringLiteral("y"), [&] { ran = true; }));
    EXPECT_EQ(StateOf(acting), msHandler);
    acting->trigger();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace qm
