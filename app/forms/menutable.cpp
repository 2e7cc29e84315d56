/*
 * Turns tables of rows into Qt actions on menus and tool bars. The builders return plain values;
 * AddRows walks them in order, makes an action or a nested menu for each row and reports it to the
 * optional callback. What an item does is marked on the action itself, by a named child object or
 * a dynamic property, and StateOf reads those marks back. Keys of tool bar items also go through
 * an event filter on their bar.
 */
#include "app/forms/menutable.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

#include <vector>

namespace qm {

namespace {

const char* const HandlerName = "qmHandler";
const char* const NoActionProperty = "qmNoAction";

// The handler of an action, kept as its child so that it lives and dies with it.
class tmenuhandler : public QObject {
public:
    tmenuhandler(QAction* action, std::function<void()> run) : QObject(action), run_(std::move(run)) {
        setObjectName(QString::fromLatin1(HandlerName));
        // With this object as the context, the connection ends when it is destroyed, so the lambda
        // cannot reach a dead run_.
        connect(action, &QAction::triggered, this, [this] { run_(); });
    }

private:
    std::function<void()> run_;
};

// The keys of a tool bar's own items. A tool item's key acts only while its bar has the
// focus, and there it wins over the main menu's item of the same key: the bar takes the
// key before the shortcuts are looked up (an ambiguous shortcut would do nothing at all),
// and triggers its item when the key arrives.
class tbarkeys : public QObject {
public:
    explicit tbarkeys(QToolBar* bar) : QObject(bar) {
        setObjectName(QString::fromLatin1(Name));
        bar->installEventFilter(this);
    }
    // The bar's own, made with its first item that has a key.
    static tbarkeys& Of(QToolBar* bar) {
        // The class has no Q_OBJECT macro, so the child is found by its object name and checked
        // with dynamic_cast rather than qobject_cast.
        auto* keys =
            dynamic_cast<tbarkeys*>(bar->findChild<QObject*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly));
        return keys ? *keys : *new tbarkeys(bar);
    }
    // The pointers are not owned and are not removed again, so an action added here must live as
    // long as the bar.
    void Add(QAction* action) { actions_.push_back(action); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        QAction* action = ActionOf(*static_cast<QKeyEvent*>(event));
        if (!action) return false;
        // Accepting ShortcutOverride makes Qt deliver the key as a plain KeyPress instead of a
        // shortcut. The item is triggered only on that second event; triggering on both would run
        // it twice.
        event->accept();
        if (event->type() == QEvent::KeyPress) action->trigger();
        return true;
    }

private:
    static constexpr const char* Name = "qmBarKeys";
    QAction* ActionOf(const QKeyEvent& key) const {
        // One key combination is compared, so a shortcut of several strokes never matches. State
        // and shortcut are read at each key press: if two items share F5 and the first is
        // disabled, the second runs.
        const QKeySequence pressed(key.keyCombination());
        for (QAction* a : actions_)
            if (a->isEnabled() && a->isVisible() && a->shortcut() == pressed) return a;
        return nullptr;
    }
    std::vector<QAction*> actions_;
};

} // namespace

// The modifiers change a copy and return it, so calls can be chained on a builder's result and a
// shared row stays as it was.
tmenuitem tmenuitem::Named(const QString& name) const {
    tmenuitem copy = *this;
    copy.Name = name;
    return copy;
}

tmenuitem tmenuitem::WithKey(const QKeySequence& key) const {
    tmenuitem copy = *this;
    copy.Key = key;
    return copy;
}

tmenuitem tmenuitem::WithHint(const QString& hint) const {
    tmenuitem copy = *this;
    copy.Hint = hint;
    return copy;
}

tmenuitem tmenuitem::Checkable_() const {
    tmenuitem copy = *this;
    copy.Checkable = true;
    return copy;
}

tmenuitem tmenuitem::Hidden_() const {
    tmenuitem copy = *this;
    copy.Hidden = true;
    return copy;
}

tmenuitem Item(const QString& caption, std::function<void()> handler) {
    tmenuitem row;
    row.Caption = caption;
    row.Handler = std::move(handler);
    return row;
}

tmenuitem NoActionItem(const QString& caption) {
    tmenuitem row;
    row.Kind = tmenuitem::NoAction;
    row.Caption = caption;
    return row;
}

tmenuitem SubMenu(const QString& caption, tmenurows items) {
    tmenuitem row;
    row.Kind = tmenuitem::SubMenu;
    row.Caption = caption;
    row.Items = std::move(items);
    return row;
}

tmenuitem Separator() {
    tmenuitem row;
    row.Kind = tmenuitem::Separator;
    return row;
}

QAction* MakeAction(QObject* parent, const tmenuitem& row) {
    auto* action = new QAction(row.Caption, parent);
    if (!row.Name.isEmpty()) action->setObjectName(row.Name);
    if (row.Kind == tmenuitem::Separator) action->setSeparator(true);
    if (!row.Key.isEmpty()) action->setShortcut(row.Key);
    if (!row.Hint.isEmpty()) action->setToolTip(row.Hint);
    action->setCheckable(row.Checkable);
    action->setVisible(!row.Hidden);
    if (row.Kind == tmenuitem::Run) {
        // An empty std::function would throw std::bad_function_call when the item is triggered.
        Q_ASSERT_X(row.Handler, "MakeAction", "an item that acts needs its handler");
        new tmenuhandler(action, row.Handler);
    }
    if (row.Kind == tmenuitem::NoAction) action->setProperty(NoActionProperty, true);
    return action;
}

void AddRows(QMenu* menu, const tmenurows& rows, const tmenumade& made) {
    for (const tmenuitem& row : rows) {
        if (row.Kind == tmenuitem::SubMenu) {
            QMenu* sub = menu->addMenu(row.Caption);
            if (!row.Name.isEmpty()) sub->setObjectName(row.Name);
            // The inner rows are made first, so the callback hears of them before their parent: a
            // menu File holding Open and Save reports Open, Save, File.
            AddRows(sub, row.Items, made);
            if (made) made(row, sub->menuAction(), sub);
            continue;
        }
        QAction* action = MakeAction(menu, row);
        menu->addAction(action);
        if (made) made(row, action, nullptr);
    }
}

void AddRows(QToolBar* bar, const tmenurows& rows, const tmenumade& made) {
    for (const tmenuitem& row : rows) {
        Q_ASSERT_X(row.Kind != tmenuitem::SubMenu, "AddRows", "tool bars have no sub-menus");
        QAction* action = MakeAction(bar, row);
        bar->addAction(action);
        if (!row.Key.isEmpty()) {
            // The default window-wide context would make the key ambiguous with a main menu item
            // that has the same one.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            tbarkeys::Of(bar).Add(action);
        }
        if (made) made(row, action, nullptr);
    }
}

tmenustate StateOf(const QAction* action) {
    if (action->findChild<QObject*>(QString::fromLatin1(HandlerName), Qt::FindDirectChildrenOnly)) return msHandler;
    if (action->property(NoActionProperty).toBool()) return msNoAction;
    // Separators and sub-menu actions carry neither mark and also end here, so a caller has to
    // tell them apart first.
    return msNoHandler;
}

} // namespace qm
