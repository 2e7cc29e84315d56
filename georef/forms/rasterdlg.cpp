/*
 * Runs a modal editor over a document's rasters: the list row picks a raster, the grid shows its
 * reference points, and an edit writes straight into those objects. Edits mostly end in
 * RefreshFit, which refits the raster and renews residuals, coefficients and position fields.
 * Handlers of list and grid signals check filling_, which is set while code rather than the user
 * fills the controls. Work that needs the map window or a long resampling closes the dialog with a
 * special result; EditRasters does it and executes the same object again. The undo object made in
 * the constructor therefore spans all those rounds until done keeps or restores.
 */
#include "georef/forms/rasterdlg.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/uitext.h"
#include "georef/raster/bits.h"
#include "georef/raster/rasterundo.h"
#include "georef/raster/worldfile.h"
#include "map/forest/afile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace qm {

namespace {

QString Ui(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The result is cut at 63 characters and read as Latin-1, so formats must be short and plain
// ASCII.
QString Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// A coordinate as the fields show it ("%9.2f" with the user's decimal separator).
QString Fixed92(double value) {
    // Nine is a minimum width: 4600000 takes ten characters and is shown whole, as "4600000,00"
    // where the separator is a comma.
    std::string text = DoubleToStrW(value, 9, 2);
    for (char& c : text)
        if (c == '.') c = Engine().DecimalSeparator;
    return FromAnsi(text);
}

// A coordinate as typed into a field: blanks around it, the user's decimal separator or a
// full stop; none when it is no number.
std::optional<double> CoordinateField(const QString& text) {
    std::string typed = ToAnsi(text);
    // Both separators end up as the user's own, so "4600000.5" and "4600000,5" read alike under a
    // comma setting.
    for (char& c : typed)
        if (c == '.') c = Engine().DecimalSeparator;
    // NaN as the default tells a text that is no number from a typed 0; the finite test then turns
    // it, and an infinity, into none.
    const double value = StrToRealDefTrim(typed, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The grid's editors pass their keys through the dialog's filter.
class tfiltereddelegate : public QStyledItemDelegate {
public:
    // The filter is only pointed to, not owned, so it must outlive the delegate. Here it is the
    // dialog, which owns the grid that owns the delegate.
    tfiltereddelegate(QObject* filter, QObject* parent) : QStyledItemDelegate(parent), filter_(filter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // An open editor has the keyboard focus, so a filter on the grid alone would not see what
        // is typed into a cell. The base class may return no editor, hence the check.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) editor->installEventFilter(filter_);
        return editor;
    }

private:
    QObject* filter_;
};

// The order fixes the column numbers used throughout: 1 switches a point on or off, 4 and 5 are
// the editable coordinates, 6 and 7 the residuals. The blanks inside the titles count, since
// column widths are measured from them.
const char* const Titles[8] = {
    "№", "Участие", "    Yr   ", "    Xr   ", "      Изток    ", "      Север    ", "Грешка по Y", "Грешка по X"};

} // namespace

// The undo object is made before any control, because the constructor's closing FillList already
// refits the selected raster and so writes to it.
TrastersDlg::TrastersDlg(QWidget* parent, tafile& doc, trastershell& shell)
    : QDialog(parent), doc_(doc), shell_(shell), undo_(std::make_unique<trasterundo>(doc)) {
    setWindowTitle(Ui("Растери"));
    resize(636, 415);
    setMinimumWidth(560);

    // Controls are created without a parent; the splitter and the layouts adopt them, so the
    // dialog deletes them in the end.
    List = new QListWidget;
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    SizeLabel = new QLabel;
    rightLayout->addWidget(SizeLabel);
    auto* coefficients = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        Coefficients[i] = new QLabel;
        // Pairs stand one above the other: index 3 (b2) goes to row 1, column 1, below index 2
        // (b1).
        coefficients->addWidget(Coefficients[i], i % 2, i / 2);
    }
    rightLayout->addLayout(coefficients);
    HelmertBox = new QCheckBox(Ui("Хелмертова"));
    rightLayout->addWidget(HelmertBox);
    Grid = new QTableWidget(0, 8);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(16);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < 8; ++c) {
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(Ui(Titles[c])));
        Grid->setColumnWidth(c, Grid->fontMetrics().horizontalAdvance(Ui(Titles[c]) + " ") + 8);
    }
    Grid->setItemDelegate(new tfiltereddelegate(this, Grid));
    // This covers keys pressed on the grid itself, which can open an editor; the delegate covers
    // keys typed inside one.
    Grid->installEventFilter(this);
    rightLayout->addWidget(Grid, 1);
    auto* group = new QGroupBox(Ui("Позиция"));
    auto* groupLayout = new QGridLayout(group);
    // Left, top, right, bottom: RefreshPosition, PlaceAtPosition and SheetPosition index Position
    // in this same order.
    const char* const labels[4] = {"изток0", "СеверO", "Изток1", "Север1"};
    for (int i = 0; i < 4; ++i) {
        Position[i] = new QLineEdit;
        Position[i]->setMinimumWidth(Position[i]->fontMetrics().horizontalAdvance("4600000.000") + 12);
        groupLayout->addWidget(new QLabel(Ui(labels[i])), 0, i);
        groupLayout->addWidget(Position[i], 1, i);
    }
    SheetButton = new QPushButton(Ui("Vi-dad-2006A"));
    groupLayout->addWidget(SheetButton, 1, 4);
    rightLayout->addWidget(group);

    Splitter = new QSplitter;
    Splitter->addWidget(List);
    Splitter->addWidget(right);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({140, 480});

    auto* ok = new QPushButton(Ui("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Ui("Cancel"));
    TransformButton = new QPushButton(Ui("трансформация"));
    PositionButton = new QPushButton(Ui("Позиция"));
    ShowButton = new QPushButton(Ui("Покажи"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {ok, cancel, TransformButton, PositionButton, ShowButton})
        bar->addWidget(b);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addLayout(bar);

    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(TransformButton, &QPushButton::clicked, this, [this] { Transform(); });
    connect(PositionButton, &QPushButton::clicked, this, [this] { PlaceAtPosition(); });
    connect(ShowButton, &QPushButton::clicked, this, [this] { ShowRaster(); });
    connect(SheetButton, &QPushButton::clicked, this, [this] { SheetPosition(); });
    // The clicked signal comes from the user alone, not from setChecked, so showing another
    // raster's mode in the box does not start a fit here.
    connect(HelmertBox, &QCheckBox::clicked, this, [this] {
        if (Current()) RefreshFit();
    });
    // The box must take the new raster's mode before RefreshFit runs, because RefreshFit copies
    // the box into the raster. In the other order the previous raster's mode would overwrite the
    // new one's.
    connect(List, &QListWidget::currentRowChanged, this, [this](int) {
        if (!filling_ && Current()) {
            HelmertBox->setChecked(Current()->Helmert != 0);
            FillGrid();
            RefreshFit();
        }
    });
    // The signal also comes when FillList sets check states, hence the flag. The row serves as the
    // index into the collection, so list and collection must stay in the same order.
    connect(List, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_) return;
        const int row = List->row(item);
        if (tbits* bits = Rasters(); bits && row >= 0 && row < bits->Count()) {
            bits->At(row)->Visible = item->checkState() == Qt::Checked ? 1 : 0;
            bits->Edited = true;
        }
    });
    connect(Grid, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r, c); });
    // Every setItem or setText on the grid raises this signal too; without the flag, filling a
    // cell would be taken for an edit.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (!filling_) ApplyCell(r, c);
    });
    auto* listMenu = new QMenu(this);
    listMenu->addAction(Ui("Нов растер"), this, [this] { NewRaster(); });
    listMenu->addAction(Ui("Изтриване"), this, [this] { DeleteRaster(); });
    listMenu->addAction(Ui("Запазване"), this, [this] { SaveRaster(); });
    connect(List, &QWidget::customContextMenuRequested, this,
            [this, listMenu](const QPoint& p) { listMenu->popup(List->mapToGlobal(p)); });
    auto* gridMenu = new QMenu(this);
    gridMenu->addAction(Ui("Нова"), this, [this] { NewPoint(); });
    gridMenu->addAction(Ui("Изтриване"), this, [this] { DeletePoint(); });
    gridMenu->addAction(Ui("Движение"), this, [this] { MovePoint(); });
    gridMenu->addAction(Ui("Редакция"), this, [this] { EditPoint(); });
    gridMenu->addAction(Ui("Указване на реална точка"), this, [this] { RealPoint(); });
    // The grid reports the position in its viewport's coordinates, below the header, so it is the
    // viewport that maps it to the screen.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint& p) { gridMenu->popup(Grid->viewport()->mapToGlobal(p)); });

    // The first visible raster, or the first when none is visible.
    int32_t first = 0;
    if (tbits* bits = Rasters())
        for (int32_t i = 0; i < bits->Count(); ++i)
            if (bits->At(i)->Visible) {
                first = i;
                break;
            }
    FillList(first);
}

// Defined here because the header only declares trasterundo, and the unique_ptr needs the complete
// type to delete it.
TrastersDlg::~TrastersDlg() = default;

// Null when the document has no collection or one of another type, so callers test the result
// before use.
tbits* TrastersDlg::Rasters() const {
    return dynamic_cast<tbits*>(doc_.Rasters.get());
}

// The easting of the reference point. Points and bounds are stored as offsets from it: add it to
// show a value, subtract it to store one.
double TrastersDlg::RefX() const {
    return doc_.Origin.X;
}

double TrastersDlg::RefY() const {
    return doc_.Origin.Y;
}

// Found by row number, so after the collection changes the answer may be a different raster until
// FillList has run.
tbit* TrastersDlg::Current() const {
    tbits* bits = Rasters();
    const int row = List->currentRow();
    return bits && row >= 0 && row < bits->Count() ? bits->At(row) : nullptr;
}

// Marks whichever raster is current now, so it must be called while the edited one is still
// selected.
void TrastersDlg::Changed() {
    doc_.Saved = 0;
    if (tbit* raster = Current()) raster->PointsEdited = true;
}

// Clearing and selecting both raise currentRowChanged, so the flag is held until the selection
// stands; grid and fit are then renewed once, below. FillGrid and RefreshFit clear the flag
// themselves when they end, so it does not nest.
void TrastersDlg::FillList(int32_t select) {
    filling_ = true;
    List->clear();
    if (tbits* bits = Rasters()) {
        for (int32_t i = 0; i < bits->Count(); ++i) {
            auto* item = new QListWidgetItem(QString::fromStdString(bits->At(i)->ShortName()), List);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(bits->At(i)->Visible ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Any number is accepted: with three rasters 5 selects row 2 and -1 selects row 0. The count
    // test is needed because clamp is undefined when its upper bound is below the lower.
    if (List->count() > 0) List->setCurrentRow(std::clamp(select, 0, List->count() - 1));
    filling_ = false;
    // The fit mode shown is the selected raster's own.
    if (tbit* raster = Current()) HelmertBox->setChecked(raster->Helmert != 0);
    FillGrid();
    if (Current()) RefreshFit();
}

// Grid row r is RefPoints[r], which the point commands rely on. The residuals shown are those of
// the last fit, so callers that changed points run RefreshFit afterwards. Without a raster the
// grid is emptied.
void TrastersDlg::FillGrid() {
    filling_ = true;
    tbit* raster = Current();
    Grid->setRowCount(raster ? int(raster->RefPoints.size()) : 0);
    SizeLabel->clear();
    if (raster) {
        for (int r = 0; r < Grid->rowCount(); ++r) {
            const trefpoint& p = *raster->RefPoints[size_t(r)];
            const QString cells[8] = {Printf("%2.0f", r + 1),
                                      Ui(p.InUse ? "Да" : "Не"),
                                      Printf("%6.0f", p.Column),
                                      Printf("%6.0f", p.Row),
                                      Fixed92(RefX() + p.X),
                                      Fixed92(RefY() + p.Y),
                                      Fixed92(p.Rx),
                                      Fixed92(p.Ry)};
            for (int c = 0; c < 8; ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                item->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
                // Only the two coordinates can be typed; column 1 changes by a click, and the rest
                // is computed or set through other commands.
                if (c != 4 && c != 5) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                Grid->setItem(r, c, item);
            }
        }
        if (raster->Image)
            SizeLabel->setText(QString::asprintf("%s%dx%d", "Размер: ", raster->Image->width, raster->Image->height));
        RefreshPosition();
    }
    filling_ = false;
}

// Overwrites whatever was typed in the four fields. As RefreshFit ends here, switching a point or
// the Helmert box discards a position not yet applied.
void TrastersDlg::RefreshPosition() {
    tbit* raster = Current();
    if (!raster) return;
    const tsinglerect& b = raster->Bounds;
    Position[0]->setText(Fixed92(RefX() + b.Left));
    Position[1]->setText(Fixed92(RefY() + b.Top));
    Position[2]->setText(Fixed92(RefX() + b.Right));
    Position[3]->setText(Fixed92(RefY() + b.Bottom));
}

// The check box is the input: its state goes into the raster before Fit computes coefficients and
// residuals. Only columns 6 and 7 are rewritten, so after adding or removing points FillGrid has
// to run first.
void TrastersDlg::RefreshFit() {
    tbit* raster = Current();
    if (!raster) return;
    raster->Helmert = HelmertBox->isChecked() ? 1 : 0;
    raster->Fit();
    filling_ = true;
    Grid->setRowCount(int(raster->RefPoints.size()));
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const trefpoint& p = *raster->RefPoints[size_t(r)];
        for (int c : {6, 7}) {
            auto* item = new QTableWidgetItem(Fixed92(c == 6 ? p.Rx : p.Ry));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the new item and deletes the one it replaces, so item
            // pointers must not be kept across a fit.
            Grid->setItem(r, c, item);
        }
    }
    filling_ = false;
    const char* const names[6] = {"a1=%.4f", "a2=%.4f", "b1=%.4f", "b2=%.4f", "c1=%.4f", "c2=%.4f"};
    const double values[6] = {raster->A1, raster->A2, raster->B1, raster->B2, raster->C1, raster->C2};
    for (int i = 0; i < 6; ++i)
        Coefficients[i]->setText(Printf(names[i], values[i]));
    RefreshPosition();
    Grid->viewport()->update();
}

void TrastersDlg::CellClicked(int row, int column) {
    tbit* raster = Current();
    if (!raster || row < 0 || row >= int(raster->RefPoints.size())) return;
    if (column == 1) {
        trefpoint& p = *raster->RefPoints[size_t(row)];
        // The value has to stay 0 or 1, because Transform counts the points in use by adding these
        // up.
        p.InUse = p.InUse ? 0 : 1;
        filling_ = true;
        Grid->item(row, 1)->setText(Ui(p.InUse ? "Да" : "Не"));
        filling_ = false;
        RefreshFit();
        Changed();
    }
}

// Runs once an edit is committed to the cell. Other columns and rows past the points are ignored.
void TrastersDlg::ApplyCell(int row, int column) {
    tbit* raster = Current();
    if (!raster || row < 0 || row >= int(raster->RefPoints.size()) || (column != 4 && column != 5)) return;
    QTableWidgetItem* item = Grid->item(row, column);
    if (!item) return;
    const std::optional<double> value = CoordinateField(item->text());
    trefpoint& p = *raster->RefPoints[size_t(row)];
    // A text that is not a number changes nothing.
    if (!value) {
        // Puts the stored coordinate back. Without the flag, setText would raise cellChanged and
        // enter this method again.
        filling_ = true;
        item->setText(Fixed92(column == 4 ? RefX() + p.X : RefY() + p.Y));
        filling_ = false;
        return;
    }
    // The offset from the reference point is taken in double precision: a single would
    // lose the centimetres of an absolute northing.
    if (column == 4)
        p.X = float(*value - RefX());
    else
        p.Y = float(*value - RefY());
    // The cell then shows what was stored rather than what was typed: with the reference at
    // 4600000, a typed 4601234,567 is kept as 1234.567 and shown as 4601234,57. A float near
    // 4600000 itself moves in steps of 0.5.
    filling_ = true;
    item->setText(Fixed92(column == 4 ? RefX() + p.X : RefY() + p.Y));
    filling_ = false;
    RefreshFit();
    Changed();
}

// Returning true swallows the key; the base call lets it through. Characters are judged one at a
// time, so a sequence such as "1-2" passes here and it is CoordinateField that judges the whole
// text.
bool TrastersDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    // These are let through by key code first, because some of them, such as Backspace and Enter,
    // carry a control character as text and would fail the character test below.
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
        return QDialog::eventFilter(watched, event);
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty()) return QDialog::eventFilter(watched, event); // modifiers alone
    const QChar c = text.at(0);
    if (c.isDigit() || c == QChar(Engine().DecimalSeparator) || c == '.' || c == '-')
        return QDialog::eventFilter(watched, event);
    ShowMessageBg(W1251("Това поле може да съдържа само цифри и симовла \".\" "));
    return true;
}

void TrastersDlg::NewPoint() {
    tbit* raster = Current();
    if (!raster) return;
    raster->RefPoints.push_back(std::make_unique<trefpoint>(0, 0, raster, 1000.f, 1000.f));
    // FillGrid comes before RefreshFit, which would give the new row only its residual cells.
    // Making the row current lets the menu commands act on the new point at once.
    FillGrid();
    Grid->setCurrentCell(Grid->rowCount() - 1, 0);
    RefreshFit();
    Changed();
}

// Erasing destroys the point, so no pointer to it may be used afterwards, and later points move up
// one row, which is why the grid is rebuilt. The number asked about is the one in the first
// column, row + 1.
void TrastersDlg::DeletePoint() {
    tbit* raster = Current();
    const int row = Grid->currentRow();
    if (!raster || row < 0 || row >= int(raster->RefPoints.size())) return;
    if (MessageBoxBg(W1251("Изтриване на") + " " + std::to_string(row + 1) + " " + W1251("точка"), mtConfirmation,
                     mbYesNo, 0, mbNo) != mrYes)
        return;
    raster->RefPoints.erase(raster->RefPoints.begin() + row);
    FillGrid();
    RefreshFit();
    Changed();
}

// The point is placed after the dialog has closed: this leaves the pointers for EditRasters, which
// calls the shell once exec returns and then shows the dialog again.
void TrastersDlg::MovePoint() {
    tbit* raster = Current();
    const int row = Grid->currentRow();
    if (!raster || row < 0 || row >= int(raster->RefPoints.size())) return;
    SelectedRaster = raster;
    SelectedPoint = raster->RefPoints[size_t(row)].get();
    done(ResultMove);
}

// Hands over like MovePoint; the different result makes EditRasters ask for the map position
// instead of the pixel.
void TrastersDlg::RealPoint() {
    tbit* raster = Current();
    const int row = Grid->currentRow();
    if (!raster || row < 0 || row >= int(raster->RefPoints.size())) return;
    SelectedRaster = raster;
    SelectedPoint = raster->RefPoints[size_t(row)].get();
    done(ResultReal);
}

void TrastersDlg::EditPoint() {
    tbit* raster = Current();
    const int row = Grid->currentRow();
    if (!raster || row < 0 || row >= int(raster->RefPoints.size())) return;
    // The dialog gets the point by reference. RefreshFit renews the residuals but not the
    // coordinate cells, so FillList follows to rebuild the row, keeping the selection.
    if (shell_.EditRefPoint(*raster->RefPoints[size_t(row)], RefX(), RefY())) {
        RefreshFit();
        FillList(List->currentRow());
    }
}

void TrastersDlg::Transform() {
    tbit* raster = Current();
    if (!raster) return;
    int32_t used = 0;
    for (const auto& p : raster->RefPoints)
        used += p->InUse;
    // An affine fit has six coefficients and each point gives two equations, so three points are
    // the least that settle it. The same minimum is asked in Helmert mode. Five points with two
    // switched off still pass.
    if (used < 3) {
        ShowMessageBg(W1251("Точките са по-малко от 3"));
        return;
    }
    if (MessageBoxBg(W1251("Сигурни ли сте, че искате да трансформирате? "), mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
        return;
    // The dialog closes while the raster is resampled and its loop shows it again: hiding a
    // dialog inside its own modal loop would end that loop and leave the window blocked.
    SelectedRaster = raster;
    done(ResultTransform);
}

void TrastersDlg::RunTransform() {
    tbit* raster = SelectedRaster;
    tbits* bits = Rasters();
    // The pointer was stored before the dialog closed, so it is checked against the collection
    // before it is dereferenced.
    if (!raster || !bits || bits->IndexOf(raster) < 0) return;
    // Must come before the resampling, while the raster still has the state that Cancel has to
    // bring back.
    undo_->BeforeResample(*raster);
    Status result;
    {
        // The inner block ends the progress window before a failure message is shown.
        const auto progress = MakeRasterProgress(W1251("Трансформация на ") + MessageName(raster->FileName));
        result = raster->TransformBitmap(progress.get());
    }
    if (!result.ok()) ShowMessageBg(result.message());
    shell_.ZoomToRect(raster->Bounds);
    doc_.Saved = 0;
    raster->PointsEdited = true;
}

void TrastersDlg::PlaceAtPosition() {
    tbit* raster = Current();
    if (!raster) return;
    if (MessageBoxBg(W1251("Сигурни ли сте, че искате да изместите растера? "), mtConfirmation, mbYesNo, 0, mbNo) !=
        mrYes)
        return;
    // Laid out to match the fields: even indices are eastings, odd ones northings.
    const double refs[4] = {RefX(), RefY(), RefX(), RefY()};
    float v[4];
    for (int i = 0; i < 4; ++i) {
        // A field that is no number counts as the reference point's coordinate. The offset
        // is taken in double precision before it becomes a single.
        const double typed = CoordinateField(Position[i]->text()).value_or(refs[i]);
        // With the reference easting at 500000, a typed 500250,5 becomes 250.5; an unreadable
        // field falls back to the reference and gives 0.
        v[i] = float(typed - refs[i]);
    }
    // Recorded before FitToRect changes the raster. A failure is reported, yet the view, grid and
    // fit are still renewed, so the dialog shows the state the raster is really in.
    undo_->BeforePlace(*raster);
    const Status rewritten = raster->FitToRect(v[0], v[1], v[2], v[3]);
    if (!rewritten.ok()) ShowMessageBg(rewritten.message());
    shell_.ZoomToRect(raster->Bounds);
    Changed();
    FillGrid();
    RefreshFit();
}

void TrastersDlg::ShowRaster() {
    if (tbit* raster = Current()) shell_.ZoomToRect(raster->Bounds);
}

// Only fills the fields; the raster moves when PlaceAtPosition is confirmed. The sheet's bounds
// are shown without adding the reference point, as absolute values, which PlaceAtPosition later
// reduces to offsets. A name that yields no sheet leaves the fields alone.
void TrastersDlg::SheetPosition() {
    tbit* raster = Current();
    if (!raster) return;
    const auto sheet = SheetNameBounds(raster->ShortName());
    if (!sheet) return;
    Position[0]->setText(Fixed92(sheet->Left));
    Position[1]->setText(Fixed92(sheet->Top));
    Position[2]->setText(Fixed92(sheet->Right));
    Position[3]->setText(Fixed92(sheet->Bottom));
}

void TrastersDlg::NewRaster() {
    shell_.AddRasters();
    // Fetched after the shell's action, which may have changed the collection. The last entry is
    // selected, also when nothing was added.
    tbits* bits = Rasters();
    FillList(bits ? bits->Count() - 1 : 0);
}

void TrastersDlg::DeleteRaster() {
    tbit* raster = Current();
    tbits* bits = Rasters();
    if (!raster || !bits) return;
    char text[1024];
    std::snprintf(text, sizeof text, W1251("Сигурни ли сте, че искате да премехнете %s ?").c_str(),
                  MessageName(raster->FileName).c_str());
    if (MessageBoxBg(text, mtConfirmation, mbYesNo, 0, mbNo) != mrYes) return;
    const int row = List->currentRow();
    // Removal goes through the undo object, so that Cancel can put the raster back.
    undo_->Remove(*raster);
    // Changed is not used here: the list still has its old rows, so Current would now find the
    // next raster and mark that one as edited.
    doc_.Saved = 0;
    // Deleting the last of three (row 2) leaves a count of 2 and selects row 1; an empty
    // collection gives -1, which FillList does not use.
    FillList(std::min(row, bits->Count() - 1));
}

void TrastersDlg::SaveRaster() {
    tbit* raster = Current();
    if (!raster) return;
    std::string path = shell_.AskSavePath(raster->FileName);
    if (path.empty()) return;
    const tfilenameparts parts = SplitFileName(path);
    // Whatever extension was chosen is replaced: "plan.tif" is saved as "plan.bmp". The folder
    // part has to bring its own trailing separator.
    path = parts.folder + parts.name + ".bmp";
    if (const Status saved = raster->SaveAssembled(path); !saved.ok()) ShowMessageBg(saved.message());
    FillGrid();
}

// Runs again for each round of EditRasters, so a point moved on the map is refitted and its cells
// rebuilt. For the current row the check box wins over the raster's Visible, because it is copied
// before FillList reads it.
void TrastersDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QListWidgetItem* item = List->currentItem(); item && Current())
        Current()->Visible = item->checkState() == Qt::Checked ? 1 : 0;
    if (Current()) RefreshFit();
    FillList(List->currentRow());
}

void TrastersDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the list from vanishing: pane sizes of 10 and 470 become 110 and 370.
    if (List->width() < 20) {
        QList<int> sizes = Splitter->sizes();
        if (sizes.size() == 2) {
            sizes[0] += 100;
            sizes[1] = std::max(0, sizes[1] - 100);
            Splitter->setSizes(sizes);
        }
    }
}

// The three hand-over results leave the undo record open, since the dialog will be shown again;
// any other result settles it before the base class ends the modal loop.
void TrastersDlg::done(int result) {
    if (result != ResultMove && result != ResultReal && result != ResultTransform) {
        if (result == ResultOk) {
            undo_->Keep();
        } else {
            // Cancel, Esc and the close button put back what the dialog changed.
            undo_->Restore();
            // Restoring may replace points and rasters, so pointers into the state before it are
            // dropped.
            SelectedRaster = nullptr;
            SelectedPoint = nullptr;
            shell_.Redraw();
        }
    }
    QDialog::done(result);
}

// One dialog object serves all rounds, so Cancel in a late round also takes back the changes of
// earlier ones. The shell calls run between two exec calls and must finish the user's pointing
// before they return, because the dialog reappears right after.
void EditRasters(QWidget* parent, tafile& doc, trastershell& shell) {
    TrastersDlg dialog(parent, doc, shell);
    for (;;) {
        const int result = dialog.exec();
        if (result == TrastersDlg::ResultMove && dialog.SelectedPoint)
            shell.MoveRefPoint(*dialog.SelectedPoint);
        else if (result == TrastersDlg::ResultReal && dialog.SelectedPoint)
            shell.SetRefPointReal(*dialog.SelectedPoint);
        else if (result == TrastersDlg::ResultTransform)
            dialog.RunTransform();
        else
            break;
    }
}

} // namespace qm
