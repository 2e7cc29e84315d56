/*
 * Fills and serves the lists of the map, files and territory tool windows. Rows hold the address
 * of their map as plain data, and a handler looks that address up among the living maps before
 * using it, since the map may be gone by then. Ticks and choices change the map or document first,
 * then the drawing or the lists follow. Filling is done with signals blocked, as otherwise each
 * new row would come back as a user's tick.
 */
#include "app/forms/doclists.h"

#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/menutable.h"
#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/qt/uitext.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadmaps.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "map/forest/ordinalmaps.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace qm {

namespace {

constexpr int kForestList = 0;
constexpr int kCadastreList = 1;

// QVariant carries a plain void*, so const is dropped here. The type is lost as well: readers must
// know from the list which kind of map they hold.
QVariant Pointer(const void* p) {
    return QVariant::fromValue(const_cast<void*>(p));
}

QString FileCaption(const tafilec& map) {
    return QString::fromStdString(std::filesystem::path(map.FileName).filename().string());
}

// The caption of an attached cadastre: its land territory's name, or its file name.
QString TerritoryCaption(const tafilec& map) {
    if (map.CurZeml) map.CurZeml->FollowNames();
    if (map.CurZeml && !map.CurZeml->Name.empty()) return FromAnsi(map.CurZeml->Name).trimmed();
    return FileCaption(map);
}

// Maps of one territory (attached from two folders) are told apart by their file names.
QString CadastreCaption(const tafilec& map, const tafile* doc) {
    const QString caption = TerritoryCaption(map);
    const auto* set = doc ? dynamic_cast<const tafilecs*>(doc->CadFiles.get()) : nullptr;
    // Compares with the other maps of the same document, so captions depend on the whole set and
    // may change when another map is attached or read.
    for (int32_t i = 0; set && i < set->Count(); ++i) {
        const tafilec* other = set->Item(i);
        // Two maps of "Бор" from k1.a and k2.a become "Бор (k1.a)" and "Бор (k2.a)". A caption
        // that is already the file name gets no suffix, as it would only repeat itself.
        if (other != &map && TerritoryCaption(*other) == caption && caption != FileCaption(map))
            return caption + QStringLiteral(" (") + FileCaption(map) + QStringLiteral(")");
    }
    return caption;
}

QListWidget* CheckList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The item is in the list from its construction on, so the setters below already emit itemChanged;
// callers block the list's signals around this.
QListWidgetItem* CheckItem(QListWidget* list, const QString& text, const void* object, bool ticked) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, Pointer(object));
    return item;
}

// Whether the map is still one of the program's maps of that list (the settings dialog
// may have freed it since the list was filled).
bool IsForestMap(const void* map) {
    // Compares addresses only and does not read through the pointer, which may point to a freed
    // map.
    for (int32_t i = 0; i < LesoMaps().Count(); ++i)
        if (LesoMaps().Map(i) == map) return true;
    return false;
}

bool IsCadastralMap(const void* map) {
    for (int32_t i = 0; i < CadMaps().Count(); ++i)
        if (CadMaps().Item(i) == map) return true;
    return false;
}

// The tool window's placeholder goes; the dock does not free a widget it gives up.
void ReplaceWidget(QDockWidget* dock, QWidget* widget) {
    // Taken before setWidget, after which the dock no longer knows its old widget.
    QWidget* placeholder = dock->widget();
    dock->setWidget(widget);
    delete placeholder;
}

} // namespace

// Each part is built only if the form has that tool window; the other methods therefore test the
// list and combo pointers before use. The form is this object's parent and frees it.
tdoclists::tdoclists(TMainForm& form) : QObject(&form), form_(form) {
    if (QDockWidget* maps = form.ToolWindow(QStringLiteral("maptool"))) {
        Pages = new QTabWidget(maps);
        CheckListBox2 = CheckList(Pages);
        CheckListBox3 = CheckList(Pages);
        Pages->addTab(CheckListBox2, QStringLiteral("ГФ"));
        Pages->addTab(CheckListBox3, QStringLiteral("Кадастър"));
        ReplaceWidget(maps, Pages);
        for (QListWidget* list : {CheckListBox2, CheckListBox3})
            connect(list, &QListWidget::itemChanged, this, &tdoclists::TickMap);
        // Shown again after the maps changed elsewhere, the lists show them as they are.
        connect(maps, &QDockWidget::visibilityChanged, this, [this](bool shown) {
            if (shown) maptoolmakebuttons();
        });
    }
    if (QToolBar* files = form.ToolBar(QStringLiteral("filestool"))) {
        ComboBox44 = new QComboBox(files);
        ComboBox44->setMinimumWidth(160);
        files->addWidget(ComboBox44);
        TBItem4 = MakeAction(files, Item(QStringLiteral("Покажи цял"), [this] {
                                        ShowWholeCadastre();
                                    }).Named(QStringLiteral("TBItem4")));
        files->addAction(TBItem4);
        // activated comes only from the user's choice, not from setCurrentIndex, so refreshing the
        // combo does not choose a cadastre again.
        connect(ComboBox44, &QComboBox::activated, this,
                [this](int i) { ChooseCadastre(Attached(ComboBox44->itemData(i).value<void*>())); });
    }
    if (QDockWidget* zemls = form.ToolWindow(QStringLiteral("zemlstool"))) {
        CheckListBox1 = CheckList(zemls);
        ReplaceWidget(zemls, CheckListBox1);
        // A click on the check box brings both signals of this list: itemChanged shows or hides
        // the cadastre, and itemClicked makes it the current one.
        connect(CheckListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (item) ChooseCadastre(Attached(item->data(Qt::UserRole).value<void*>()));
        });
        connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            if (item)
                TickCadastre(Attached(item->data(Qt::UserRole).value<void*>()), item->checkState() == Qt::Checked);
        });
    }
    maptoolmakebuttons();
    FillCadastres();
}

tafile* tdoclists::Document() const {
    TMapWindow* w = form_.ActiveMapWindow();
    return w ? w->Child().CurFile() : nullptr;
}

// Turns a row's stored address into a usable map: it is returned only if the active document's set
// still holds it. A row left from another document or a detached map gives null, which the callers
// treat as nothing to do.
tafilec* tdoclists::Attached(const void* item) const {
    tafile* doc = Document();
    auto* set = doc ? dynamic_cast<tafilecs*>(doc->CadFiles.get()) : nullptr;
    if (!set || !item) return nullptr;
    for (int32_t i = 0; i < set->Count(); ++i)
        if (set->Item(i) == item) return set->Item(i);
    return nullptr;
}

void tdoclists::Redraw() const {
    if (TMapWindow* w = form_.ActiveMapWindow()) w->Child().Redraw();
}

void tdoclists::maptoolmakebuttons() {
    if (!CheckListBox2) return;
    // Each list: ticked as active, the first active map selected, else the first map.
    auto fill = [](QListWidget* list, int32_t count, auto map, auto name, auto active) {
        // Without the block, every row added would call TickMap and redraw the map window.
        const QSignalBlocker block(list);
        list->clear();
        int selected = -1;
        for (int32_t i = 0; i < count; ++i) {
            CheckItem(list, FromAnsi(name(map(i))), map(i), active(map(i)));
            // Keeps the first active row only: with inactive, active, active the result is 1.
            if (selected < 0 && active(map(i))) selected = int(i);
        }
        // With no active map the first row is selected; an empty list gets no current row.
        if (count > 0) list->setCurrentRow(selected < 0 ? 0 : selected);
    };
    fill(
        CheckListBox2, LesoMaps().Count(), [](int32_t i) { return LesoMaps().Map(i); },
        [](const tordinalmap* m) { return m->Name; }, [](const tordinalmap* m) { return m->Active; });
    CheckListBox2->scrollToTop();
    fill(
        CheckListBox3, CadMaps().Count(), [](int32_t i) { return CadMaps().Item(i); },
        [](const ttemmap* m) { return m->Name; }, [](const ttemmap* m) { return m->Active != 0; });
}

void tdoclists::TickMap(QListWidgetItem* item) {
    if (!item) return;
    const bool ticked = item->checkState() == Qt::Checked;
    void* object = item->data(Qt::UserRole).value<void*>();
    // The list tells which type the address has, and so which cast is right; the membership tests
    // then make sure that the map still exists.
    const int list = item->listWidget() == CheckListBox2 ? kForestList : kCadastreList;
    if (list == kForestList && IsForestMap(object))
        static_cast<tordinalmap*>(object)->Active = ticked;
    else if (list == kCadastreList && IsCadastralMap(object))
        static_cast<ttemmap*>(object)->Active = ticked ? 1 : 0;
    else
        return;
    Redraw();
}

void tdoclists::FillCadastres() {
    QComboBox* combo = ComboBox44;
    QListWidget* list = CheckListBox1;
    // QSignalBlocker accepts null, so a missing tool window needs no test here.
    const QSignalBlocker blockCombo(combo);
    const QSignalBlocker blockList(list);
    if (combo) combo->clear();
    if (list) list->clear();
    tafile* doc = Document();
    auto* set = doc ? dynamic_cast<tafilecs*>(doc->CadFiles.get()) : nullptr;
    if (!set || set->Count() == 0) return;
    // Row 0 stays current when the document has no chosen cadastre or it is not in the set.
    int current = 0;
    for (int32_t i = 0; i < set->Count(); ++i) {
        const tafilec* map = set->Item(i);
        const QString caption = CadastreCaption(*map, doc);
        if (combo) combo->addItem(caption, Pointer(map));
        if (list) CheckItem(list, caption, map, map->Visible != 0);
        if (map == doc->FoundCadFile) current = int(i);
    }
    if (combo) combo->setCurrentIndex(current);
    if (list) list->setCurrentRow(current);
}

// Refreshes the rows in place and neither adds nor removes any. Rows whose map is not attached to
// the active document keep their old text; FillCadastres is the one that rebuilds the lists.
void tdoclists::ShowCadastres() {
    tafile* doc = Document();
    const QSignalBlocker blockCombo(ComboBox44);
    // setText emits itemChanged, which would lead back into TickCadastre and from there to here
    // again.
    const QSignalBlocker blockList(CheckListBox1);
    // The items stay (a handler of one of them may be running): captions and the current
    // cadastre follow the documents.
    for (int i = 0; ComboBox44 && i < ComboBox44->count(); ++i)
        if (const tafilec* map = Attached(ComboBox44->itemData(i).value<void*>())) {
            ComboBox44->setItemText(i, CadastreCaption(*map, doc));
            if (doc && map == doc->FoundCadFile) ComboBox44->setCurrentIndex(i);
        }
    for (int i = 0; CheckListBox1 && i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        if (const tafilec* map = Attached(item->data(Qt::UserRole).value<void*>())) {
            item->setText(CadastreCaption(*map, doc));
            if (doc && map == doc->FoundCadFile) CheckListBox1->setCurrentRow(i);
        }
    }
}

// Makes the map the document's current cadastre and lets both lists follow, so a choice in the
// combo also moves the row in the list and the other way round.
void tdoclists::ChooseCadastre(tafilec* map) {
    tafile* doc = Document();
    if (!doc || !map) return;
    doc->FoundCadFile = map;
    ShowCadastres();
}

// Sets the visibility, reads the map on its first showing, redraws, stores the choice in the
// register and refreshes the captions. Reading comes before the redraw and before the territory is
// used, because both depend on the loaded data.
void tdoclists::TickCadastre(tafilec* map, bool visible) {
    tafile* doc = Document();
    if (!doc || !map || !doc->CadFiles) return;
    doc->CadFiles->SetVisible(*map, visible);
    if (visible && !map->Loaded) {
        // Read now, in a progress window named after the file, rather than inside the
        // drawing that follows.
        tcadwindowlinks& links = CadWindowLinks();
        const std::string caption = W1251("Четене на ") + MessageName(map->FileName);
        // Replaces the shared progress factory for this one reading and keeps the former one. The
        // window is shown before it is handed over, and from then on the reader owns it.
        auto previous = std::exchange(links.MakeProgress, [this, caption](std::string_view) {
            auto progress = std::make_unique<Tformprogressbar>(&form_);
            progress->SetCaption(caption);
            progress->show();
            return std::unique_ptr<tfeedback>(std::move(progress));
        });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs on leaving this block, even through an exception. Without it the wait cursor would
        // stay, and later readings elsewhere would open windows with this file's caption.
        const auto restore = qScopeGuard([&] {
            QApplication::restoreOverrideCursor();
            links.MakeProgress = std::move(previous);
        });
        // A failure is shown here, once: the drawing that follows draws the map empty.
        if (!tafilecs::LoadOnFirstUse(*map).ok()) {
            std::string text;
            // Take hands over the collected errors, which are joined one to a line; if there are
            // none, no message appears.
            for (const std::string& error : map->DrawErrors.Take())
                text += (text.empty() ? "" : "\n") + error;
            if (!text.empty()) ShowMsgOk(text);
        }
    }
    Redraw();
    // The choice stays with the project: its row for the territory keeps the visibility.
    // A territory the register does not list gets no row (it would name no map file).
    if (CadlocTable && map->CurZeml) {
        // Called before ProjectId is used as the key of the lookup below.
        doc->FollowProject();
        tcadloc row;
        if (CadlocTable->FindCadloc(doc->ProjectId, map->CurZeml->Code, row)) {
            // Only the visibility changes; the other fields go back as they were found, since the
            // row is read first.
            row.visible = visible;
            CadlocTable->PutCadloc(doc->ProjectId, map->CurZeml->Code, row);
        }
    }
    // Read, the map may now name its territory.
    ShowCadastres();
}

void tdoclists::ShowWholeCadastre() {
    TMapWindow* w = form_.ActiveMapWindow();
    if (!w || !ComboBox44 || ComboBox44->currentIndex() < 0) return;
    tafilec* map = Attached(ComboBox44->currentData().value<void*>());
    // A hidden cadastre is not zoomed to, as the view would move to something that is not drawn.
    if (!map || !map->Visible) return;
    w->Child().ZoomToRect(map->Bounds);
}

} // namespace qm
