/*
 * Edits a map transformation and a list of points in a tabbed dialog and applies the operation of
 * the current page to the document. Handlers write into trans_ or list_ and then redraw the
 * widgets from them, with showing_ raised where the redraw would otherwise be taken for user
 * input. Map coordinates are held relative to doc_.Origin, which is added for display and
 * subtracted from what is typed. PageChanged prepares the shared buttons for the page, and
 * RunClick picks the operation by that page. Window placement and the target system outlive the
 * dialog in state items of Engine().FormPlacements.
 */
#include "georef/forms/transdialog.h"

#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "georef/transform/convertparts.h"
#include "georef/transform/maptrans.h"
#include "georef/transform/pointfiles.h"
#include "map/forest/afile.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// The literals here are UTF-8. Point names, grid cells and messages from the non-Qt code go
// through FromAnsi instead, and mixing the two would garble Cyrillic.
QString Ui(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The placement of the dialog with the target list's item ("holbcs2": system number + 1).
class ttransstate : public twinstate {
public:
    using twinstate::twinstate;
    void Save(MemIniFile& ini) override {
        twinstate::Save(ini);
        ini.WriteInteger(section, "holbcs2", holbcs2);
    }
    void Load(const MemIniFile& ini) override {
        twinstate::Load(ini);
        // The present value is passed as the default for a missing key.
        holbcs2 = ini.ReadInteger(section, "holbcs2", holbcs2);
    }
    // 0 stands for a target of -1, system 0 is stored as 1, and so on.
    int32_t holbcs2 = 0;
};

// The item is looked up first and registered on the first call, so later openings of the dialog
// find the same one.
ttransstate& TransState() {
    if (auto* state = FindStateItemAs<ttransstate>(Engine().FormPlacements, "fEditTrans")) return *state;
    return RegisterStateItem<ttransstate>(Engine().FormPlacements, "fEditTrans");
}

twinstate& TransPointState() {
    if (auto* state = FindStateItemAs<twinstate>(Engine().FormPlacements, "fEditTransPoint")) return *state;
    return RegisterStateItem<twinstate>(Engine().FormPlacements, "fEditTransPoint");
}

QString Fixed(double value, int width, int decimals) {
    return QString::fromStdString(FormatUiNumber(value, width, decimals));
}

// A number typed with the user's separator; '.' is taken as well.
bool ParseUi(const QString& text, double& value) {
    std::string t = ToAnsi(text);
    ReplaceChar(t, '.', Engine().DecimalSeparator);
    // NaN is the fallback because 0 is a legitimate entry and could not signal a failed parse. On
    // failure the caller's value stays as it was.
    const double v = StrToRealDefTrim(t, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(v)) return false;
    value = v;
    return true;
}

QTableWidgetItem* Cell(const QString& text, bool editable) {
    // The item has no owner until setItem hands it to a table.
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

bool Confirm(const std::string& text) {
    // Anything other than mrYes counts as a refusal.
    return MessageBoxBg(text, mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
}

// index is the 1-based number of the filter, both on entry and on return. A cancelled dialog gives
// an empty name, which the callers check before going on.
std::string QtFileDialog(bool save, const std::string& start, const std::string& filter, int& index) {
    // "name|pattern|name|pattern" to Qt's "name (pattern);;..." with the chosen index.
    QStringList names;
    // "*.txt|*.txt" splits into two parts and gives the single entry "*.txt (*.txt)". A last part
    // without a partner is skipped.
    const QStringList parts = FromAnsi(filter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i] + " (" + parts[i + 1] + ")";
    QString selected = names.value(std::max(0, index - 1));
    const QString name =
        save ? QFileDialog::getSaveFileName(nullptr, {}, QString::fromStdString(start), names.join(";;"), &selected)
             : QFileDialog::getOpenFileName(nullptr, {}, QString::fromStdString(start), names.join(";;"), &selected);
    // If the selected text matches no entry, indexOf gives -1 and index becomes 0.
    index = static_cast<int>(names.indexOf(selected)) + 1;
    return name.toStdString();
}

} // namespace

// The '.' is replaced by the same separator ParseUi expects, so a number shown in a field can be
// read back from it.
std::string FormatUiNumber(double value, int width, int decimals) {
    std::string text = DoubleToStrW(value, width, decimals);
    ReplaceChar(text, '.', Engine().DecimalSeparator);
    return text;
}

// --- Tfedittrans -----------------------------------------------------------------------

Tfedittrans::Tfedittrans(tafile& doc, tmaptrans& trans, ttranshooks hooks, int page, QWidget* parent)
    : QDialog(parent), doc_(doc), trans_(trans), hooks_(std::move(hooks)) {
    setObjectName("fEditTrans");
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);
    BuildControlPage();
    BuildValuePages();
    BuildProjectionsPage();
    auto* buttons = new QHBoxLayout;
    run_ = new QPushButton(Ui("Трансформация"), this);
    points_ = new QPushButton(Ui("Трaнсформация на точките"), this);
    close_ = new QPushButton(Ui("Затвори"), this);
    buttons->addWidget(run_);
    buttons->addWidget(points_);
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, &Tfedittrans::RunClick);
    connect(points_, &QPushButton::clicked, this, &Tfedittrans::PointsClick);
    connect(close_, &QPushButton::clicked, this, [this] { done(2); });

    // From here on the code fills combo boxes, check boxes and radio buttons, so the Build methods
    // must have run already.
    ttransstate& state = TransState();
    QtPlacementForm placement(this);
    state.ApplyToForm(placement);
    // System 0 is the source unless the document has a valid system of its own, which replaces it
    // a few lines below.
    list_.Source = 0;
    list_.Target = std::clamp(state.holbcs2, 0, CoordSysCount - 1) - 1;
    // Checking a button from code does not emit idClicked, so SetKind is not run here. The fit
    // comes with ShowControlPoints below.
    kind_->button(trans_.kind == tmaptrans::Helmert ? 1 : 0)->setChecked(true);
    if (ValidCoordSys(doc_.CoordSystem)) list_.Source = doc_.CoordSystem;
    forest_->setChecked(ConvertParts().Forest);
    cadastre_->setChecked(ConvertParts().Cadastre);
    PairChanged();

    ShowControlPoints();
    ShowPointList();
    connect(pages_, &QTabWidget::currentChanged, this, &Tfedittrans::PageChanged);
    // An out-of-range page is brought to the nearest tab: with five tabs, 9 opens index 4.
    pages_->setCurrentIndex(std::clamp(page, 0, pages_->count() - 1));
    // setCurrentIndex emits nothing when the wanted tab is already current, as the first one is at
    // this point, so PageChanged is called directly as well.
    PageChanged(pages_->currentIndex());
}

// Placement and target are saved here however the dialog was closed, unlike the point editor,
// which saves its placement on OK.
Tfedittrans::~Tfedittrans() {
    ttransstate& state = TransState();
    QtPlacementForm placement(this);
    state.ReadFromForm(placement);
    state.holbcs2 = list_.Target + 1;
}

void Tfedittrans::BuildControlPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    kindCaption_ = new QLabel(page);
    layout->addWidget(kindCaption_);
    auto* top = new QHBoxLayout;
    auto* group = new QGroupBox(Ui("Вид"), page);
    auto* groupLayout = new QVBoxLayout(group);
    kind_ = new QButtonGroup(this);
    const char* kinds[] = {"афинна", "хелмертова"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(Ui(kinds[i]), group);
        // The id is what SetKind receives: 0 for affine, 1 for Helmert.
        kind_->addButton(button, i);
        groupLayout->addWidget(button);
    }
    connect(kind_, &QButtonGroup::idClicked, this, &Tfedittrans::SetKind);
    top->addWidget(group);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        coefficients_[i] = new QLabel(page);
        // Pairs go down the columns: a1 and a2 in the first, b1 and b2 in the second, c1 and c2 in
        // the third. Label 3, for example, lands in row 1, column 1 and is b2 in RefreshLabels, so
        // both orders must change together.
        grid->addWidget(coefficients_[i], i % 2, i / 2);
    }
    top->addLayout(grid);
    layout->addLayout(top);
    // ShowControlPoints and RefreshLabels address these columns by number: 1 is the check mark, 2
    // to 5 the coordinates, 6 and 7 the residuals.
    controlGrid_ = new QTableWidget(0, 8, page);
    controlGrid_->setHorizontalHeaderLabels({Ui("  №"), Ui("Участие"), Ui("Стар Север"), Ui("Стар Изток"),
                                             Ui("Нов Север"), Ui("Нов Изток"), Ui("Грешка по X"), Ui("Грешка по Y")});
    controlGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    controlGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    controlGrid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    controlGrid_->setColumnWidth(1, 60);
    layout->addWidget(controlGrid_);
    connect(controlGrid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 1) ToggleUsed(row);
    });
    // Column 1 is left out because clicks there toggle the point, and a quick second click should
    // not open the editor.
    connect(controlGrid_, &QTableWidget::cellDoubleClicked, this, [this](int, int col) {
        if (col != 1) EditPointClick();
    });
    auto add = [&](const char* text, QKeySequence key, auto slot) {
        auto* action = new QAction(Ui(text), controlGrid_);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // The key works just while the grid has the focus, so Insert and Delete keep their
            // usual meaning in other widgets.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        controlGrid_->addAction(action);
        return action;
    };
    add("Нова", QKeySequence(Qt::Key_Insert), [this] { NewPointClick(); });
    add("Редакция", QKeySequence(Qt::Key_Return), [this] { EditPointClick(); });
    add("Изтриване", QKeySequence(Qt::Key_Delete), [this] { DeletePointClick(); });
    // Picking is not done here: the dialog closes with a result code that tells its caller what to
    // do next. The next item works the same way.
    add("Избор на опорна точка", {}, [this] { done(TransResultPickControl); });
    add("Указване на точка", {}, [this] { done(TransResultPointAtMap); });
    add("Четене от файл", {}, [this] { ReadControlFileClick(); });
    add("Запис във файл", {}, [] {}); // has no action of its own
    pages_->addTab(page, Ui("афинна/хелмертова"));
}

// Each field is tied to a number in trans_ by a function returning a reference, so ShowValues
// reads and StoreValue writes through the same function. The lambdas need their explicit double&
// return type, since without it they would return a copy. The centre fields of the rotation and
// scaling pages share centrex and centrey.
void Tfedittrans::BuildValuePages() {
    auto makePage = [&](const char* caption) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        pages_->addTab(page, Ui(caption));
        return form;
    };
    auto edit = [&](QFormLayout* form, const char* label, std::function<double&()> value, int centre = -1) {
        auto* line = new QLineEdit(form->parentWidget());
        // Edit() finds the field again by this name.
        line->setObjectName(Ui(label));
        form->addRow(Ui(label), line);
        edits_.emplace_back(line, std::move(value));
        // centre is 1 for a northing, 0 for an easting and -1 for a number that does not depend on
        // the document's origin.
        if (centre >= 0) centreEdits_.emplace_back(line, centre == 1);
        connect(line, &QLineEdit::editingFinished, this, [this, line] { StoreValue(line); });
        return line;
    };
    QFormLayout* translate = makePage("Транслация");
    edit(translate, "Отместване Север", [this]() -> double& { return trans_.shifty; });
    edit(translate, "Отместване Изток", [this]() -> double& { return trans_.shiftx; });
    QFormLayout* rotate = makePage("Въртене");
    edit(
        rotate, "Център  Север", [this]() -> double& { return trans_.centrey; }, 1);
    edit(
        rotate, "Център Изток", [this]() -> double& { return trans_.centrex; }, 0);
    QLineEdit* angle = edit(rotate, "Ъгъл", [this]() -> double& { return trans_.angle; });
    rotate->addRow(QString(), new QLabel(Ui("градуса"), angle->parentWidget()));
    QFormLayout* scale = makePage("Мащабиране");
    edit(
        scale, "Център  Север", [this]() -> double& { return trans_.centrey; }, 1);
    edit(
        scale, "Център Изток", [this]() -> double& { return trans_.centrex; }, 0);
    edit(scale, "Мащаб Север", [this]() -> double& { return trans_.scaley; });
    edit(scale, "Мащаб Изток", [this]() -> double& { return trans_.scalex; });
    fullCoords_ = new QCheckBox(Ui("Пълни координати"), scale->parentWidget());
    fullCoords_->setChecked(true);
    scale->addRow(fullCoords_);
    // The box changes just the way the centre is shown and read; the stored offsets stay the same.
    connect(fullCoords_, &QCheckBox::toggled, this, [this] { ShowValues(); });
}

void Tfedittrans::BuildProjectionsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* systems = new QGridLayout;
    source_ = new QComboBox(page);
    target_ = new QComboBox(page);
    for (const Tprojection& sys : CoordSystems()) {
        source_->addItem(FromAnsi(sys.longName));
        target_->addItem(FromAnsi(sys.longName));
    }
    systems->addWidget(new QLabel(Ui("От"), page), 0, 0);
    systems->addWidget(source_, 0, 1);
    systems->addWidget(new QLabel(Ui("В"), page), 1, 0);
    systems->addWidget(target_, 1, 1);
    geo_ = new QCheckBox(Ui("Географски координати"), page);
    forest_ = new QCheckBox(Ui("Лесоустройство"), page);
    cadastre_ = new QCheckBox(Ui("Кадастър"), page);
    systems->addWidget(geo_, 2, 1);
    systems->addWidget(forest_, 0, 2);
    systems->addWidget(cadastre_, 1, 2);
    layout->addLayout(systems);
    auto changed = [this] {
        // PairChanged sets the two boxes one after the other. Without the guard the first change
        // would come back here with the other box's old index and overwrite the pair in list_.
        // Item 0 means -1, so system n sits at index n + 1.
        if (!showing_) SetPair(source_->currentIndex() - 1, target_->currentIndex() - 1);
    };
    connect(source_, &QComboBox::currentIndexChanged, this, changed);
    connect(target_, &QComboBox::currentIndexChanged, this, changed);
    // PairChanged runs again because the list is asked anew which conversions are possible.
    connect(geo_, &QCheckBox::toggled, this, [this](bool on) {
        list_.GeoChecked = on;
        PairChanged();
    });

    pointGrid_ = new QTableWidget(0, tpointgrid::ColCount, page);
    pointGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pointGrid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(pointGrid_);
    connect(pointGrid_, &QTableWidget::cellChanged, this, &Tfedittrans::PointCellChanged);
    connect(pointGrid_, &QTableWidget::cellClicked, this,
            [this] { pointGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers); });
    connect(pointGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        // Editing must be allowed before editItem is called; a later single click turns it off
        // again.
        pointGrid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
        pointGrid_->editItem(pointGrid_->item(row, col));
    });
    // Enter turns cell editing on and off.
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_Return), pointGrid_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(toggle, &QShortcut::activated, this, [this] {
        const bool editing = pointGrid_->editTriggers() != QAbstractItemView::NoEditTriggers;
        pointGrid_->setEditTriggers(editing ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    });
    auto add = [&](const char* text, auto slot) {
        auto* action = new QAction(Ui(text), pointGrid_);
        connect(action, &QAction::triggered, this, slot);
        pointGrid_->addAction(action);
        return action;
    };
    add("Размяна на X и Y", [this] {
        list_.Grid.SwapOldXY();
        ShowPointList();
    });
    add("Добавяне на точка", [this] {
        list_.Grid.AddRow();
        ShowPointList();
    });
    add("копиране на новите координати в старите", [this] {
        list_.CopyNewToOld();
        // Passing the list's own pair back redraws the boxes and buttons from whatever pair it
        // holds after the copy.
        SetPair(list_.Source, list_.Target);
        ShowPointList();
    });
    // Shown only when the target is the document's own system; they do nothing yet.
    for (const char* text :
         {"копиране на новите точки като подробни точки", "копиране на новите точки като точка от опорната мрежа",
          "копиране на новите точки като линия"})
        copyItems_.push_back(add(text, [] {}));

    auto* buttons = new QHBoxLayout;
    auto* read = new QPushButton(Ui("Четене"), page);
    auto* write = new QPushButton(Ui("Запис"), page);
    auto* degree = new QPushButton(Ui("°"), page);
    auto* help = new QPushButton(Ui("Помощ"), page);
    // Taking the focus would close the cell being edited, and the click handler inserts the sign
    // into the line that has the focus.
    degree->setFocusPolicy(Qt::NoFocus);
    fileLabel_ = new QLabel(Ui("Файл="), page);
    buttons->addWidget(read);
    buttons->addWidget(write);
    buttons->addWidget(degree);
    buttons->addWidget(help);
    buttons->addWidget(fileLabel_, 1);
    layout->addLayout(buttons);
    connect(read, &QPushButton::clicked, this, &Tfedittrans::ReadPointsClick);
    connect(write, &QPushButton::clicked, this, &Tfedittrans::WritePointsClick);
    connect(degree, &QPushButton::clicked, this, [] {
        // With no text line focused the cast gives null and the click does nothing.
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) line->insert(Ui("°"));
    });
    connect(help, &QPushButton::clicked, this,
            [] { ShowMessageBg(W1251("Помощната информация не е налична в тази версия на програмата.")); });
    pages_->addTab(page, Ui("Проекции"));
}

// The centre labels occur on two pages, so the field on the current page is preferred and
// otherwise the first one built is returned. "Център Изток" gives the scaling field on the scaling
// page, but the rotation field when asked from "Проекции". An unknown label gives null.
QLineEdit* Tfedittrans::Edit(const char* utf8Label) const {
    const QString label = Ui(utf8Label);
    const int page = pages_->currentIndex();
    QLineEdit* first = nullptr;
    for (const auto& [line, value] : edits_)
        if (line->objectName() == label) {
            if (pages_->indexOf(line->parentWidget()) == page) return line;
            if (!first) first = line;
        }
    return first;
}

void Tfedittrans::PageChanged(int page) {
    // Leaving "Проекции" keeps the target for the next opening.
    if (lastPage_ == tpProjections && page != tpProjections) TransState().holbcs2 = list_.Target + 1;
    lastPage_ = page;
    if (page == tpControl) {
        run_->setText(Ui("Трансформация"));
        // This also sets the title and enables the buttons by the number of points in use.
        RefreshLabels();
        return;
    }
    if (page == tpProjections) {
        run_->setText(Ui("Трансформация на файла"));
        setWindowTitle(Ui("Координатни системи"));
        // Each return to this page puts the document's own system back as the source, dropping
        // another one chosen earlier.
        if (ValidCoordSys(doc_.CoordSystem)) list_.Source = doc_.CoordSystem;
        SetPair(list_.Source, list_.Target);
        return;
    }
    const QString caption = pages_->tabText(page);
    setWindowTitle(caption);
    run_->setText(caption);
    // The buttons are shared by the pages, and RefreshLabels or PairChanged may have disabled this
    // one for lack of points or of a valid pair.
    run_->setEnabled(true);
    points_->setEnabled(false); // the point list belongs to "Проекции"
    ShowValues();
}

void Tfedittrans::RefreshLabels() {
    const int used = trans_.UsedCount();
    setWindowTitle(Ui(trans_.kind == tmaptrans::Helmert ? "хелмертова" : "афинна") + Ui(" трансформация по ") +
                   QString::number(used) + Ui(" точки"));
    // The fit must precede the lines below, which read its coefficients and residuals. Changes to
    // the points or the kind reach this place through ShowControlPoints.
    trans_.Fit();
    const char* names[] = {"a1=", "a2=", "b1=", "b2=", "c1=", "c2="};
    const double values[] = {trans_.a1, trans_.a2, trans_.b1, trans_.b2, trans_.c1, trans_.c2};
    for (int i = 0; i < 6; ++i)
        coefficients_[i]->setText(Ui(names[i]) + Fixed(values[i], 0, 4));
    kindCaption_->setText(windowTitle());
    // The buttons belong to whichever page is current, so a refresh made while another page is
    // shown leaves them alone.
    if (pages_->currentIndex() == tpControl) {
        // Three points give six equations, as many as the affine transformation has coefficients.
        // The same minimum is used for Helmert.
        run_->setEnabled(used >= 3);
        points_->setEnabled(used >= 3);
    }
    // The residuals change with every fit.
    for (int row = 0; row < controlGrid_->rowCount() && row < static_cast<int>(trans_.points.size()); ++row) {
        // The X column takes resy and the Y column resx, because X means the northing here, just
        // as the northing columns take oldy and newy.
        controlGrid_->item(row, 6)->setText(Fixed(trans_.points[row].resy, 10, 3));
        controlGrid_->item(row, 7)->setText(Fixed(trans_.points[row].resx, 10, 3));
    }
}

void Tfedittrans::ShowControlPoints() {
    const int n = static_cast<int>(trans_.points.size());
    // An empty list keeps one blank row. It has no point behind it, so the handlers compare the
    // row with points.size() before using it as an index.
    controlGrid_->setRowCount(std::max(n, 1));
    const double e0 = doc_.Origin.X, n0 = doc_.Origin.Y;
    for (int row = 0; row < controlGrid_->rowCount(); ++row) {
        if (row >= n) {
            for (int col = 0; col < 8; ++col)
                controlGrid_->setItem(row, col, Cell({}, false));
            continue;
        }
        const ttranspoint& p = trans_.points[row];
        controlGrid_->setItem(row, 0, Cell(FromAnsi(p.name), false));
        auto* used = Cell({}, false);
        used->setCheckState(p.used ? Qt::Checked : Qt::Unchecked);
        controlGrid_->setItem(row, 1, used);
        // Northing comes before easting, in the order of the headings. With an origin northing of
        // 4700000, an oldy of 123.456 is shown as 4700123.456. Residuals are differences and get
        // no origin.
        const double cells[] = {p.oldy + n0, p.oldx + e0, p.newy + n0, p.newx + e0, p.resy, p.resx};
        for (int col = 2; col < 8; ++col)
            controlGrid_->setItem(row, col, Cell(Fixed(cells[col - 2], 10, 3), false));
    }
    RefreshLabels();
}

void Tfedittrans::ShowValues() {
    showing_ = true;
    for (const auto& [line, value] : edits_) {
        double shown = value();
        // The stored centre is an offset: with an origin northing of 4000000, a centrey of 250 is
        // shown as 4000250 while the box is ticked and as 250 otherwise.
        for (const auto& [centre, northing] : centreEdits_)
            if (centre == line && fullCoords_->isChecked()) shown += northing ? doc_.Origin.Y : doc_.Origin.X;
        line->setText(Fixed(shown, 0, 3));
    }
    showing_ = false;
}

void Tfedittrans::StoreValue(QLineEdit* edit) {
    // Ignores anything that arrives while ShowValues is filling the fields.
    if (showing_) return;
    double typed = 0;
    for (auto& [line, value] : edits_) {
        if (line != edit) continue;
        if (!ParseUi(edit->text(), typed)) break; // a text that is not a number keeps the old value
        // Undoes the shift made by ShowValues: 4000250 typed with an origin northing of 4000000 is
        // stored as 250. Both places must test the same check box.
        for (const auto& [centre, northing] : centreEdits_)
            if (centre == line && fullCoords_->isChecked()) typed -= northing ? doc_.Origin.Y : doc_.Origin.X;
        value() = typed;
    }
    // The redraw puts the old number back after a rejected text and carries a new centre over to
    // its twin field on the other page.
    ShowValues();
}

// kind must be 0 or 1, the ids of the radio buttons; for another id there is no button to check.
// The redraw at the end refits the points with the new kind.
void Tfedittrans::SetKind(int kind) {
    trans_.kind = kind == 1 ? tmaptrans::Helmert : tmaptrans::Affine;
    // Needed when the call does not come from a click. It does not emit idClicked, so there is no
    // recursion.
    if (kind_->checkedId() != kind) kind_->button(kind)->setChecked(true);
    ShowControlPoints();
}

void Tfedittrans::ToggleUsed(int row) {
    if (row < 0 || row >= static_cast<int>(trans_.points.size())) return;
    trans_.points[row].used = trans_.points[row].used ? 0 : 1;
    // The redraw refits over the points still in use, so coefficients and residuals follow at
    // once.
    ShowControlPoints();
}

// The point is appended before it is edited because EditPointClick works on the current row of the
// grid. Cancelling the editor therefore leaves the new point in the list with zero offsets. Its
// name is the new count: after four points it is "5".
void Tfedittrans::NewPointClick() {
    trans_.points.emplace_back(std::to_string(trans_.points.size() + 1), 0, 0, 0, 0);
    ShowControlPoints();
    controlGrid_->setCurrentCell(static_cast<int>(trans_.points.size()) - 1, 0);
    EditPointClick();
}

void Tfedittrans::EditPointClick() {
    const int row = controlGrid_->currentRow();
    if (row < 0 || row >= static_cast<int>(trans_.points.size())) return;
    // The reference stays valid as long as points is not resized, so nothing may add or erase
    // points before the assignments below.
    ttranspoint& p = trans_.points[row];
    const double e0 = doc_.Origin.X, n0 = doc_.Origin.Y;
    double oldN = p.oldy + n0, oldE = p.oldx + e0, newN = p.newy + n0, newE = p.newx + e0;
    if (!EditTransPointDialog(oldN, oldE, newN, newE, this)) return;
    // Back from full coordinates to offsets from the origin, the reverse of the sums above.
    p.oldy = oldN - n0, p.oldx = oldE - e0, p.newy = newN - n0, p.newx = newE - e0;
    ShowControlPoints();
}

void Tfedittrans::DeletePointClick() {
    // Grid rows and trans_.points run in the same order, so the current row is also the index to
    // erase.
    const int row = controlGrid_->currentRow();
    if (row < 0 || row >= static_cast<int>(trans_.points.size())) return;
    if (!Confirm(W1251("Сигурни ли сте, че желаете да направите изтриете точка номер ") + trans_.points[row].name +
                 " ?"))
        return;
    trans_.points.erase(trans_.points.begin() + row);
    ShowControlPoints();
}

void Tfedittrans::ReadControlFileClick() {
    int index = 1;
    const std::string folder = SplitFileName(doc_.FileName).folder;
    // A hook that is set replaces the Qt dialog; the two take the same filter text and index.
    const std::string name = hooks_.OpenFile ? hooks_.OpenFile(folder, "*.txt|*.txt", index)
                                             : QtFileDialog(false, folder, "*.txt|*.txt", index);
    if (name.empty()) return;
    // Which system the file is in, where the map cannot tell, or whether a file far from the
    // map is taken all the same: one button per answer.
    const tpairask ask =
        hooks_.Ask ? hooks_.Ask
                   : [this](std::string_view question, const std::vector<std::string>& answers, int preselected) {
                         QMessageBox box(QMessageBox::Question, windowTitle(), FromAnsi(question),
                                         QMessageBox::NoButton, this);
                         std::vector<QPushButton*> buttons;
                         for (const std::string& answer : answers)
                             buttons.push_back(box.addButton(FromAnsi(answer), QMessageBox::AcceptRole));
                         // Escape counts as the last answer, so the order in which the answers are
                         // passed matters.
                         if (!buttons.empty()) box.setEscapeButton(buttons.back());
                         if (preselected >= 0 && preselected < static_cast<int>(buttons.size()))
                             box.setDefaultButton(buttons[size_t(preselected)]);
                         box.exec();
                         // Buttons are stored in the order of the answers, so the position found
                         // is the answer's number: the second button returns 1. If no button
                         // matches, the result is -1.
                         const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
                         return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
                     };
    // Filled by LoadPoints and then used by FileOriginText to word the message.
    tpairreading reading;
    const tmaptrans::tfileorigin origin =
        trans_.LoadPoints(name, doc_.Origin.X, doc_.Origin.Y, doc_.CoordSystem, MapAreaOf(doc_), &reading, ask);
    // The grid is redrawn before the message appears, so the user reads it with the loaded points
    // in view.
    ShowControlPoints();
    const std::string taken =
        tmaptrans::FileOriginText(origin, doc_.CoordSystem, doc_.Origin.X, doc_.Origin.Y, reading);
    if (!taken.empty()) ShowMessageBg(taken);
}

void Tfedittrans::SetPair(int source, int target) {
    list_.Source = source;
    list_.Target = target;
    PairChanged();
}

void Tfedittrans::PairChanged() {
    // The flag keeps the combo boxes from calling SetPair while they are brought in line with the
    // list.
    showing_ = true;
    source_->setCurrentIndex(list_.Source + 1);
    target_->setCurrentIndex(list_.Target + 1);
    showing_ = false;
    geo_->setEnabled(list_.GeoEnabled());
    // The list follows the box even when the box is disabled. This has to precede the two Can...
    // queries, which ask the list.
    list_.GeoChecked = geo_->isChecked();
    // On other pages these buttons follow other conditions, so they are left alone; PageChanged
    // calls SetPair on entering this page.
    if (pages_->currentIndex() == tpProjections) {
        run_->setEnabled(list_.CanConvertDocument());
        points_->setEnabled(list_.CanConvertPoints());
    }
    for (QAction* item : copyItems_)
        item->setVisible(list_.Target == doc_.CoordSystem);
}

void Tfedittrans::ShowPointList() {
    // setItem emits cellChanged, and without the flag PointCellChanged would write each cell back
    // into the list during the redraw.
    showing_ = true;
    const tpointgrid& grid = list_.Grid;
    QStringList header;
    for (const std::string& cell : grid.Row(0))
        header << FromAnsi(cell);
    pointGrid_->setColumnCount(tpointgrid::ColCount);
    pointGrid_->setHorizontalHeaderLabels(header);
    // Row 0 of the list's grid holds the headings, so list row r is table row r - 1: five list
    // rows give four table rows.
    pointGrid_->setRowCount(grid.RowCount() - 1);
    for (int32_t row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < tpointgrid::ColCount; ++col)
            pointGrid_->setItem(row - 1, col, Cell(FromAnsi(grid.Cell(col, row)), true));
    fileLabel_->setText(FromAnsi(list_.FileLabel.empty() ? W1251("Файл=") : list_.FileLabel));
    showing_ = false;
}

void Tfedittrans::PointCellChanged(int row, int col) {
    // Changes made by ShowPointList are skipped. The + 1 steps over the heading row, and a table
    // row with no list row behind it is ignored.
    if (showing_ || row + 1 >= list_.Grid.RowCount()) return;
    list_.Grid.SetCell(col, row + 1, ToAnsi(pointGrid_->item(row, col)->text()));
}

void Tfedittrans::ReadPointsClick() {
    int index = 1;
    const std::string folder = SplitFileName(doc_.FileName).folder;
    const std::string name = hooks_.OpenFile ? hooks_.OpenFile(folder, PointOpenFilter(), index)
                                             : QtFileDialog(false, folder, PointOpenFilter(), index);
    if (name.empty()) return;
    // The filter chosen in the dialog decides which reader is used, so index must come back from
    // it correctly. After a failure the widgets are not redrawn.
    Result<std::string> read = ReadPointFile(list_, ReaderOfFilter(index), name);
    if (!read.ok()) {
        ShowMessageBg(read.status().message());
        return;
    }
    setWindowTitle(FromAnsi(list_.Caption));
    ShowPointList();
    // The reader works directly on list_, so the pair boxes and buttons are brought in line with
    // it as well as the grid.
    PairChanged();
    // A successful reading may still carry a remark for the user, shown after the points are in
    // view.
    if (!read.value().empty()) ShowMessageBg(read.value());
}

void Tfedittrans::WritePointsClick() {
    int index = 1;
    const tfilenameparts parts = SplitFileName(list_.PointFile);
    const std::string proposed = parts.folder + parts.name;
    const std::string name = hooks_.SaveFile ? hooks_.SaveFile(proposed, PointSaveFilter(), index)
                                             : QtFileDialog(true, proposed, PointSaveFilter(), index);
    if (name.empty()) return;
    Result<std::vector<std::string>> saved = SavePointFile(list_, name, index);
    if (!saved.ok()) {
        ShowMessageBg(saved.status().message());
        return;
    }
    // A successful save can bring several messages, shown one after another.
    for (const std::string& message : saved.value())
        ShowMessageBg(message);
    // The file label is drawn from list_ too, so it is refreshed after saving.
    ShowPointList();
}

void Tfedittrans::PointsClick() {
    if (pages_->currentIndex() != tpProjections) return;
    list_.ConvertPoints();
    ShowPointList();
}

void Tfedittrans::RunClick() {
    const int page = pages_->currentIndex();
    // Indexed by the current tab, so the words must stay in the order in which the constructor
    // builds the pages: control points, translation, rotation, scaling, projections.
    const char* words[] = {"трансформацията ", "транслация ", "въртене", "мащабиране ", "трансформацията "};
    const std::string word = W1251(words[page]);
    const std::string question = W1251("Действително ли желаете да направите ") + word + W1251(" на файла?");
    // For a projection change the map is checked against the chosen window first, and coordinates
    // outside it add a warning to the question. A refusal also closes the dialog, with the same
    // code as a finished run.
    if (page == tpProjections && !MapInTransformWindow(doc_, list_.Record())) {
        if (!Confirm(W1251("Има координати извън текущата зона.\n") + question)) return done(TransResultRun);
    } else if (!Confirm(question)) {
        return done(TransResultRun);
    }
    Status result;
    switch (page) {
    case tpControl:
        result = trans_.ApplyToMap(doc_);
        break;
    case tpTranslate:
        result = trans_.Translate(doc_);
        break;
    case tpRotate:
        result = trans_.Rotate(doc_);
        break;
    case tpScale:
        result = trans_.Scale(doc_);
        break;
    case tpProjections:
        // Override cursors are stacked, so this one needs its own restore below, which comes
        // before any message is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The choices must be stored before the hook is called. The constructor reads them from
        // the same place, so the next opening starts with them.
        ConvertParts().Forest = forest_->isChecked();
        ConvertParts().Cadastre = cadastre_->isChecked();
        if (hooks_.ConvertDocument)
            result = hooks_.ConvertDocument(doc_, list_.Record(), list_.Source, list_.Target);
        else
            result = {1, W1251("Преобразуването на документа не е достъпно.")};
        QApplication::restoreOverrideCursor();
        break;
    default:
        break;
    }
    if (!result.ok()) ShowMessageBg(result.message());
    // The dialog closes after a failure as well, once the message has been shown.
    done(TransResultRun);
}

// --- TfEditTransPoint ------------------------------------------------------------------

TfEditTransPoint::TfEditTransPoint(double oldN, double oldE, double newN, double newE, QWidget* parent)
    : QDialog(parent) {
    setObjectName("fEditTransPoint");
    setWindowTitle(Ui("Редакция на параметри на точка"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Ui("Параметри"), this);
    auto* form = new QFormLayout(group);
    // The order old northing, old easting, new northing, new easting is also the order of Value(0)
    // to Value(3) in EditTransPointDialog.
    const char* labels[] = {"Стар Север", "Стар Изток", "Нов Север", "Нов Изток"};
    const double values[] = {oldN, oldE, newN, newE};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QLineEdit(Fixed(values[i], 5, 3), group);
        fields_[i]->setObjectName(Ui(labels[i]));
        form->addRow(Ui(labels[i]), fields_[i]);
        // Keeps the number as passed in, while the field shows it with three decimals. It is
        // replaced when OK is accepted.
        values_[i] = values[i];
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Ui("OK"), this);
    auto* cancel = new QPushButton(Ui("Отказ"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfEditTransPoint::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QtPlacementForm placement(this);
    TransPointState().ApplyToForm(placement);
    fields_[2]->setFocus();
}

void TfEditTransPoint::OkClick() {
    // Empty fields are looked for first, so they get their own message rather than the one about
    // an invalid number.
    for (QLineEdit* field : fields_)
        if (field->text().trimmed().isEmpty()) {
            ShowMessageBg(W1251("Моля попълнете всички полета или натиснете бутона \"ОТКАЗ\"."));
            return;
        }
    // Numbers are collected here first, so a bad fourth field leaves values_ untouched and the
    // dialog open.
    double read[4];
    for (int i = 0; i < 4; ++i)
        if (!ParseUi(fields_[i]->text(), read[i])) {
            ShowMessageBg(W1251("\"") + ToAnsi(fields_[i]->text()) + W1251("\" не е валидно число."));
            return;
        }
    std::copy(read, read + 4, values_);
    QtPlacementForm placement(this);
    TransPointState().ReadFromForm(placement);
    accept();
}

// The four references are both input and output, in full coordinates. They change on OK alone, so
// after false the caller still has its old values.
bool EditTransPointDialog(double& oldN, double& oldE, double& newN, double& newE, QWidget* parent) {
    TfEditTransPoint dialog(oldN, oldE, newN, newE, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    oldN = dialog.Value(0), oldE = dialog.Value(1), newN = dialog.Value(2), newE = dialog.Value(3);
    return true;
}

} // namespace qm
