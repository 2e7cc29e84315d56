// The main window's menus and tool bars, each built from its table: a row names the item's
// caption, its component name where the refresh or other windows need it, and its handler,
// or says that the item has no action.
#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/cadastrewiring.h"
#include "app/forms/editwiring.h"
#include "app/forms/mainform.h"
#include "app/forms/maprasters.h"
#include "app/forms/mapwindow.h"
#include "app/forms/thematicdlgs.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/undo.h"
#include "forest/forms/allsearch.h"
#include "forest/forms/errlist.h"
#include "forest/forms/forestforms.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/searchdv.h"
#include "georef/forms/transdialog.h"
#include "map/elements/contour.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/shp/shpreader.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace qm {

namespace {

// Builds the main window's menus and tool bars from rows and ties them to the active map window.
// The row helpers wrap a handler in the call that reaches the window, and Register files the
// resulting actions in actions_ and menus_, where later code finds them by name or caption.
// BuildMenus and BuildToolBars feed the rows to AddRows and then look up the actions they need, so
// registration has to come before those lookups. Names and some captions therefore work as keys as
// well as labels.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// The length comes from the view, so the text needs no closing zero.
QString U(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// --- Rows and registration --------------------------------------------------------------

tmenuitem TMainForm::Command(const QString& caption, uint8_t code) {
    // The row carries only the code, and a click hands it to Setcommand, as the command buttons in
    // ToolBarRows do. A menu item and a button with the same code therefore start the same
    // command.
    return Item(caption, [this, code] { Setcommand(code); });
}

// Wraps an operation on the active map window so that the menu states are refreshed after it. The
// operation itself need not call UpdateMenuItems.
tmenuitem TMainForm::OnActive(const QString& caption, std::function<void(TMapWindow&)> operation) {
    return Item(caption, [this, operation = std::move(operation)] {
        // The inner lambda takes its own copy of the operation. It cannot be moved out of the
        // outer one, because the same item can be clicked again.
        OnWindow([this, operation](TMapWindow& w) {
            operation(w);
            UpdateMenuItems();
        });
    });
}

// Runs a view change on the active window through RunInput and, unlike OnActive, refreshes no
// menus afterwards. Without an active window nothing happens.
void TMainForm::OnView(const std::function<void(TMDIChild&)>& operation) {
    // A zoom keeps a waiting capture: the next point may be wanted where the view goes.
    if (TMapWindow* window = ActiveMapWindow()) window->RunInput([window, operation] { operation(window->Child()); });
}

// The same as OnActive for operations that need only the window's child, so the menu refresh
// afterwards comes with it.
tmenuitem TMainForm::OnChild(const QString& caption, std::function<void(TMDIChild&)> operation) {
    return OnActive(caption, [operation = std::move(operation)](TMapWindow& w) { operation(w.Child()); });
}

// Files a finished row for later lookup. A sub-menu goes into menus_ under its caption; an action
// goes into actions_ under its name and also under its caption. Captions repeat between menus, and
// the first one registered keeps the key: of the two rows "Указване" only the earlier is found by
// caption.
void TMainForm::Register(const tmenuitem& row, QAction* action, QMenu* subMenu) {
    if (subMenu) {
        if (!menus_.contains(row.Caption)) menus_.insert(row.Caption, subMenu);
        return;
    }
    // A name replaces an earlier entry with the same key, unlike a caption, so names have to be
    // unique across the menus and tool bars.
    if (!row.Name.isEmpty()) actions_.insert(row.Name, action);
    // Separators have no caption and are skipped here; a named one such as "recentEnd" was already
    // filed by the line above.
    if (!row.Caption.isEmpty() && !actions_.contains(row.Caption)) actions_.insert(row.Caption, action);
}

// The callback holds a bare pointer to the form, so it must not outlive it. BuildMenus and
// BuildToolBars use it only while they run.
tmenumade TMainForm::Registrar() {
    return [this](const tmenuitem& row, QAction* action, QMenu* sub) { Register(row, action, sub); };
}

// The name is both the object name and the key in toolBars_. The "Инструменти" menu, the contour
// signal of a map window and BuildToolBars find the bar by it.
QToolBar* TMainForm::NewToolBar(const QString& name, const QString& caption, bool visible, Qt::ToolBarArea area) {
    auto* bar = new QToolBar(caption, this);
    bar->setObjectName(name);
    addToolBar(area, bar);
    bar->setVisible(visible);
    toolBars_.insert(name, bar);
    return bar;
}

// Collects the actions of the menu bar, then those of the tool bars, going down into sub-menus. An
// item that opens a sub-menu is listed itself, before its contents, and separators are included.
// An action placed in two menus or bars would appear twice.
QList<QAction*> TMainForm::MenuAndToolActions() const {
    QList<QAction*> all;
    // A std::function is used because the lambda has to call itself by name for the sub-menus.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            all << a;
            if (QMenu* sub = a->menu()) walk(sub->actions());
        }
    };
    walk(menuBar()->actions());
    for (QToolBar* bar : toolBars_)
        walk(bar->actions());
    return all;
}

// --- Menus ------------------------------------------------------------------------------

tmenurows TMainForm::FileRows() {
    // The import rows are gathered in a list first because those from TextImportRows are appended
    // to the fixed ones before the whole becomes a sub-menu.
    tmenurows imports = {
        Item(U("ZEM 2.10 / 2.11 тест"), [this] { ImportZemFile(); }),
        Item(U("*.a"), [this] { CadastreImport(U("*.a")); }),
        Item(U("ZEM кадастър"), [this] { CadastreImport(U("ZEM кадастър")); }),
        Item(U("CAD кадастър"), [this] { CadastreImport(U("CAD кадастър")); }),
        Item(U("SHP"), [this] { ImportShp(); }),
    };
    for (tmenuitem& row : TextImportRows())
        imports.push_back(std::move(row));
    // Not shown: a text dump of a Shapefile for inspection.
    imports.push_back(Item(U("Четене на shp"), [this] {
                          const QStringList chosen = ChooseFiles(U("SHP files (*.shp)"), false);
                          if (chosen.isEmpty()) return;
                          // Only a failure is reported; a successful dump ends without a message.
                          const Status dumped = DumpShpToText(chosen.first().toStdString());
                          if (!dumped.ok()) ShowMsgOk(dumped.message());
                      }).Hidden_());

    // The number given to FileSaveAs selects the format: 1 writes a map, while 2, 3 and 4 are the
    // three ZEM exports in the order of its filter table. The names "recentStart" and "recentEnd"
    // are looked up by BuildMenus, so they must be changed in both places.
    return {
        Item(U("&Нов прозорец"), [this] { NewNamedWindow(); }),
        Item(U("Отваряне на прозорец"), [this] { OpenExecute(); }).Named(U("Open")).WithKey(Qt::Key_F3),
        Item(U("&Затваряне прозорец"),
             [this] {
                 // The sub-window may be absent. A map window's sub-window deletes itself on
                 // closing, and the menu refresh follows through the connection made in
                 // NewMapWindow.
                 if (QMdiSubWindow* sub = mdiArea_->activeSubWindow()) sub->close();
             })
            .WithKey(Qt::CTRL | Qt::Key_F3),
        Separator(),
        OnChild(U("Нов файл"), [](TMDIChild& c) { c.NewDocument(); }),
        Item(U("Отваряне на файл"), [this] { OpenIntoActive(); }),
        OnChild(U("Затваряне на файл"), [](TMDIChild& c) { c.CloseCurrentFile(); }).WithKey(Qt::SHIFT | Qt::Key_F3),
        OnChild(U("Запис на файл"), [](TMDIChild& c) { (void)c.FormSAVE(); }).Named(U("FileSave")).WithKey(Qt::Key_F2),
        Item(U("Запис на файл като"), [this] { FileSaveAs(1); }).WithKey(Qt::CTRL | Qt::Key_S),
        Item(U("Добавяне на файл"), [this] { AddMapFiles(); }),
        SubMenu(U("Import"), std::move(imports)),
        SubMenu(U("Export"),
                {
                    Item(U("ZEM 2.00"), [this] { FileSaveAs(2); }),
                    Item(U("ZEM 2.10"), [this] { FileSaveAs(3); }),
                    Item(U("ZEM 2.11"), [this] { FileSaveAs(4); }),
                    Item(U("KML"), [this] { ExportKml(true); }),
                    Item(U("MIF/MID && SHP"), [this] { ExportVector(); }),
                    Item(U("Запиши екрана в JPG"), [this] { JpegOfScreen(); }),
                }),
        Separator(),
        Item(U("Настройки на печата"), [this] { PrintSetupActive(); }).Named(U("doPrinerSetup")),
        Item(U("Принт разглеждане"), [this] { PrintPreviewActive(); }).Named(U("doPrintPreview")),
        Item(U("Печат"), [this] { PrintActive(); }).Named(U("Print")),
        Item(U("Принт във файл"), [this] { PlotActive(); }),
        Item(U("Принт в JPG"), [this] { JpegOfPrint(); }),
        Item(U("&Параметри"), [this] { ShowOptions(); }).WithKey(Qt::Key_F8),
        // The recent files lie between these two separators.
        Separator().Named(U("recentStart")),
        Separator().Named(U("recentEnd")),
        Item(U("Изход"), [this] { close(); }).Named(U("programExit")),
    };
}

tmenurows TMainForm::EditRows() {
    // One handler serves both directions. It is captured by value in the rows, since this local is
    // gone by the time an item is clicked.
    auto undo = [this](bool redo) {
        OnWindow([this, redo](TMapWindow& w) {
            tafile* doc = w.Child().CurFile();
            // The test stops at the first missing part: no file, no undo history, or no step to
            // take. The window is redrawn and the menus refreshed only when a step was really
            // done.
            if (doc && doc->Undo && (redo ? doc->Undo->Redo() : doc->Undo->Undo())) {
                w.Refresh();
                UpdateMenuItems();
            }
        });
    };
    // Takes a pointer to a member function of tafile without arguments, so a further selection
    // command needs only a caption and a method. The redraw follows even when there is no current
    // file.
    auto selection = [this](const char* caption, void (tafile::*op)()) {
        return OnChild(U(caption), [op](TMDIChild& c) {
            if (tafile* doc = c.CurFile()) (doc->*op)();
            c.Redraw();
        });
    };
    // The rows without an action still carry names, so that actions_ can hold them and other code
    // can reach them like the working items.
    return {
        Item(U("&Undo"), [undo] { undo(false); }).Named(U("EditUndo1")).WithKey(Qt::CTRL | Qt::Key_Z),
        Item(U("&Redo"), [undo] { undo(true); }).Named(U("editredo1")),
        Separator(),
        NoActionItem(U("Cu&t")).Named(U("Cut")),
        Item(U("&Copy"), [this] { CopyPicture(); }).Named(U("Copypic")),
        NoActionItem(U("&Paste")).Named(U("Pastepic")),
        selection("Избери всички", &tafile::SelectAll),
        selection("Изчисти избраните", &tafile::DeselectAll),
        selection("Обърни избраните", &tafile::InvertSelection),
        OnChild(U("Изтрий избраните"), [](TMDIChild& c) { c.Edit().DeleteSelected(); }),
        OnChild(U("Избор в правоъгълник"), [](TMDIChild& c) { c.Edit().SelectInRect(); }),
        Item(U("Избраните в KML преглед"), [this] { ViewSelectedInKml(); }),
        Item(U("Избраните в KML"), [this] { ExportKml(false); }),
        Item(U("търсене на подотдел и отдел"), [this] { OpenInventorySearch(0); }),
        OnActive(U("Търсене по дървесен вид"),
                 [this](TMapWindow& w) {
                     if (tafile* doc = w.Child().CurFile()) ShowSearchDV(this, *doc);
                     w.Child().Redraw();
                 }),
        Item(U("Търсене на имоти"), [this] { SearchParcels(*this); }),
    };
}

// The zoom rows go through OnView and not OnChild, so that a capture waiting for its next point
// survives a change of view.
tmenurows TMainForm::WindowRows() {
    auto zoom = [this](const char* caption, std::function<void(TMDIChild&)> run) {
        return Item(U(caption), [this, run] { OnView(run); });
    };
    // A factor below 1 enlarges the picture and one above 1 shrinks it; 0.5 and 2 are reciprocal,
    // so the two steps match in size. The zoom tool bar uses the same pair. The "windowList"
    // separator stays last, because RebuildWindowList appends its items to the end of the menu.
    return {
        SubMenu(U("Лупа"),
                {
                    Command(U("&Прозорец"), cmZoomWindow).WithKey(Qt::Key_F5),
                    Command(U("&Движение"), cmPan),
                    zoom("&Цял", [](TMDIChild& c) { c.ZoomAll(); }),
                    zoom("&Увеличение +", [](TMDIChild& c) { c.ZoomByFactor(0.5); }),
                    zoom("&Намаление -", [](TMDIChild& c) { c.ZoomByFactor(2); }),
                    zoom("&Предишен", [](TMDIChild& c) { c.PreviousView(); }),
                    zoom("&Следваш", [](TMDIChild& c) { c.NextView(); }),
                    zoom("&Пречертаване", [](TMDIChild& c) { c.Redraw(); }).WithKey(Qt::Key_F6),
                }),
        Item(U("&Cascade"), [this] { mdiArea_->cascadeSubWindows(); }),
        Item(U("&Tile"), [this] { mdiArea_->tileSubWindows(); }),
        Item(U("&Arrange Icons"), [this] { mdiArea_->tileSubWindows(); }),
        Item(U("&Minimize All"),
             [this] {
                 // subWindowList() returns a copy, so the loop is not disturbed when minimizing
                 // one window activates another. It lists the windows in creation order, and the
                 // reverse walk therefore minimizes the newest first.
                 const QList<QMdiSubWindow*> subs = mdiArea_->subWindowList();
                 for (auto it = subs.rbegin(); it != subs.rend(); ++it)
                     (*it)->showMinimized();
             }),
        // The list of the map windows follows (RebuildWindowList).
        Separator().Named(U("windowList")),
    };
}

tmenurows TMainForm::ObjectRows() {
    // The page is captured by value, so one helper serves the five transformation rows, which
    // differ only in the page the dialog is opened with.
    auto transform = [this](const char* caption, int page) {
        return OnActive(U(caption), [this, page](TMapWindow& w) { ShowTransformDialog(w, page); });
    };
    // Takes a plain function pointer, so an operation passed here must be a free function with
    // exactly this signature, such as NewRaster or EditRasterDialog.
    auto raster = [this](const char* caption, void (*operation)(TMapWindow&)) {
        return OnActive(U(caption), [operation](TMapWindow& w) { operation(w); });
    };
    // Lines, texts and signs share one EditTypes command; the kind tells it which of the three
    // sets to work on.
    auto types = [this](const char* caption, ttypekind kind) {
        return OnChild(U(caption), [kind](TMDIChild& c) { c.Edit().EditTypes(kind); });
    };
    // The numbers in the Command rows are what Setcommand receives, so a changed number starts a
    // different command under the old caption. The captions matter as well: BuildMenus passes the
    // sub-menu title and the item text to ObjectItemNeedsEditing, and renaming either can change
    // which items follow the editing permission.
    return {
        SubMenu(
            U("Подотдели"),
            {
                Command(U("Указване"), 4),
                OnChild(U("Извеждане"), ChoosePodAndOpen),
                Command(U("Контур"), 71),
                OnChild(U("Нов"), [](TMDIChild& c) { c.Edit().BeginContour(false); }),
                OnChild(U("Регенерация"), [](TMDIChild& c) { c.Edit().GenerateContourCmd(); }),
                OnChild(U("Авто"), [](TMDIChild& c) { c.Edit().AutoContour(); }),
                NoActionItem(U("Следващ")),
                Command(U("Външен"), 73),
                OnChild(U("Обединяване"), [](TMDIChild& c) { c.Edit().MergePods(); }),
                OnActive(U("пресичане на подотдели и имоти"), [this](TMapWindow& w) { IntersectPodsAndParcels(w); }),
            }),
        SubMenu(U("Отдели"),
                {
                    Command(U("Указване"), 3),
                    OnChild(U("Извеждане"), ChooseOtdelAndOpen),
                    Command(U("Движение"), 69),
                    NoActionItem(U("Избор")),
                    OnChild(U("Нов отдел"), [](TMDIChild& c) { c.Edit().NewOtdel(); }),
                    NoActionItem(U("Изтриване")),
                    NoActionItem(U("Следващ номер на отдел")),
                }),
        SubMenu(U("Линии"),
                {
                    Command(U("Нова линия"), 6),
                    Command(U("Редакция"), 8),
                    Command(U("Изтриване"), 7),
                    Command(U("Разделяне"), 9),
                    Command(U("Обединяване"), 10),
                    Command(U("Удължаване"), 11),
                    Command(U("Продължаване на линия"), 19),
                    Command(U("Възлова"), 12),
                    Command(U("Обръщане"), 13),
                    Command(U("Гребен"), 72),
                    SubMenu(U("Чертане"),
                            {
                                Command(U("Двойна"), 14),
                                Command(U("Двойна през точка"), 15),
                                Command(U("Перпендикулярна"), 17),
                                Command(U("Успоредна"), 18),
                            }),
                    Command(U("Нов тип линия"), 16),
                    types("Изтриване/Смяна на тип", tkLines),
                    OnChild(U("Изтриване в прозорец"), [](TMDIChild& c) { c.Edit().DeleteInRect(true); }),
                    OnChild(U("Изтриване извън прозорец"), [](TMDIChild& c) { c.Edit().DeleteInRect(false); }),
                    OnChild(U("Изтриване в контур"), [](TMDIChild& c) { c.Edit().DeleteByContour(true); }),
                    OnChild(U("Изтриване извън контур"), [](TMDIChild& c) { c.Edit().DeleteByContour(false); }),
                    NoActionItem(U("Изтриване на двойни линии")),
                    Item(U("Генерация на кръстове"), [this] { GenerateCrosses(); }),
                }),
        SubMenu(U("Текст"),
                {
                    Command(U("Нов"), 25),
                    Command(U("Редакция"), 28),
                    Command(U("Въртене"), 27),
                    Command(U("Изтриване"), 29),
                    types("Изтриване/Смяна на тип", tkTexts),
                    Command(U("Нов тип на текст"), 30),
                    NoActionItem(U("Движение")),
                    NoActionItem(U("Търсене")),
                    NoActionItem(U("Котировка червена")),
                    NoActionItem(U("Котировка черна")),
                }),
        SubMenu(U("Знаци"),
                {
                    Command(U("Нов"), 20),
                    Command(U("Редакция"), 22),
                    Command(U("Движение"), 21),
                    Command(U("Въртене"), 23),
                    types("Изтриване/Смяна на тип", tkSigns),
                }),
        SubMenu(U("Точка"),
                {
                    Command(U("Вмъкване на точка"), 34),
                    Command(U("Редакция"), 37),
                    Command(U("Движение"), 36),
                    Command(U("Изтриване"), 35),
                }),
        SubMenu(U("Произволен"),
                {
                    Command(U("Редакция"), 31),
                    Command(U("Движение"), 5),
                    Command(U("Въртене"), 32),
                    Command(U("Изтриване"), 33),
                }),
        SubMenu(U("Растери"),
                {
                    raster("Нов", NewRaster),
                    raster("Редакция", EditRasterDialog),
                    NoActionItem(U("Нова реф. точка")),
                    NoActionItem(U("Изтриване реф. точка")),
                    Command(U("Редакция реф. точка"), 67),
                    Command(U("движение на реф. точка"), 68),
                }),
        SubMenu(U("Дроби"),
                {
                    Command(U("Нова"), 42),
                    Command(U("Редакция"), 43),
                    Command(U("Движение"), 44),
                    Command(U("Изтриване"), 45),
                }),
        SubMenu(U("трансформации"),
                {
                    raster("Разширение", ExtendGraphics),
                    transform("Афинна", tpControl),
                    transform("Транслация", tpTranslate),
                    transform("Въртене", tpRotate),
                    transform("Мащабиране", tpScale),
                    transform("Координатни системи", tpProjections),
                }),
        SubMenu(U("Снимки"),
                {
                    Command(U("Нова"), 78),
                    Command(U("Редакция"), 79),
                    NoActionItem(U("Движение")),
                    NoActionItem(U("Извеждане")),
                    NoActionItem(U("Изтриване")),
                }),
        Item(U("Видимости"),
             [this] {
                 // The dialog opens without a map window too and then gets a null document. It
                 // lives on the stack, which is enough because exec() returns only after it is
                 // closed.
                 TMapWindow* active = ActiveMapWindow();
                 Tfvidimost dialog(active ? active->Child().CurFile() : nullptr, this);
                 dialog.exec();
             }),
    };
}

// Builds the menus from left to right in the order of the calls, which is also the order of
// registration. Moving a menu can therefore change which of two equal captions is found in
// actions_.
void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    const tmenumade made = Registrar();
    // A top menu is not a row and never reaches Register, so it is entered in menus_ here. Its key
    // is the caption exactly as written, including the "&": the file menu is found as "&Файл".
    auto top = [&](const QString& caption, const tmenurows& rows) {
        QMenu* menu = bar->addMenu(caption);
        menus_.insert(caption, menu);
        AddRows(menu, rows, made);
        return menu;
    };

    fileMenu_ = top(U("&Файл"), FileRows());
    // These lookups work only after the file rows are registered. value() gives null for an
    // unknown name, and the next lines use recentEnd_ without a test, so the row names must match.
    recentStart_ = actions_.value(U("recentStart"));
    recentEnd_ = actions_.value(U("recentEnd"));
    // With no recent files the two separators would stand side by side; RebuildRecentMenu shows
    // this one once there are entries between them.
    recentEnd_->setVisible(false);

    QMenu* edit = top(U("&Редакция"), EditRows());
    // The states are worked out again as the menu opens, so that they fit the selection and undo
    // history of that moment.
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::UpdateMenuItems);

    windowMenu_ = top(U("&Прозорец"), WindowRows());
    // The list is rebuilt at each opening, so changed titles, closed windows and the tick on the
    // active window need no tracking in between.
    connect(windowMenu_, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowList);

    top(U("Обекти"), ObjectRows());
    // The items of the sub-menus of "Обекти" that edit follow EditingAllowed when shown.
    for (QMenu* sub : menus_.value(U("Обекти"))->findChildren<QMenu*>()) {
        // The title is read once and captured as text. A nested menu such as "Чертане" is matched
        // by its own title and not by that of the menu above it.
        const std::string subCaption = sub->title().toStdString();
        connect(sub, &QMenu::aboutToShow, this, [sub, subCaption] {
            // Only the items that need editing are touched; the others keep the state they had.
            // The permission is read at each opening, so a change of Shell().EditingAllowed takes
            // effect the next time the menu is shown.
            for (QAction* a : sub->actions())
                if (ObjectItemNeedsEditing(subCaption, a->text().toStdString())) a->setEnabled(Shell().EditingAllowed);
        });
    }

    top(U("Данни"), {
                        OnChild(U("Подотдел"), [](TMDIChild& c) { c.OpenCurrentPodRecord(); }),
                        OnChild(U("Отдел"),
                                [](TMDIChild& c) {
                                    if (tafile* doc = c.CurFile()) c.ShowOtdelForm(doc->CurOtdel, true);
                                }),
                        OnActive(U("Горс.стоп. участъци"),
                                 [this](TMapWindow& w) {
                                     // The list window needs a document, so without a current file
                                     // the item does nothing. The "Землища" row below opens the
                                     // same kind of window with a different number.
                                     if (tafile* doc = w.Child().CurFile()) OpenNomList(this, *doc, 1);
                                 }),
                        OnActive(U("Землища"),
                                 [this](TMapWindow& w) {
                                     if (tafile* doc = w.Child().CurFile()) OpenNomList(this, *doc, 11);
                                 }),
                        Item(U("Имоти"), [this] { ShowCadRecords(*this, true); }),
                        Item(U("Сгради"), [this] { ShowCadRecords(*this, false); }),
                        OnActive(U("Списък на грешките"),
                                 [this](TMapWindow& w) {
                                     if (tafile* doc = w.Child().CurFile()) ShowErrorList(this, *doc);
                                 }),
                    });
    top(U("Лесоустройствени проекти"), {Item(U("Проекти"), [this] { ShowProjectsRegister(*this); })});

    // Makes a row for each caption, and the caption itself is what RunMenuReport receives.
    // Rewording one therefore changes the key of the report as well as the menu text.
    auto reports = [this](std::initializer_list<const char*> captions) {
        tmenurows rows;
        // The handler keeps the bare character pointer and reads it on the click. That works
        // because the captions are string literals, which last as long as the program; a pointer
        // into a temporary string would not.
        for (const char* caption : captions)
            rows.push_back(Item(U(caption), [this, caption] { RunMenuReport(U(caption)); }));
        return rows;
    };
    // "ОГФ1" here and "ОГФ 1" in the next menu are different texts, so RunMenuReport can tell the
    // two items apart.
    top(U("Документи"),
        reports({"Списък на подотделите", "Списък по вид територия", "Списък по вид собственост", "Списък на ДГФ",
                 "Баланс на ГФ", "ОГФ1", "Стопански лист", "Справка за несъответствие в собствеността"}));
    top(U("ОГФ"), reports({"ОГФ 1", "ОГФ 2", "ОГФ 3", "ОГФ 6"}));
    // The acceptance protocol of a delivered project.
    top(U("Тест"), reports({"Протокол"}));

    // "Инструменти": one item per tool bar or tool window, ticked as it is shown.
    tmenurows tools;
    // The second text of a pair is the key of a bar in toolBars_ or of a tool window in docks_. It
    // has to match the name used in BuildToolBars, or the item finds nothing to show.
    const std::initializer_list<std::pair<const char*, const char*>> toggles = {
        {"Стандартни", "Standarttool"}, {"Общи", "generaltool"},
        {"Линия", "linetool"},          {"Контур", "conturtool"},
        {"Отдел", "otdelitool"},        {"Текст", "texttool"},
        {"Условни знаци", "znaktool"},  {"Лупа", "zoomtool"},
        {"Мерене", "measurementtool"},  {"Растери", "rastertool"},
        {"Избор на файл", "filestool"}, {"Точка", "PntTool"},
        {"Дроб", "drobtool"},           {"Землища за текущия проект", "zemlstool"},
        {"Тематични карти", "maptool"}, {"Информация", "infotool"},
    };
    for (const auto& [caption, name] : toggles) {
        const QString target = U(name);
        tools.push_back(Item(U(caption),
                             [this, target] {
                                 // The target is looked up on the click and not while the menu is
                                 // built, so the bars and tool windows may be created later. Tool
                                 // bars are tried first, then the dock windows; the casts give
                                 // both branches the common type QWidget.
                                 QWidget* w = toolBars_.value(target) ? static_cast<QWidget*>(toolBars_.value(target))
                                                                      : static_cast<QWidget*>(docks_.value(target));
                                 // An unknown target leaves a null pointer, and the click then
                                 // changes nothing on the screen.
                                 if (w) w->setVisible(!w->isVisible());
                             })
                            .Checkable_()
                            .Named(U("tools.") + target));
    }
    QMenu* toolMenu = top(U("Инструменти"), tools);
    // The ticks are set from the real visibility at each opening, because a bar can also be shown
    // elsewhere: a map window's contour signal shows "conturtool" without using this menu.
    connect(toolMenu, &QMenu::aboutToShow, this, [this, toolMenu] {
        for (QAction* a : toolMenu->actions()) {
            // Cuts off the prefix "tools.", which is 6 characters long: "tools.linetool" gives
            // "linetool". A changed prefix needs a changed number here. The prefix also keeps
            // these names apart from other keys in actions_.
            const QString target = a->objectName().mid(6);
            const QWidget* w = toolBars_.value(target) ? static_cast<QWidget*>(toolBars_.value(target))
                                                       : static_cast<QWidget*>(docks_.value(target));
            a->setChecked(w && w->isVisible());
        }
    });

    top(U("Служебни корекции"), {
                                    OnChild(U("Групова редакция на параметри за подотдел"),
                                            [](TMDIChild& c) {
                                                // Group editing works on the current document, so it
                                                // is skipped when the window has none; the menu
                                                // refresh from OnChild still follows.
                                                if (tafile* doc = c.CurFile()) GroupEditPod(*doc);
                                            }),
                                    OnChild(U("Групова редакция на параметри за отдел"),
                                            [](TMDIChild& c) {
                                                if (tafile* doc = c.CurFile()) GroupEditOtdel(*doc);
                                            }),
                                    OnChild(U("Архивиране"), [](TMDIChild& c) { c.ArchiveProject(); }),
                                    Item(U("Корекция на данните за дървесни видове"), [this] { CorrectTreeSpecies(); }),
                                    OnChild(U("Тест на данните"), [this](TMDIChild& c) { TestData(c); }),
                                });
    top(U("&Помощ"), {Item(U("&Помощ"), [this] { ShowHelp(); }), Item(U("&About"), [this] { ShowAbout(); })});
}

// --- Tool bars --------------------------------------------------------------------------

tmenurows TMainForm::ToolBarRows(const QString& bar) {
    // The command items of the bar (tbcommands): the generic router with the item's code.
    tmenurows commands;
    // Picks the rows of this bar from the shared command table, in the order of the table. The
    // bar's own branch below then decides where they stand among its other buttons.
    for (const ttoolcommand& item : ToolCommands()) {
        if (U(item.ToolBar) != bar) continue;
        const uint8_t code = item.Code;
        tmenuitem row = Item(U(item.Caption),
                             [this, code, name = U(item.Item)] {
                                 // Qt has already toggled a checkable button when its handler
                                 // runs. Without a map window no command can start, so the tick is
                                 // taken back and the button does not look active.
                                 if (!ActiveMapWindow()) {
                                     if (QAction* a = actions_.value(name)) a->setChecked(false);
                                     return;
                                 }
                                 Setcommand(code);
                             })
                            .Named(U(item.Item))
                            .WithHint(U(item.Caption));
        // Items with code 0 stay plain buttons; the others can show as ticked while their command
        // is the current one. BuildToolBars makes the same distinction when it fills
        // commandItems_.
        row.Checkable = code != 0;
        commands.push_back(std::move(row));
    }
    // The caption serves as the hint too. A row that wants a different hint calls WithHint again
    // on the result, as "tbconturox" does.
    auto child = [this](const char* caption, const char* name, std::function<void(TMDIChild&)> run) {
        return OnChild(U(caption), std::move(run)).Named(U(name)).WithHint(U(caption));
    };
    // The counterpart of child for operations that need the whole map window, such as the raster
    // dialogs.
    auto active = [this](const char* caption, const char* name, std::function<void(TMapWindow&)> run) {
        return OnActive(U(caption), std::move(run)).Named(U(name)).WithHint(U(caption));
    };
    // Both lists are taken by value, so the rows of the second can be moved into the first. The
    // order of the arguments is the order of the buttons.
    auto join = [](tmenurows first, tmenurows second) {
        for (tmenuitem& row : second)
            first.push_back(std::move(row));
        return first;
    };

    // This bar and "zoomtool" return fixed rows and leave the command rows unused, so an entry
    // added to the command table for either of them would not appear.
    if (bar == U("Standarttool"))
        return {
            // The save button passes 0 where the menu passes 1. FileSaveAs treats both as a map
            // file with the same filter.
            Item(U("Отваряне"), [this] { OpenExecute(); }).Named(U("tbOpen")).WithHint(U("Отваряне на прозорец")),
            OnChild(U("Запис"), [](TMDIChild& c) { (void)c.FormSAVE(); })
                .Named(U("tbFileSave"))
                .WithHint(U("Запис на файл")),
            Item(U("Запис като"), [this] { FileSaveAs(0); }).Named(U("tbFileSaveAs")).WithHint(U("Запис като")),
            Item(U("Печат"), [this] { PrintActive(); }).Named(U("tbPrint")).WithHint(U("Печат")),
            Item(U("Стоп"),
                 [this] {
                     if (TMapWindow* w = ActiveMapWindow()) {
                         // The stop is sent straight to the active window, without OnWindow and
                         // without a menu refresh. First the paints are stopped, then the canvas
                         // gets its interrupt flag.
                         w->Child().StopPaints();
                         w->Child().WorldCanvas().SetInter(true);
                     }
                 })
                .Named(U("tbstandartStop"))
                .WithHint(U("Прекрати чертане")),
            Item(U("Изход"), [this] { close(); }).Named(U("tbprogramExit")).WithHint(U("Изход")),
        };
    if (bar == U("zoomtool")) {
        // Like the zoom rows of the window menu, these buttons go through OnView, so a waiting
        // capture is kept.
        auto zoom = [this](const char* caption, const char* name, std::function<void(TMDIChild&)> run) {
            return Item(U(caption), [this, run] { OnView(run); }).Named(U(name)).WithHint(U(caption));
        };
        return {
            zoom("Навътре", "doZoomIn", [](TMDIChild& c) { c.ZoomByFactor(0.5); }),
            zoom("Навън", "doZoomOut", [](TMDIChild& c) { c.ZoomByFactor(2); }),
            Command(U("Прозорец"), cmZoomWindow).Named(U("doWindow")).WithHint(U("Прозорец")),
            Command(U("Движение"), cmPan).Named(U("doPan")).WithHint(U("Движение")),
            zoom("Покажи цял", "zoomAll", [](TMDIChild& c) { c.ZoomAll(); }),
            zoom("Лупа назад", "zoomPrevious", [](TMDIChild& c) { c.PreviousView(); }),
            zoom("Лупа напред", "zoomNext", [](TMDIChild& c) { c.NextView(); }),
            zoom("Пречертай", "zoomRedraw", [](TMDIChild& c) { c.Redraw(); }),
            zoom("покажи всички файлове", "TBzooallfiles", [](TMDIChild& c) { c.ZoomAllFiles(); }),
        };
    }
    if (bar == U("generaltool")) {
        tmenurows methods;
        // The position in this list is the value of the point method: "TBDopMetCurs" is 0,
        // "tbDopMetPoint" 1, "tbDopMetLine" 2 and "tbDopMetKBD" 3. Reordering the entries would
        // change what the value in Shell().PointMethod selects.
        const std::initializer_list<std::pair<const char*, const char*>> names = {
            {"TBDopMetCurs", "Cursor"}, {"tbDopMetPoint", "точка"}, {"tbDopMetLine", "Линия"}, {"tbDopMetKBD", "КЛ"}};
        uint8_t tag = 0;
        for (const auto& [name, caption] : names) {
            methods.push_back(Item(U(caption),
                                   [this, tag] {
                                       // tag is captured by value, so each button keeps its own
                                       // number although the loop goes on counting. The setting is
                                       // stored before updatepointmethod is called with the same
                                       // number.
                                       Shell().PointMethod = tag;
                                       updatepointmethod(tag);
                                   })
                                  .Named(U(name))
                                  .Checkable_()
                                  .WithHint(U(caption)));
            ++tag;
        }
        methods.push_back(Separator());
        // The point methods come first, then a separator, the command rows and finally the
        // settings and the switches for what is drawn.
        return join(join(std::move(methods), std::move(commands)),
                    {
                        Item(U("Параметри"), [this] { ShowOptions(); }).Named(U("tbParafile")).WithHint(U("Параметри")),
                        Separator(),
                        Item(U("К"), [this] { TBcadasterClick(); })
                            .Named(U("TBcadaster"))
                            .Checkable_()
                            .WithHint(U("кадастър Да/Не")),
                        Item(U("Л"), [this] { TBlesoClick(); })
                            .Named(U("TBleso"))
                            .Checkable_()
                            .WithHint(U("лесоустройство Да/Не")),
                        Item(U("подробни точки"), [this] { TBdrawpointClick(); })
                            .Named(U("TBdrawpoint"))
                            .Checkable_()
                            .WithHint(U("подробни точки")),
                        Item(U("Смяна на видимост"), [this] { doVidimostExecute(); }).Named(U("TBItem5")),
                    });
    }
    if (bar == U("linetool"))
        return join(std::move(commands),
                    {
                        child("Затваряне на линия", "tblineclose", [](TMDIChild& c) { c.Edit().CloselineClick(); }),
                        child("изтриване / смяна на тип линия", "tblinetype",
                              [](TMDIChild& c) { c.Edit().EditTypes(tkLines); }),
                    });
    if (bar == U("texttool"))
        return join(std::move(commands), {child("Тип на текста", "tbtexttype", [](TMDIChild& c) {
                                              c.Edit().EditTypes(tkTexts);
                                          }).WithKey(Qt::Key_F6)});
    if (bar == U("znaktool"))
        return join(std::move(commands),
                    {
                        child("тип", "tbuztype", [](TMDIChild& c) { c.Edit().EditTypes(tkSigns); }),
                        Item(U("покажи/скрий суловни знаци"), [this] { tbuzexpandClick(); })
                            .Named(U("tbuzexpand"))
                            .Checkable_()
                            .WithHint(U("покажи/скрий суловни знаци")),
                    });
    if (bar == U("conturtool"))
        return join(std::move(commands),
                    {
                        child("нов контур", "tbconturnew", [](TMDIChild& c) { c.Edit().BeginContour(false); }),
                        child("Извеждане на контур", "tboutlchoose", ChoosePodAndOpen),
                        Item(U("Търсене на подотдел"), [this] { OpenInventorySearch(0); })
                            .Named(U("tbconturfind"))
                            .WithHint(U("Търсене на подотдел")),
                        Item(U("Авто"),
                             [this] {
                                 // Ticked while the tracing runs.
                                 QAction* a = actions_.value(U("tbcontur"));
                                 // Qt flips a checkable action on each click, so the tick is set
                                 // outright here and does not depend on the state before the
                                 // click.
                                 if (a) a->setChecked(true);
                                 OnWindow([this, a](TMapWindow& w) {
                                     w.Child().Edit().AutoContour();
                                     // Taken off as soon as AutoContour returns, whatever came of
                                     // the tracing, and before the menu states are refreshed.
                                     if (a) a->setChecked(false);
                                     UpdateMenuItems();
                                 });
                             })
                            .Named(U("tbcontur"))
                            .Checkable_()
                            .WithHint(U("Автоматично затваряне")),
                        child("Изтриване на линия", "tbconturox", [](TMDIChild& c) { c.Edit().DropLastPickedLine(); })
                            .WithHint(U("Изтриване на последната линия")),
                        child("Генерация", "tbconturgen", [](TMDIChild& c) { c.Edit().GenerateContourCmd(); }),
                        child("начало", "tbconturbegin", [](TMDIChild& c) { c.Edit().DropAllPickedLines(); }),
                        child("Редакция на номер", "tbconturedit", [](TMDIChild& c) { c.Edit().EditPodNumber(); }),
                    });
    // The search button passes 1 to OpenInventorySearch, while the one on "conturtool" and the
    // item in the edit menu pass 0: one search window serves both kinds of object.
    if (bar == U("otdelitool"))
        return join(
            std::move(commands),
            {
                child("Нов отдел", "tbnewotdel", [](TMDIChild& c) { c.Edit().NewOtdel(); }),
                child("Извеждане отдел", "tbizvneotdel", ChooseOtdelAndOpen),
                Item(U("Търсене на отдел"), [this] { OpenInventorySearch(1); })
                    .Named(U("tbotdelfind"))
                    .WithHint(U("Търсене на отдел")),
                child("Редакция на номер на отдел", "tbotdelnext", [](TMDIChild& c) { c.Edit().EditOtdelNumber(); }),
            });
    // Here the command rows come last, after the buttons that add and edit a raster; the line,
    // text, sign and contour bars put them first.
    if (bar == U("rastertool"))
        return join(
            {
                active("Нов растер", "tbrasternewonly", [](TMapWindow& w) { (void)AddRasters(w); }),
                active("Нов", "tbrasternew", NewRaster),
                active("Редакция", "tbrasteredit", EditRasterDialog),
            },
            std::move(commands));
    // Bars without a branch of their own, such as "measurementtool" and "PntTool", consist of
    // their command rows alone. A name with no entry in the command table gives an empty bar.
    return commands;
}

// Creates the bars with their rows first, and only then the parts that look up finished bars and
// actions: the command index, the panels, the method group and the stop button. The tool windows
// and the starting point method follow at the end.
void TMainForm::BuildToolBars() {
    // Name, caption and whether the bar is shown at the start. The names are the keys ToolBarRows
    // compares with, so a misspelt one silently loses the bar's own buttons.
    const std::initializer_list<std::tuple<const char*, const char*, bool>> top = {
        {"Standarttool", "Стандартни", true}, {"zoomtool", "Лупа", true},
        {"generaltool", "Общи", true},        {"texttool", "Текст", true},
        {"linetool", "Линия", true},          {"filestool", "Файлове", false},
        {"conturtool", "Контур", false},      {"rastertool", "Растери", false},
        {"measurementtool", "Мерене", false}, {"PntTool", "Точка", false},
        {"drobtool", "Текст", false},         {"znakautotool", "Автоматични условни знаци", true},
        {"otdelitool", "Отдел", false},
    };
    const tmenumade made = Registrar();
    for (const auto& [name, caption, visible] : top)
        AddRows(NewToolBar(U(name), U(caption), visible), ToolBarRows(U(name)), made);
    // The sign tool window on the right: its command bar, the palette follows (palettes.cpp).
    AddRows(NewToolBar(U("znaktool"), U("Условни знаци"), false, Qt::RightToolBarArea), ToolBarRows(U("znaktool")),
            made);

    // Maps a command code back to its button. Items with code 0 start no tracked command and stay
    // out.
    for (const ttoolcommand& item : ToolCommands())
        if (item.Code)
            if (QAction* a = actions_.value(U(item.Item))) commandItems_.insert(item.Code, a);
    // The label is added after the rows, so it stands behind the buttons of the contour bar. The
    // form keeps the pointer so that the text can be changed later; "otdelitool" gets its label in
    // the same way.
    podPanel_ = new QLabel(this);
    toolBars_.value(U("conturtool"))->addWidget(podPanel_);
    otdelPanel_ = new QLabel(this);
    toolBars_.value(U("otdelitool"))->addWidget(otdelPanel_);
    // A QActionGroup is exclusive by default, so ticking one point method clears the others. The
    // four names must be the ones given in ToolBarRows, because the actions are fetched by name.
    pointMethods_ = new QActionGroup(this);
    for (const char* name : {"TBDopMetCurs", "tbDopMetPoint", "tbDopMetLine", "tbDopMetKBD"})
        pointMethods_->addAction(actions_.value(U(name)));
    // The stop button starts disabled, as nothing is being drawn yet.
    actions_.value(U("tbstandartStop"))->setEnabled(false);

    const std::initializer_list<std::pair<const char*, const char*>> windows = {
        {"zemlstool", "Землища за проекта"},
        {"maptool", "Тематични карти"},
        {"infotool", "Данни за текущия контур"},
    };
    for (const auto& [name, caption] : windows) {
        // The tool windows are docks and not tool bars, so they are kept in docks_. The
        // "Инструменти" menu looks there when toolBars_ has no entry under the name.
        auto* dock = new QDockWidget(U(caption), this);
        dock->setObjectName(U(name));
        // The dock starts with a label showing its caption as its contents; a later setWidget call
        // can put another widget in its place.
        dock->setWidget(new QLabel(U(caption), dock));
        addDockWidget(Qt::RightDockWidgetArea, dock);
        // Hidden at the start; the user shows it from the "Инструменти" menu.
        dock->hide();
        docks_.insert(U(name), dock);
    }
    // Comes last because the method buttons and their group must exist before the stored setting
    // can be shown on them.
    updatepointmethod(Shell().PointMethod);
}

} // namespace qm
