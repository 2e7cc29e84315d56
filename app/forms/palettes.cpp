/*
 * Builds the main window's palettes and keeps them in step with the editing state, the
 * nomenclature and the active map window. A typed number goes through NumberLeft to its list,
 * whose change handler stores the type and rewrites the number box. Clicks on the two sign grids
 * become editing commands for the form. The constructor creates controls just for the tool bars
 * and windows the form has and leaves the others null, which the later methods test. Lists hold
 * borrowed document pointers, so Refresh must run again when the active window or its documents
 * change.
 */
#include "app/forms/palettes.h"

#include "app/forms/cadastrewiring.h"
#include "app/forms/doclists.h"
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "core/qt/uitext.h"
#include "core/realcanvas.h"
#include "db/cadastre/caddata.h"
#include "db/forest/gs.h"
#include "db/projects/dbstartup.h"
#include "db/tables/infovalues.h"
#include "map/cadastre/afilec.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forms/typesampledelegate.h"
#include "map/nomenclature/nomenclature.h"

#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace qm {

namespace {

// Cell pitch in pixels; the drawn square is one pixel smaller, which leaves the grid line.
constexpr int kCell = 24;
// Highest sign number, inclusive: the grid and the list both hold 1511 entries, and UzTypes is
// indexed up to it.
constexpr int kLastSign = 1510;

// The sign drawn into the cell: its bounds on the cell, widened by the factor.
void DrawSignCell(QPainter& painter, const QRect& cell, int type, bool selected, double widen, bool ownColours) {
    painter.fillRect(cell, selected ? Qt::black : Qt::white);
    tuz* sign = nullptr;
    NewUzAt(sign, uint16_t(type), 0, 0, 0);
    const std::unique_ptr<tuz> owned(sign);
    // A type without a symbol leaves just the filled background, so its cell can still be seen and
    // clicked.
    if (!sign->HasSymbol()) return;
    tpainterdevice device(painter);
    const tsinglerect b = sign->Bounds;
    // QRect's right() and bottom() are the last pixels inside the cell, so one is added to get the
    // outer edge: a 23-pixel cell at 0 gives 0..23.
    trealcanvas canvas(&device, tdevicerect{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1}, b);
    // Bounds with no extent in either direction, such as a single point, are not scaled.
    if (b.Right > b.Left || b.Bottom > b.Top) canvas.ZoomByFactor(widen);
    canvas.SetClipToView();
    if (ownColours && !selected)
        sign->Draw(Engine().DrawStop, canvas);
    else
        sign->DrawColor(Engine().DrawStop, canvas, selected ? 0xFFFFFF : 0);
    canvas.Flush();
}

// The cadastral contour the info panel is about: the indicated contour when it is a
// cadastral one, else the current cadastre's picked contour; none without a current
// cadastre.
tcontour* CurrentCadContour(TMDIChild& child) {
    tafile* doc = child.CurFile();
    tafilec* cadastre = doc ? doc->FoundCadFile : nullptr;
    if (!cadastre) return nullptr;
    if (tcontour* shown = child.HighlightedContour(); shown && shown->Kind != 0) return shown;
    tcontour* picked = cadastre->PickedContour;
    return picked && picked->Kind != 0 ? picked : nullptr;
}

QLineEdit* NumberBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    // The validator just keeps the text numeric; its 99999 is far above the largest types, so the
    // real limit is checked in NumberLeft. The box owns the validator.
    box->setValidator(new QIntValidator(0, 99999, box));
    box->setMaximumWidth(50);
    return box;
}

// Looks the type up by item data, not by row. A type the list lacks leaves the choice as it was,
// and a real change of row runs the list's change handler, which stores the type.
void SelectType(QComboBox* list, int type) {
    if (list->currentIndex() >= 0 && list->currentData().toInt() == type) return;
    const int i = list->findData(type);
    if (i >= 0) list->setCurrentIndex(i);
}

} // namespace

// --- TSignGrid ----------------------------------------------------------------------------------

TSignGrid::TSignGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    setMinimumHeight(4 * kCell);
    Layout();
}

int TSignGrid::ColCount() const {
    // Twenty pixels are kept back for the scroll bar. At least one column is returned because
    // RowCount and SetCurrent divide by it. A width of 200 gives 180 / 24 = 7 columns.
    return std::max(1, (width() - 20) / kCell);
}

int TSignGrid::RowCount() const {
    // Row index of the last sign plus one: with 7 columns, 1510 / 7 = 215, so 216 rows.
    return kLastSign / ColCount() + 1;
}

// The scroll value is a pixel offset, not a row number. Its range depends on both the column count
// and the viewport height, so it has to be worked out again after a resize.
void TSignGrid::Layout() {
    verticalScrollBar()->setRange(0, std::max(0, RowCount() * kCell - viewport()->height()));
    verticalScrollBar()->setSingleStep(kCell);
    viewport()->update();
}

void TSignGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Layout();
}

// Takes viewport coordinates and adds the scroll offset. With 7 columns and an offset of 48, the
// point (50, 30) is column 2, row 78 / 24 = 3, hence sign 2 + 3 * 7 = 23.
int TSignGrid::SignAt(QPoint p) const {
    const int cols = ColCount();
    const int col = p.x() / kCell;
    const int row = (p.y() + verticalScrollBar()->value()) / kCell;
    // The sign of x is tested on the pixel itself, because integer division rounds -5 / 24 to
    // column 0.
    if (col >= cols || p.x() < 0 || row < 0) return -1;
    const int n = col + row * cols;
    // The last row is usually not full; the places after sign 1510 count as outside.
    return n <= kLastSign ? n : -1;
}

// Moves the highlight without emitting Chosen, so the sign list can call it without starting a
// command.
void TSignGrid::SetCurrent(int sign) {
    current_ = sign;
    const int top = (sign / ColCount()) * kCell;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls just when the cell's row is not wholly visible, and then brings that row to the top
    // as far as the range allows. A click on a fully visible cell therefore does not make the grid
    // jump.
    if (top < bar->value() || top + kCell > bar->value() + viewport()->height()) bar->setValue(top);
    viewport()->update();
}

void TSignGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().window());
    const int offset = verticalScrollBar()->value();
    const int firstRow = offset / kCell;
    // This row counts too, since it may be partly visible at the bottom edge; the loop's test
    // against the row count stops it running past the end.
    const int lastRow = (offset + viewport()->height()) / kCell;
    const int cols = ColCount(), rows = RowCount();
    // Only the visible cells are drawn, each with its own element and canvas.
    for (int row = firstRow; row <= lastRow && row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const int n = col + row * cols;
            if (n > kLastSign) break;
            // The y position is negative for a first row that is partly scrolled away. The missing
            // pixel on the right and below shows the window background as the grid line.
            const QRect cell(col * kCell, row * kCell - offset, kCell - 1, kCell - 1);
            DrawSignCell(painter, cell, n, n == current_, 1.1, false);
        }
}

void TSignGrid::mousePressEvent(QMouseEvent* event) {
    const int n = SignAt(event->position().toPoint());
    if (n >= 0) emit Chosen(n);
}

void TSignGrid::mouseMoveEvent(QMouseEvent* event) {
    const int n = SignAt(event->position().toPoint());
    // Nothing is done while the pointer stays on one sign, nor outside the signs, where the last
    // hint is kept.
    if (n == hint_ || n < 0) return;
    hint_ = n;
    // A tip already on screen belongs to the previous sign, so it is hidden before the text
    // changes.
    QToolTip::hideText();
    setToolTip(FromAnsi(Nom().UzTypes[size_t(n)].Name).trimmed());
}

// --- TAutoSignGrid ------------------------------------------------------------------------------

namespace {
// Sign type and editing command, in column order. The commands do not follow the order of the
// signs, so a command can't be worked out from the column. No entry uses 0, which leaves 0 free to
// mean "no sign".
constexpr std::pair<int, uint8_t> kAutoSigns[] = {{37, 57},  {38, 58},  {138, 55}, {139, 52}, {140, 53},
                                                  {141, 54}, {146, 51}, {151, 56}, {202, 64}, {203, 65},
                                                  {476, 59}, {477, 60}, {478, 61}, {479, 62}, {488, 63}};
constexpr int kAutoCount = int(std::size(kAutoSigns));
} // namespace

TAutoSignGrid::TAutoSignGrid(QWidget* parent) : QWidget(parent) {
    // The widget is exactly as wide as the table, 15 * 24 = 360 pixels, and follows it when pairs
    // are added.
    setFixedSize(kAutoCount * kCell, kCell);
    setMouseTracking(true);
}

int TAutoSignGrid::SignOfColumn(int column) {
    return column >= 0 && column < kAutoCount ? kAutoSigns[column].first : 0;
}

uint8_t TAutoSignGrid::CommandOfColumn(int column) {
    return column >= 0 && column < kAutoCount ? kAutoSigns[column].second : 0;
}

void TAutoSignGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // These signs are drawn in their own colours and never as selected, since a click starts a
    // command and leaves no current sign behind.
    for (int c = 0; c < kAutoCount; ++c)
        DrawSignCell(painter, QRect(c * kCell, 0, kCell - 1, kCell - 1), SignOfColumn(c), false, 1.5, true);
}

void TAutoSignGrid::mousePressEvent(QMouseEvent* event) {
    const int column = int(event->position().x()) / kCell;
    // A click at x = 50 falls in column 2, which is sign 138, and emits command 55. A zero sign,
    // outside the table, emits nothing.
    if (const int sign = SignOfColumn(column)) {
        setToolTip(FromAnsi(Nom().UzTypes[size_t(sign)].Name).trimmed());
        emit Chosen(CommandOfColumn(column));
    }
}

void TAutoSignGrid::mouseMoveEvent(QMouseEvent* event) {
    if (const int sign = SignOfColumn(int(event->position().x()) / kCell))
        setToolTip(FromAnsi(Nom().UzTypes[size_t(sign)].Name).trimmed());
}

// --- tpalettes --------------------------------------------------------------------------------------

tpalettes::tpalettes(TMainForm& form) : QObject(&form), form_(form) {
    // Creates the number box and list of one tool bar. Without that tool bar both pointers stay
    // null, and the later steps skip the kind.
    auto typeBox = [&](const QString& bar, QLineEdit*& box, QComboBox*& list, int count, auto name,
                       ttypesampledelegate::tkind* delegate) {
        QToolBar* toolBar = form.ToolBar(bar);
        if (!toolBar) return;
        box = NumberBox(toolBar);
        list = new QComboBox(toolBar);
        list->setMinimumWidth(160);
        if (delegate) list->setItemDelegate(new ttypesampledelegate(*delegate, list));
        // The item data carries the type number, which SelectType searches for and the change
        // handler stores.
        for (int t = 0; t < count; ++t)
            list->addItem(name(t), t);
        toolBar->addWidget(box);
        toolBar->addWidget(list);
    };
    ttypesampledelegate::tkind lineKind = ttypesampledelegate::LineTypeCombo;
    typeBox(
        QStringLiteral("texttool"), Edit2, ComboBox1, 251,
        [](int t) { return FromAnsi(Nom().TextTypes[size_t(t)].Name); }, nullptr);
    typeBox(
        QStringLiteral("linetool"), Edit3, ComboBox2, LineTypeCount,
        [](int t) { return FromAnsi(Nom().LineTypes[size_t(t)].Name); }, &lineKind);
    typeBox(
        QStringLiteral("drobtool"), Edit4, ComboBox5, 11,
        [](int t) { return FromAnsi(Nom().DrobTypes[size_t(t)].Name); }, nullptr);
    // Connected after the lists are filled: a combo box selects row 0 when its first item arrives,
    // and a handler already in place would overwrite the stored type with 0.
    auto hook = [this](QLineEdit* box, QComboBox* list, bool (tpalettes::*left)(), auto store, const char* format) {
        if (!box) return;
        connect(box, &QLineEdit::editingFinished, this, [this, left] { (this->*left)(); });
        connect(list, &QComboBox::currentIndexChanged, this, [box, list, store, format](int i) {
            // Index -1 means an empty list or no choice; the stored type is kept then.
            if (i < 0) return;
            store(list->itemData(i).toInt());
            box->setText(QString::asprintf(format, list->itemData(i).toInt()));
        });
    };
    hook(
        Edit2, ComboBox1, &tpalettes::TextNumberLeft, [](int t) { EditState().CurTextType = t; }, "%3d");
    hook(
        Edit3, ComboBox2, &tpalettes::LineNumberLeft, [](int t) { Nom().CurLineType = t; }, "%3d");
    hook(
        Edit4, ComboBox5, &tpalettes::DrobNumberLeft, [](int t) { EditState().CurDrobType = t; }, "%2d");
    // Shows the types already in force. The handlers are connected by now, so a change of row here
    // also writes the number into the box.
    if (ComboBox1) SelectType(ComboBox1, EditState().CurTextType);
    if (ComboBox2) SelectType(ComboBox2, Nom().CurLineType);
    if (ComboBox5) SelectType(ComboBox5, EditState().CurDrobType);

    // The sign tool window: number box, list and grid.
    if (QToolBar* signs = form.ToolBar(QStringLiteral("znaktool"))) {
        // Edit5, ComboBox4 and Grid are created together, so code that finds one of them non-null
        // may use the other two.
        auto* panel = new QWidget(signs);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        Edit5 = NumberBox(panel);
        ComboBox4 = new QComboBox(panel);
        ComboBox4->setItemDelegate(new ttypesampledelegate(ttypesampledelegate::UzTypeCombo, ComboBox4));
        row->addWidget(Edit5);
        row->addWidget(ComboBox4, 1);
        layout->addLayout(row);
        Grid = new TSignGrid(panel);
        Grid->setMinimumWidth(200);
        Grid->setMinimumHeight(300);
        layout->addWidget(Grid);
        signs->addWidget(panel);
        connect(Edit5, &QLineEdit::editingFinished, this, [this] { SignNumberLeft(); });
        // The row serves directly as the sign number, which holds because ZnakToolMakebuttons adds
        // the signs in order from 0.
        connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int n) {
            if (n < 0) return;
            EditState().CurUzType = n;
            // While this is down the handler of grid clicks does nothing, so updating the grid and
            // the box can't start a command.
            PaletteReady = false;
            Grid->SetCurrent(n);
            Edit5->setText(QString::asprintf("%3d", n));
            PaletteReady = true;
        });
        connect(Grid, &TSignGrid::Chosen, this, [this](int n) {
            // Also false until the sign list has been filled for the first time.
            if (!PaletteReady) return;
            // Stored here as well as in the list's handler, which does not run when the list
            // already stands on this sign.
            EditState().CurUzType = n;
            ComboBox4->setCurrentIndex(n);
            // Checking an action does not trigger it, so the command is started separately, after
            // the sign type is in place.
            if (QAction* item = form_.Action(QStringLiteral("tbuznew"))) item->setChecked(true);
            form_.Setcommand(20);
        });
    }
    if (QToolBar* autoBar = form.ToolBar(QStringLiteral("znakautotool"))) {
        AutoGrid = new TAutoSignGrid(autoBar);
        autoBar->addWidget(AutoGrid);
        connect(AutoGrid, &TAutoSignGrid::Chosen, this, [this](uint8_t command) {
            if (form_.ActiveMapWindow()) form_.Setcommand(command);
        });
    }
    if (QToolBar* files = form.ToolBar(QStringLiteral("filestool"))) {
        ComboBox3 = new QComboBox(files);
        ComboBox3->setMinimumWidth(160);
        // Put before the first action of the bar; on an empty bar the null position appends it.
        files->insertWidget(files->actions().isEmpty() ? nullptr : files->actions().first(), ComboBox3);
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // refilling the list can't switch documents.
        connect(ComboBox3, &QComboBox::activated, this, [this](int i) {
            TMapWindow* w = form_.ActiveMapWindow();
            if (!w || i < 0) return;
            // The item holds the bare document pointer and does not own it; it is good for as long
            // as the document lives.
            auto* doc = static_cast<tafile*>(ComboBox3->itemData(i).value<void*>());
            if (doc && doc != w->Child().CurFile()) w->Child().SetCurFile(doc);
            form_.UpdateMenuItems();
        });
    }
    // The cadastre list goes after the documents on the files tool bar.
    Lists = new tdoclists(form);
    if (QDockWidget* info = form.ToolWindow(QStringLiteral("infotool"))) {
        auto* panel = new QWidget(info);
        auto* layout = new QVBoxLayout(panel);
        Button1 = new QPushButton(QStringLiteral("Редакция"), panel);
        Values = new QTableWidget(0, 2, panel);
        Values->horizontalHeader()->setStretchLastSection(true);
        Values->verticalHeader()->hide();
        Values->horizontalHeader()->hide();
        layout->addWidget(Button1);
        layout->addWidget(Values);
        // setWidget replaces the dock's content without deleting it, so the old widget is picked
        // up first and deleted after the exchange.
        QWidget* placeholder = info->widget();
        info->setWidget(panel);
        delete placeholder;
        // Opens the record the panel shows, in the order fillinfovalues uses: parcel first, then a
        // compartment with no current sub-compartment, then the sub-compartment.
        connect(Button1, &QPushButton::clicked, this, [this] {
            TMapWindow* w = form_.ActiveMapWindow();
            tafile* doc = w ? w->Child().CurFile() : nullptr;
            if (!doc) return;
            if (tcontour* parcel = CurrentCadContour(w->Child())) {
                // The opener is optional. When it is not set, the click on a parcel does nothing
                // rather than falling through to the forest records.
                if (w->Child().OpenCadRecord) w->Child().OpenCadRecord(*doc->FoundCadFile, parcel, true, true);
            } else if (doc->CurOtdel && !doc->CurPod)
                w->Child().ShowOtdelForm(doc->CurOtdel, true);
            else if (doc->CurPod)
                w->Child().OpenContourRecord(doc->CurPod, true);
        });
    }
    if (QToolBar* signs = form.ToolBar(QStringLiteral("znaktool")))
        connect(signs, &QToolBar::visibilityChanged, this, [this](bool shown) {
            if (shown) ZnakToolMakebuttons();
        });
    // The first fill happens here, without waiting for the tool window to be shown.
    ZnakToolMakebuttons();
}

void tpalettes::tbuzexpandClick() {
    if (!Grid) return;
    // isHidden reads the grid's own flag. isVisible would also be false while the whole tool
    // window is closed, and the toggle would go wrong.
    Grid->setHidden(!Grid->isHidden());
    // The tool window grows and shrinks with the grid.
    if (QToolBar* signs = form_.ToolBar(QStringLiteral("znaktool"))) signs->adjustSize();
    if (QAction* expand = form_.Action(QStringLiteral("tbuzexpand"))) expand->setChecked(!Grid->isHidden());
}

// Cheap to call often: the caption and the button state are set on each call, while the 1511 items
// are rebuilt just for a new scale. It runs at start-up and whenever the tool window is shown.
void tpalettes::ZnakToolMakebuttons() {
    if (QAction* expand = form_.Action(QStringLiteral("tbuzexpand")); expand && Grid)
        expand->setChecked(!Grid->isHidden());
    if (QToolBar* signs = form_.ToolBar(QStringLiteral("znaktool")))
        signs->setWindowTitle(QStringLiteral("Условни знаци мащаб 1:%1").arg(double(Engine().CurrentScale), 0, 'f', 0));
    if (!ComboBox4 || PaletteScale == Engine().CurrentScale) return;
    try {
        // Must come before the list is filled, since the names are read from the nomenclature of
        // that scale.
        SetNomenclatureScale(Engine().CurrentScale);
        // Clearing and refilling moves the current row, and the change handler would then replace
        // CurUzType with 0. With signals blocked, the box and the grid have to be set by hand
        // below.
        const QSignalBlocker block(ComboBox4);
        ComboBox4->clear();
        for (int t = 0; t <= kLastSign; ++t)
            ComboBox4->addItem(FromAnsi(Nom().UzTypes[size_t(t)].Name), t);
        ComboBox4->setCurrentIndex(EditState().CurUzType);
        Edit5->setText(QString::asprintf("%3d", EditState().CurUzType));
        Grid->SetCurrent(EditState().CurUzType);
        // Recorded last, so that an exception during the fill leaves the old scale and the next
        // call tries again.
        PaletteScale = Engine().CurrentScale;
        PaletteReady = true;
    } catch (const std::exception& e) {
        MessageBoxBg(Utf8ToWin1251("Грешка при инициализация на Znaktools ") + e.what(), mtError, mbOK, 0);
    }
}

// Common check for the number boxes. With a largest type of 250, 300 shows the message and returns
// false, while 12 selects type 12, whose handler stores it and writes the number back padded to
// three places.
bool tpalettes::NumberLeft(QLineEdit* box, QComboBox* list, int largest, const char* message) {
    const QString text = box->text().trimmed();
    // An emptied box is accepted and the current type stays.
    if (text.isEmpty()) return true;
    const int n = text.toInt();
    if (n > largest) {
        MessageBoxBg(Utf8ToWin1251(message), mtWarning, mbOK, 0);
        // The focus is still moving when this runs, so it is taken back from the event loop
        // afterwards. The box is the timer's context, so nothing runs if it is destroyed first.
        QTimer::singleShot(0, box, [box] { box->setFocus(); });
        return false;
    }
    SelectType(list, n);
    return true;
}

// A box that was not created counts as valid, as in the three methods below.
bool tpalettes::SignNumberLeft() {
    return !Edit5 || NumberLeft(Edit5, ComboBox4, kLastSign, "Моля въведете по-малка стойност за тип условен знак.");
}
bool tpalettes::TextNumberLeft() {
    return !Edit2 || NumberLeft(Edit2, ComboBox1, 250, "Моля въведете по-малка стойност за тип текст.");
}
bool tpalettes::LineNumberLeft() {
    // The limit is fixed here while the list's length comes from LineTypeCount; an accepted number
    // with no entry in the list changes nothing.
    return !Edit3 || NumberLeft(Edit3, ComboBox2, 255, "Моля въведете по-малка стойност за тип линия.");
}
bool tpalettes::DrobNumberLeft() {
    return !Edit4 || NumberLeft(Edit4, ComboBox5, 10, "Моля въведете по-малка стойност за тип нд дроб.");
}

void tpalettes::Refresh() {
    fillcombofiles();
    fillinfovalues(0);
}

void tpalettes::fillcombofiles() {
    // The cadastre list has its own control, so it is refilled even when there is no document
    // list.
    if (Lists) Lists->FillCadastres();
    if (!ComboBox3) return;
    // Covers the clearing and the refill, in which the current row changes several times.
    const QSignalBlocker block(ComboBox3);
    ComboBox3->clear();
    TMapWindow* w = form_.ActiveMapWindow();
    // With no active map window the list stays empty, so no pointers to documents of an earlier
    // window remain in it.
    if (!w) return;
    tafilecollection& files = w->Child().Files();
    for (int32_t i = 0; i < files.Count(); ++i) {
        tafile* d = files.Doc(i);
        ComboBox3->addItem(QString::fromStdString(std::filesystem::path(d->FileName).filename().string()),
                           QVariant::fromValue<void*>(d));
        if (d == w->Child().CurFile()) ComboBox3->setCurrentIndex(int(i));
    }
}

void tpalettes::fillinfovalues(int kind) {
    if (!Values) return;
    Values->setUpdatesEnabled(false);
    // Emptied before the checks, so each early return leaves a blank panel instead of the previous
    // contour's values.
    Values->setRowCount(0);
    // Turns painting on again on every way out, including the early returns.
    auto done = qScopeGuard([this] { Values->setUpdatesEnabled(true); });
    TMapWindow* w = form_.ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    // The inventory and cadastre data are pointed at this document before the highlight is tested,
    // so they follow the current document even when there is nothing to show.
    PointInventoryAtMap(*doc);
    if (doc->FoundCadFile) PointCadData(*doc->FoundCadFile);
    if (!w->Child().HighlightedContour() && !w->Child().HighlightedOtdel()) return;
    tcontour* parcel = CurrentCadContour(w->Child());
    // A parcel wins over the forest records. With none, a compartment counts just when no
    // sub-compartment is current, and a sub-compartment just when its Kind is 0.
    if (kind == 0) {
        if (parcel)
            kind = 3;
        else if (doc->CurOtdel && !doc->CurPod)
            kind = 2;
        else if (doc->CurPod && doc->CurPod->Kind == 0)
            kind = 1;
        else
            return;
    }
    int rows = 0;
    if (kind == 3) {
        // Asking for kind 3 with no parcel or no cadastre data gives zero rows and so an empty
        // table.
        if (parcel && _dmCadData) rows = _dmCadData->getinfodataim(std::to_string(ContourCadNumber(*parcel)));
    } else {
        rows = FillInfoRows(*doc, kind);
    }
    static const char* const buttons[] = {"Редакция на подотдел", "Редакция на отдел", "Редакция на имот"};
    // Kinds start at 1 and the array at 0, so kind 3 takes the third caption. With no rows the
    // button keeps its earlier text.
    if (rows > 0 && kind >= 1 && kind <= 3) Button1->setText(QString::fromUtf8(buttons[kind - 1]));
    const std::vector<tinfodat>& values = InfoValues();
    // The count and the shared value list come from separate calls; the smaller of the two keeps
    // the loop inside the vector.
    rows = std::min<int>(rows, int(values.size()));
    Values->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The table takes ownership of the items and deletes them when the rows are cleared.
        Values->setItem(r, 0, new QTableWidgetItem(FromAnsi(values[size_t(r)].caption)));
        Values->setItem(r, 1, new QTableWidgetItem(FromAnsi(values[size_t(r)].value)));
    }
}

} // namespace qm
