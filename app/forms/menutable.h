// Menus, pop-up menus and tool bars are built from tables: each row is one item with its
// caption, its component name and what it does, either a handler or the mark that the item
// has no action. An item built here carries its handler as a child object of its action, so
// a walk over a window tells an item that acts from one that was forgotten (StateOf).
// Main thread only.
#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QToolBar;

namespace qm {

struct tmenuitem {
    enum tkind : uint8_t { Run, NoAction, SubMenu, Separator };
    tkind Kind = Run;
    QString Caption; // with its '&'
    QString Name;    // the component name ("tbcadaster", "FileSave"); may be empty
    std::function<void()> Handler;
    std::vector<tmenuitem> Items; // of a sub-menu
    QKeySequence Key;
    QString Hint;
    bool Checkable = false;
    bool Hidden = false;

    tmenuitem Named(const QString& name) const;
    tmenuitem WithKey(const QKeySequence& key) const;
    tmenuitem WithHint(const QString& hint) const;
    tmenuitem Checkable_() const;
    tmenuitem Hidden_() const;
};
using tmenurows = std::vector<tmenuitem>;

// An item that runs the handler.
tmenuitem Item(const QString& caption, std::function<void()> handler);
// An item that has no action.
tmenuitem NoActionItem(const QString& caption);
tmenuitem SubMenu(const QString& caption, tmenurows items);
tmenuitem Separator();

// Called for every item made: the row, its action, and for a sub-menu its menu.
using tmenumade = std::function<void(const tmenuitem& row, QAction* action, QMenu* subMenu)>;

// The action of one row, owned by the parent (not for sub-menus).
QAction* MakeAction(QObject* parent, const tmenuitem& row);
// Appends the rows to a menu (sub-menus recursively) or to a tool bar (no sub-menus there).
void AddRows(QMenu* menu, const tmenurows& rows, const tmenumade& made = {});
void AddRows(QToolBar* bar, const tmenurows& rows, const tmenumade& made = {});

// What an action of a menu or tool bar is: one that acts, one marked as having no action,
// or one with no handler at all (made past the tables).
enum tmenustate : uint8_t { msNoHandler, msHandler, msNoAction };
tmenustate StateOf(const QAction* action);

} // namespace qm
