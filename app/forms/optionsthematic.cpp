// The settings dialog: the pages of the forest and cadastral thematic maps and their classes.
#include "app/forms/optionsdlg.h"

#include "app/forms/optionsdlghelpers.h"
#include "app/forms/typegridmodel.h"

#include "app/fieldtext.h"
#include "app/forms/graphparams.h"
#include "app/settings.h"
#include "app/typeparams.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "core/qt/uitext.h"
#include "core/realcanvas.h"
#include "db/forest/gs.h"
#include "forest/forms/forestdialogs.h"
#include "geo/coordsys.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadmaps.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "mapio/kml/kmlwriter.h"
#include "reports/sketchsettings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace qm {

using namespace optionsdlghelpers;

// Fills the forest and cadastral thematic pages and edits their maps and classes. The row of a map
// list picks the map, its classes fill a table, and the chosen class row feeds the combo boxes.
// Edits go into the map objects first and the table is then rebuilt from them. Forest rows skip
// class 0, so row and class index differ by one, while cadastral rows equal the class index. A
// flag raised during each table fill lets the cell handlers tell a refill from a user's edit.
void TOptionPagesDlg::FillMapList() {
    const int keep = maps_->currentRow();
    // Clearing and adding items would otherwise send row and check signals from a half-built list.
    maps_->blockSignals(true);
    maps_->clear();
    for (int32_t i = 0; i < LesoMaps().Count(); ++i) {
        const tordinalmap& map = *LesoMaps().Map(i);
        auto* item = new QListWidgetItem(FromAnsi(map.Name), maps_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(map.Active ? Qt::Checked : Qt::Unchecked);
    }
    maps_->blockSignals(false);
    // Keeps the old row where possible: 5 in a list that now has 2 maps becomes 1, -1 becomes 0,
    // and an empty list gives -1, no selection.
    maps_->setCurrentRow(std::min(std::max(keep, 0), maps_->count() - 1));
    // Called directly because a row that stays the same, such as -1 in an empty list, sends no
    // change signal and the grid would keep old rows.
    FillClassGrid();
}

// The list row doubles as the index into LesoMaps, so the list must keep the order of that
// collection. Callers have to handle the null that stands for no selection.
tordinalmap* TOptionPagesDlg::SelectedMap() const {
    const int row = maps_->currentRow();
    return row >= 0 && row < LesoMaps().Count() ? LesoMaps().Map(row) : nullptr;
}

// One row per class after class 0, which is never painted.
void TOptionPagesDlg::FillClassGrid() {
    // setItem makes the table report changed cells. Without the flag ClassCellChanged would take
    // them for edits and start another fill from inside this one.
    fillingClasses_ = true;
    tordinalmap* map = SelectedMap();
    if (map) map->FollowNames();
    if (map && doc_) map->LoadDocNames(*doc_);
    // A map with 5 classes shows 4 rows. The lower bound turns the -1 of a map without classes
    // into 0.
    const int rows = map ? std::max(map->ClassCount() - 1, 0) : 0;
    const int keep = classes_->currentRow();
    classes_->setRowCount(rows);
    auto cell = [&](int row, int column, const QString& text, bool editable = false) {
        auto* item = new QTableWidgetItem(text);
        // New table items are editable by default, so the flag has to be taken away from the
        // others.
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The table owns the item from here on and deletes the one it replaces. The returned
        // pointer is good until the next fill.
        classes_->setItem(row, column, item);
        return item;
    };
    static const char* const styles[8] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                          "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
    for (int r = 0; r < rows; ++r) {
        const tordinalclass& c = *map->Classes[size_t(r + 1)];
        cell(r, 0, QString::number(r + 1));
        cell(r, 1, FromAnsi(c.Name));
        // The range check guards the name lookup: a fill kind outside 0 to 2 leaves the cell
        // blank.
        cell(r, 2, c.FillKind >= 0 && c.FillKind < 3 ? FromAnsi(FillKindNames()[size_t(c.FillKind)]) : QString());
        cell(r, 3, QString())->setBackground(tpainterdevice::ToQColor(c.Color));
        cell(r, 4, QStringLiteral("%1").arg(c.Percent, 3));
        cell(r, 5, Num(c.Width, 2), true);
        // The mask keeps the index inside the eight names; a FillFlag of 9, for example, shows
        // name 1, bsClear.
        cell(r, 6, QString::fromUtf8(styles[c.FillFlag & 7]));
        cell(r, 7, c.Shown ? QString() : QStringLiteral("Не"));
        cell(r, 8, Num(c.Spacing, 1), true);
        cell(r, 9, Num(c.HatchAngle, 1), true);
        QString actual;
        if (const auto* range = dynamic_cast<const tmaprangeclass*>(&c))
            actual = QStringLiteral("от %1 до %2").arg(range->From).arg(range->To);
        // The background previews the class colour after lightening by its percentage, next to the
        // plain colour in column 3. The text is filled for range classes and stays empty for the
        // others.
        cell(r, 10, actual)->setBackground(tpainterdevice::ToQColor(LightenColor(c.Color, c.Percent)));
    }
    classes_->resizeColumnToContents(1);
    fillingClasses_ = false;
    // Runs after the flag is lowered. If the last of 4 rows was current and has been deleted, keep
    // is 3 and the clamp gives 2. The test is needed because a clamp with an upper bound of -1 is
    // undefined.
    if (rows > 0) classes_->setCurrentCell(std::clamp(keep, 0, rows - 1), 0);
}

// Copies the class's fill settings into the combo boxes below the grid. The masks and the clamp
// bring stored values into the range 0 to 7, 0 to 2 and 0 to 15 before they are used as combo
// indexes.
void TOptionPagesDlg::ClassRowChosen(int row) {
    tordinalmap* map = SelectedMap();
    if (!map || row < 0 || row + 1 >= map->ClassCount()) return;
    const tordinalclass& c = *map->Classes[size_t(row + 1)];
    fillStyle_->setCurrentIndex(c.FillFlag & 7);
    hatchKind_->setCurrentIndex(std::clamp(c.FillKind, 0, 2));
    penMode_->setCurrentIndex(c.FillStyleByte & 15);
}

// "Деб.", "Растояние" and "Наклон" are edited in place; a text that is no number shows the
// stored value again.
void TOptionPagesDlg::ClassCellChanged(int row, int column) {
    if (fillingClasses_) return;
    tordinalmap* map = SelectedMap();
    if (!map || row < 0 || row + 1 >= map->ClassCount()) return;
    tordinalclass& c = *map->Classes[size_t(row + 1)];
    const std::optional<double> v = ParseDecimalField(classes_->item(row, column)->text().toStdString());
    if (v) {
        // The column numbers must match those that FillClassGrid marks as editable; a number
        // arriving from another column changes nothing.
        if (column == 5) c.Width = float(*v);
        if (column == 8) c.Spacing = float(*v);
        if (column == 9) c.HatchAngle = float(*v);
    }
    // Refills after a good number too, so the cell shows the rounded form: a width typed with
    // three decimals is shown with two, while the class keeps the float.
    FillClassGrid();
}

// Here n is a class index and not a grid row: the first row is class 1, and 0 is refused because
// class 0 has no row.
void TOptionPagesDlg::EditClass(int32_t n) {
    tordinalmap* map = SelectedMap();
    if (!map || n < 1 || n >= map->ClassCount()) return;
    // The editor counts its rows from the title row: class n is row n + 1.
    Tfeditmap editor(this, n + 1, *map->Classes[size_t(n)]);
    (void)RunEditor(editor);
    FillClassGrid();
}

// Needs the MapFields callback for the list of fields and does nothing without it. The name is
// handled as UTF-8 in the input dialog and stored in Windows-1251.
void TOptionPagesDlg::NewMap() {
    if (!MapFields) return;
    std::string field, name;
    if (!InputFieldMap(MapFields(), field, name, false, this)) return;
    auto map = std::make_unique<tfieldmap>(Utf8ToWin1251(name), field);
    (void)map->LoadNames();
    // release gives the map up to the collection. The index that comes back serves as the list
    // row, and it can be selected only after FillMapList has added the item, since that call
    // restores the old row.
    const int32_t at = LesoMaps().Append(map.release());
    FillMapList();
    maps_->setCurrentRow(at);
}

// Applies to tfieldmap maps; for other kinds the cast gives null and nothing happens. The dialog
// works on copies, so cancelling leaves the map as it was.
void TOptionPagesDlg::EditMap() {
    auto* map = dynamic_cast<tfieldmap*>(SelectedMap());
    if (!map || !MapFields) return;
    std::string field = map->FieldName, name = Win1251ToUtf8(map->Name);
    if (!InputFieldMap(MapFields(), field, name, true, this)) return;
    map->FieldName = field;
    map->Name = Utf8ToWin1251(name);
    FillMapList();
}

void TOptionPagesDlg::DeleteMap() {
    auto* map = dynamic_cast<tfieldmap*>(SelectedMap());
    if (!map) return;
    if (MessageBoxStd(W1251("Сигурни ли сте, че желаете да изтриете тематичната карта ") + map->Name + "?",
                      mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // The map pointer is dead after this. The list still has the deleted row until FillMapList
    // rebuilds it, and rows and collection indexes disagree in between.
    LesoMaps().AtFree(maps_->currentRow());
    FillMapList();
}

void TOptionPagesDlg::NewClass() {
    tordinalmap* map = SelectedMap();
    if (!map) return;
    // The last class decides which type the new one gets, so a map of ranges goes on with ranges.
    // Class 0 is left out of the decision, hence the count above 1.
    const bool ranges = map->ClassCount() > 1 && dynamic_cast<tmaprangeclass*>(map->Classes.back().get());
    std::unique_ptr<tordinalclass> klass;
    if (ranges) {
        auto range = std::make_unique<tmaprangeclass>(W1251("нов"), 0x800080, 0, 0);
        klass = std::move(range);
    } else {
        klass = std::make_unique<tordinalclass>(W1251("нов"), 0x800080, 0x800080, 2, 0.0f, 0.0f, 100);
    }
    klass->Width = 2.0f;
    klass->Percent = 100;
    klass->FillKind = 2;
    klass->Shown = 1;
    klass->PlotColor = 0x800080;
    // In a map without classes the new one would land at index 0, which has no row in the grid.
    if (map->Classes.empty()) map->EnsureClass(0);
    map->Classes.push_back(std::move(klass));
    FillClassGrid();
    classes_->setCurrentCell(classes_->rowCount() - 1, 0);
}

// Removes from the end, so the indexes of the remaining classes do not shift. A count below 2
// means that class 0 is all there is, and it stays.
void TOptionPagesDlg::DeleteLastClass() {
    tordinalmap* map = SelectedMap();
    if (!map || map->ClassCount() < 2) return;
    if (MessageBoxStd(W1251("Сигурни ли сте, че желаете да изтриете реда ") + map->Classes.back()->Name + "?",
                      mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    map->Classes.pop_back();
    FillClassGrid();
}

// The result of LoadNames is dropped: the grid shows whatever classes the map holds afterwards.
void TOptionPagesDlg::ReloadClasses() {
    tordinalmap* map = SelectedMap();
    if (!map) return;
    (void)map->LoadNames();
    FillClassGrid();
}

void TOptionPagesDlg::RefillGrids() {
    // Parallel to models_. Line types have a current type to select; the zeros leave the other
    // grids without a selected row.
    const std::array<int32_t, 4> current = {Nom().CurLineType, 0, 0, 0};
    for (size_t i = 0; i < models_.size(); ++i) {
        models_[i]->Refresh();
        grids_[i]->resizeColumnToContents(1);
        if (current[i] > 0) grids_[i]->selectRow(current[i]);
    }
}

void TOptionPagesDlg::FillCadMapList() {
    const int keep = cadTemMaps_->currentRow();
    cadTemMaps_->blockSignals(true);
    cadTemMaps_->clear();
    for (int32_t i = 0; i < CadMaps().Count(); ++i) {
        const ttemmap& map = *CadMaps().Item(i);
        auto* item = new QListWidgetItem(FromAnsi(map.Name), cadTemMaps_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(map.Active ? Qt::Checked : Qt::Unchecked);
    }
    // Set while signals are still blocked, unlike in FillMapList, so the row change starts no fill
    // of its own and the call below does it once.
    cadTemMaps_->setCurrentRow(std::min(std::max(keep, 0), cadTemMaps_->count() - 1));
    cadTemMaps_->blockSignals(false);
    FillCadClassGrid();
}

ttemmap* TOptionPagesDlg::SelectedCadMap() const {
    const int row = cadTemMaps_->currentRow();
    return row >= 0 && row < CadMaps().Count() ? CadMaps().Item(row) : nullptr;
}

// One row per class; "Код" is the class's place in the map.
void TOptionPagesDlg::FillCadClassGrid() {
    fillingCad_ = true;
    ttemmap* map = SelectedCadMap();
    const int rows = map ? map->Classes->Count() : 0;
    const int keep = cadClasses_->currentRow();
    cadClasses_->setRowCount(rows);
    auto cell = [&](int row, int column, const QString& text, bool editable = false) {
        auto* item = new QTableWidgetItem(text);
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        cadClasses_->setItem(row, column, item);
        return item;
    };
    for (int r = 0; r < rows; ++r) {
        const ttemrec1& c = *map->Classes->Item(r);
        const Qt::BrushStyle style = QtBrushStyles[c.Fill.BrushStyle & 7];
        cell(r, 0, QString::number(r));
        cell(r, 1, FromAnsi(c.Name));
        // A fill kind above 2 is shown under the third name, where the forest grid leaves the cell
        // blank.
        cell(r, 2, FromAnsi(FillKindNames()[std::min<size_t>(c.Fill.Kind, 2)]));
        cell(r, kColourColumn, QString())->setBackground(QBrush(tpainterdevice::ToQColor(c.Fill.Color), style));
        cell(r, 4, QStringLiteral("%1").arg(int(c.Fill.Percent), 3));
        cell(r, 5, Num(c.Fill.PenWidth, 2), true);
        cell(r, 6, QString::fromUtf8(BrushStyleNames[c.Fill.BrushStyle & 7]));
        cell(r, 7, c.Shown ? QString() : QStringLiteral("Не"));
        cell(r, 8, Num(c.Fill.Spacing, 1), true);
        cell(r, 9, Num(c.Fill.Angle, 1), true);
        cell(r, 10, QString())
            ->setBackground(QBrush(tpainterdevice::ToQColor(LightenColor(c.Fill.Color, c.Fill.Percent)), style));
    }
    cadClasses_->resizeColumnsToContents();
    fillingCad_ = false;
    if (rows > 0) {
        cadClasses_->setCurrentCell(std::clamp(keep, 0, rows - 1), 0);
        // A current cell that stays the same sends no signal, so the combo boxes are brought up to
        // date by hand after an edit.
        CadRowChosen(cadClasses_->currentRow());
    }
}

void TOptionPagesDlg::CadRowChosen(int row) {
    ttemmap* map = SelectedCadMap();
    if (!map || row < 0 || row >= map->Classes->Count()) return;
    const ttemrec1& c = *map->Classes->Item(row);
    cadFillStyle_->setCurrentIndex(c.Fill.BrushStyle & 7);
    cadHatchKind_->setCurrentIndex(std::min<int>(c.Fill.Kind, 2));
    // The pen mode comes from the map and not from the class, so it is the same for each row of
    // one map.
    cadPenMode_->setCurrentIndex(map->Mode & 15);
}

// "Деб.", "Растояние" and "Наклон" are edited in place; a text that is no number shows the
// stored value again.
void TOptionPagesDlg::CadCellChanged(int row, int column) {
    if (fillingCad_) return;
    ttemmap* map = SelectedCadMap();
    if (!map || row < 0 || row >= map->Classes->Count()) return;
    ttemrec1& c = *map->Classes->Item(row);
    const std::optional<double> v = ParseDecimalField(cadClasses_->item(row, column)->text().toStdString());
    if (v) {
        if (column == 5) c.Fill.PenWidth = float(*v);
        if (column == 8) c.Fill.Spacing = float(*v);
        if (column == 9) c.Fill.Angle = float(*v);
    }
    FillCadClassGrid();
}

// Rows count from 1 here: row 1 is class 0 and the last valid row equals the class count.
void TOptionPagesDlg::EditCadClass(int32_t row) {
    ttemmap* map = SelectedCadMap();
    if (!map || row < 1 || row > map->Classes->Count()) return;
    Tfeditmapc editor(this, row, *map->Classes->Item(row - 1), map->Mode);
    (void)RunEditor(editor);
    FillCadClassGrid();
}

} // namespace qm
