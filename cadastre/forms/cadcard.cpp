/*
 * A read-only dialog that shows one parcel (kind 1) or building at a time, with its owners and the
 * coordinates of its vertices. The page builders and BuildCommon arrange controls that the
 * constructor has already created, and AddField and AddLookup register the boxes that
 * RefreshFields fills. OpenAt, Move and MoveTo change the table's row and then call Scroll.
 * ReadCurrent takes number and DATATYPE from that row, and ShowNumber stores the number in
 * number_, on which the vertex grid and OwnContour depend.
 */
#include "cadastre/forms/cadcard.h"

#include "cadastre/cadcards.h"
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/lookupbox.h"
#include "cadastre/forms/vertexgrid.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/listhelpers.h"
#include "core/qt/uitext.h"
#include "core/scalerange.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadident.h"
#include "db/projects/tablesbefore.h"
#include "geo/coordsys.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "mapio/kml/kmlwriter.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "reports/forms/gridexportdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <span>

namespace qm {

// Gives an empty text when the dataset is closed, has no record or lacks the field, so callers
// need no checks of their own.
std::string CardFieldText(tdataset& dataSet, const char* field) {
    if (!dataSet.Active() || !dataSet.HasRecord()) return {};
    const tfield* f = dataSet.FindField(field);
    return f ? f->DisplayText() : std::string();
}

TCadCard::TCadCard(QWidget* parent, T_dmCadData& aData, tafilec& document, int kind, ttable& table, tdataset& owners,
                   bool& showAll, const char* placementName)
    : QDialog(parent), data_(aData), doc_(&document), kind_(kind), table_(table), owners_(owners), showAll_(showAll),
      placementName_(placementName) {
    // Closing the card only hides it; whoever created it must also delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without a current territory in the document the code comes from the data module and the
    // caption stays empty, which leaves the export header without a name.
    if (doc_->CurZeml) {
        ekatte_ = doc_->CurZeml->Code;
        zemlCaption_ = doc_->CurZeml->Caption();
    } else {
        ekatte_ = data_.Ekatte();
    }
    Pages = new QTabWidget(this);
    NumberEdit = new QLineEdit(this);
    NumberEdit->setMaxLength(kind == 2 ? 14 : 17);
    InstallKeyFilter(NumberEdit, KeyFilterKind::DigitsDot);
    // Qt emits editingFinished on Enter and again on loss of focus, which is why NumberEntered
    // compares with lastText_ before it does anything.
    connect(NumberEdit, &QLineEdit::editingFinished, this, &TCadCard::NumberEntered);
    SearchButton = new QPushButton(QStringLiteral("..."), this);
    SearchButton->setToolTip(QStringLiteral("Търсене по номер"));
    connect(SearchButton, &QPushButton::clicked, this, &TCadCard::AskNumber);
    AreaLabel = new QLabel(this);

    // The items must stand in the numeric order of tcadkind: the loop below casts the index to a
    // kind for the colour, and ColourText casts the kind back to an index.
    KindBox = new QComboBox(this);
    if (kind == 1)
        for (tcadkind k : {tcadkind::Normal, tcadkind::Project, tcadkind::Historic})
            KindBox->addItem(FromAnsi(ParcelKindText(k)));
    else
        for (tcadkind k : {tcadkind::Normal, tcadkind::Project, tcadkind::Historic})
            KindBox->addItem(FromAnsi(BuildingKindText(k)));
    for (int i = 0; i < 3; ++i)
        KindBox->setItemData(i, ColorFromRef(CadKindColour(static_cast<tcadkind>(i))), Qt::ForegroundRole);
    KindBox->setEnabled(false);
    SelectedBox = new QCheckBox(QStringLiteral("Избран"), this);
    SelectedBox->setEnabled(false);
    ScaleBox = new QComboBox(this);
    // ShowNumber selects an item here by position, as the low end of the contour's scale range
    // minus one, so the list has to start with the first scale.
    FillScaleCombo(ScaleBox, false, std::span<const float>(MapScales).first(20));
    ScaleBox->setEnabled(false);

    ShowAllBox = new QCheckBox(QStringLiteral("Показване на всички собственици"), this);
    // The signal is clicked, not toggled: setChecked in ShowNumber and showEvent then does not
    // refresh the owners again.
    connect(ShowAllBox, &QCheckBox::clicked, this, [this](bool on) {
        showAll_ = on;
        (void)Owners().Refresh();
        Owners().Refilter();
    });
    ShowOwnerButton = new QPushButton(QStringLiteral("Покажи собственик"), this);
    connect(ShowOwnerButton, &QPushButton::clicked, this, &TCadCard::ShowOwner);

    VertexGrid = new TVertexGrid(this);
    GeoBox = new QCheckBox(QStringLiteral("Географски"), this);
    // The choice is stored in the engine and not in the card, so it also holds for other cards the
    // next time they fill their grids.
    connect(GeoBox, &QCheckBox::clicked, this, [this](bool on) {
        Engine().ShowGeoCoords = on;
        FillVertices();
    });
    KmlButton = new QPushButton(QStringLiteral("Покажи в KML"), this);
    connect(KmlButton, &QPushButton::clicked, this, [this] { (void)ShowKml(); });
    ExcelButton = new QPushButton(QStringLiteral("Експорт към EXCEL"), this);
    connect(ExcelButton, &QPushButton::clicked, this, [this] { (void)ExportExcel(); });
    WordButton = new QPushButton(QStringLiteral("Експорт към WORD"), this);
    connect(WordButton, &QPushButton::clicked, this, [this] { (void)ExportWord(); });
    VertexMenu = new QMenu(this);
    VertexMenu->addAction(QStringLiteral("Експорт към  EXCEL"), this, [this] { (void)ExportExcel(); });
    VertexMenu->addAction(QStringLiteral("Експорт към  WORD"), this, [this] { (void)ExportWord(); });
    VertexMenu->addAction(kind == 1 ? QStringLiteral("Експорт в *.txt") : QStringLiteral("експорт в TXT"), this,
                          [this] { (void)ExportText(); });
    VertexMenu->addAction(kind == 1 ? QStringLiteral("Copy to Clipboard") : QStringLiteral("copy to Clipboard"), this,
                          &TCadCard::CopyToClipboard);
    VertexGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in viewport coordinates, so it is mapped through the
    // viewport and not through the grid itself.
    connect(VertexGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { VertexMenu->popup(VertexGrid->viewport()->mapToGlobal(at)); });

    FirstButton = new QPushButton(QStringLiteral("Първи"), this);
    PriorButton = new QPushButton(QStringLiteral("Предишен"), this);
    NextButton = new QPushButton(QStringLiteral("Следващ"), this);
    LastButton = new QPushButton(QStringLiteral("Последен"), this);
    RefreshButton = new QPushButton(QStringLiteral("Възстановяване"), this);
    ExitButton = new QPushButton(QStringLiteral("Изход"), this);
    // The navigation buttons go through Move, so a closed table is left alone and the controls
    // follow the new row.
    connect(FirstButton, &QPushButton::clicked, this, [this] { Move([this] { Table().First(); }); });
    connect(PriorButton, &QPushButton::clicked, this, [this] { Move([this] { Table().Prior(); }); });
    connect(NextButton, &QPushButton::clicked, this, [this] { Move([this] { Table().Next(); }); });
    connect(LastButton, &QPushButton::clicked, this, [this] { Move([this] { Table().Last(); }); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { Move([this] { (void)Table().Refresh(); }); });
}

TCadCard::~TCadCard() = default;

// A parcel number ends in two zeros and has something other than zeros in its last six digits.
// 12345600 passes; 12345601 fails the first test, and 12000000 fails the second because its
// remainder by 1000000 is 0. Other kinds leave the decision to IsSgradaNumber64.
bool TCadCard::IsOwnNumber(int64_t number) const {
    return kind_ == 1 ? number % 100 == 0 && number % 1000000 != 0 : IsSgradaNumber64(number);
}

// Adding the check box and the button to this layout moves them from the dialog to the page. The
// call also sets ownersModel_, which OwnerRows reads.
void TCadCard::BuildOwnersPage(tdataset* owners, const QString& title) {
    auto* page = new QWidget(Pages);
    auto* box = new QVBoxLayout(page);
    OwnersGrid = AddGrid(page, owners, &ownersModel_);
    connect(OwnersGrid, &QTableView::doubleClicked, this, &TCadCard::ShowOwner);
    box->addWidget(OwnersGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ShowAllBox);
    buttons->addStretch(1);
    buttons->addWidget(ShowOwnerButton);
    box->addLayout(buttons);
    Pages->addTab(page, title);
}

// Takes over the vertex grid and its buttons from the dialog in the same way; the grid is filled
// later, by FillVertices.
void TCadCard::BuildCoordsPage() {
    auto* page = new QWidget(Pages);
    auto* box = new QVBoxLayout(page);
    box->addWidget(VertexGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(GeoBox);
    buttons->addStretch(1);
    buttons->addWidget(KmlButton);
    buttons->addWidget(ExcelButton);
    buttons->addWidget(WordButton);
    box->addLayout(buttons);
    Pages->addTab(page, QStringLiteral("Координати"));
}

// Opens the card at a typed number. When it is unreadable, of the wrong kind or absent, the
// message is shown between the two given texts and the first record is taken instead.
void TCadCard::OpenAt(const std::string& numberText, const std::string& absentBefore, const std::string& absentAfter) {
    const std::string text = TrimSpaces(numberText);
    ttable& table = Table();
    if (table.Active()) {
        const int64_t n = CadNumberOf(text);
        // The tests run from left to right, so the table is searched only for a number that fits
        // this kind of card. The key is passed as a double, which is exact for whole numbers up to
        // 2^53.
        if (n == 0 || !IsOwnNumber(n) || !table.Locate("NOMKE", {static_cast<double>(n)})) {
            ShowMessageBg(absentBefore + FormatCadIdStr(text, 0, true) + absentAfter);
            table.First();
        }
    }
    // Also runs when the table is closed, so that the controls are brought up to date in that case
    // too.
    Scroll();
}

// Installs the dialog's main layout, so it may be called once per card. mainPage must not be null,
// and its own layout has to be set beforehand if the state row is to appear on it.
void TCadCard::BuildCommon(QWidget* mainPage, const QString& numberCaption) {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(numberCaption, this));
    header->addWidget(NumberEdit);
    header->addWidget(SearchButton);
    header->addSpacing(12);
    header->addWidget(AreaLabel);
    header->addStretch(1);
    layout->addLayout(header);
    auto* state = new QHBoxLayout;
    state->addWidget(KindBox);
    state->addWidget(SelectedBox);
    state->addWidget(new QLabel(QStringLiteral("Мащаб"), this));
    state->addWidget(ScaleBox);
    state->addStretch(1);
    if (auto* box = mainPage->layout()) {
        // A general QLayout accepts widgets but has no addLayout, so the row is wrapped in a
        // holder widget. Without a page layout the row goes between the header and the pages.
        auto* holder = new QWidget(mainPage);
        holder->setLayout(state);
        box->addWidget(holder);
    } else {
        layout->addLayout(state);
    }
    layout->addWidget(Pages, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton, RefreshButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);
    resize(760, 560);
}

// Creates an empty box and records it with its dataset and field; the text arrives with
// RefreshFields. That method dereferences the dataset, so it must not be null and must live as
// long as the card.
QLineEdit* TCadCard::AddField(QFormLayout* form, const QString& caption, tdataset* dataSet, const char* field) {
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setReadOnly(true);
    form->addRow(caption, edit);
    fields_.push_back({edit, dataSet, field});
    return edit;
}

// Shows a coded field twice: the raw code in a narrow box, filled as in AddField, and beside it
// the list box bound to the same field, refreshed through lookups_.
TCadLookupBox* TCadCard::AddLookup(QFormLayout* form, const QString& caption, tdataset* dataSet, const char* field,
                                   const tnomlink& list) {
    QWidget* page = form->parentWidget();
    auto* code = new QLineEdit(page);
    code->setReadOnly(true);
    code->setMaximumWidth(90);
    fields_.push_back({code, dataSet, field});
    auto* box = new TCadLookupBox(page, list.dataSet, list.keyField, list.nameField);
    // The field name serves as the object name, by which Lookup finds the box again.
    box->setObjectName(QString::fromLatin1(field));
    box->BindField(dataSet, field);
    // The cards are viewers.
    box->SetReadOnly(true);
    lookups_.push_back(box);
    auto* row = new QHBoxLayout;
    row->addWidget(code);
    row->addWidget(box, 1);
    form->addRow(caption, row);
    return box;
}

// The comparison is case-sensitive and must match the name given to AddLookup. If a field was
// added twice, the first box is returned; an unknown one gives null.
TCadLookupBox* TCadCard::Lookup(const char* field) const {
    for (TCadLookupBox* box : lookups_)
        if (box->objectName() == QLatin1String(field)) return box;
    return nullptr;
}

// Builds a read-only grid for selecting single rows. The dataset may be null, in which case no
// columns are chosen; the model is handed back when the caller passes a place for it.
QTableView* TCadCard::AddGrid(QWidget* page, tdataset* dataSet, DataSetModel** model) {
    auto* grid = new QTableView(page);
    auto* m = new DataSetModel(grid);
    // The data module captions the fields a card's grid shows: the table's other columns
    // (codes, keys, register data) stay out of it. A dataset without captions shows all.
    std::vector<std::string> shown;
    for (int i = 0; dataSet && i < dataSet->FieldCount(); ++i)
        if (const tfield& f = dataSet->Field(i); f.Visible() && f.HasDisplayLabel()) shown.push_back(f.FieldName());
    if (!shown.empty()) m->SetColumns(std::move(shown));
    m->SetDataSet(dataSet);
    grid->setModel(m);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    new DataGridLink(grid, m);
    InstallWheelToArrowKeys(grid);
    if (model) *model = m;
    return grid;
}

// Copies the current row into the registered boxes. It has to run after each change of row, since
// the plain edits are not bound to their datasets.
void TCadCard::RefreshFields() {
    for (const tshownfield& f : fields_) {
        f.edit->setText(FromAnsi(CardFieldText(*f.dataSet, f.field.c_str())));
        // Setting a text leaves the cursor at its end, which would scroll a long value so that its
        // beginning is hidden.
        f.edit->setCursorPosition(0);
    }
    for (TCadLookupBox* box : lookups_)
        box->Refresh();
}

// Reads the key of the current row and keeps its trimmed DATATYPE for ShowOwner. Without a row it
// clears datatype_ and returns 0, the value the other methods treat as no record.
int64_t TCadCard::ReadCurrent() {
    const bool row = table_.Active() && table_.HasRecord();
    datatype_ = row ? TrimSpaces(table_.FieldByName("DATATYPE").AsString()) : std::string();
    return row ? table_.FieldByName("NOMKE").AsLargeInt() : 0;
}

void TCadCard::ShowNumber(int64_t number, const QString& caption) {
    // Must come first: FillVertices and OwnContour below work from number_ and would otherwise
    // still use the previous record.
    number_ = number;
    // Zero leaves a building card's box blank, while a parcel card shows zero in its formatted
    // form.
    NumberEdit->setText(number != 0 || kind_ == 1 ? FromAnsi(FormatCadId(0, true, number)) : QString());
    // Read back from the box and not from the formatted text, because the box may cut the text to
    // its maximum length and NumberEntered compares with what it holds.
    lastText_ = NumberEdit->text();
    setWindowTitle(caption);
    AreaLabel->setText(QStringLiteral("Площ : ") + FromAnsi(TrimSpaces(CardFieldText(Table(), "PLOST"))) +
                       QStringLiteral(" кв.м"));
    ShowAllBox->setChecked(ShowAll());
    FillVertices();
    if (tcontour* c = OwnContour()) {
        SelectedBox->setChecked(c->Selected != 0);
        // The range counts scales from 1 and the combo box from 0: a low end of 5 selects item 4,
        // and a low end of 0 gives -1, which selects nothing.
        ScaleBox->setCurrentIndex(static_cast<int>(c->ScaleRange.Low) - 1);
    } else {
        SelectedBox->setChecked(false);
        ScaleBox->setCurrentIndex(-1);
    }
}

// Refills the grid from the document, then converts it in place when geographic coordinates are
// on. Since the conversion overwrites the cells, switching the option has to come back here to
// start again from the map's coordinates.
void TCadCard::FillVertices() {
    VertexGrid->clearContents();
    doc_->FillContourGrid(1, *VertexGrid, true, 0, number_);
    if (Engine().ShowGeoCoords) (void)VertexGridToGeo(*VertexGrid, VertexGrid->RowCount(), doc_->CoordSystem);
    VertexGrid->resizeColumnsToContents();
}

// The document's found contour may belong to another object, so it is returned only if it is of
// kind 1 and its name reads as the number shown. Zero is refused first because it stands for no
// record.
tcontour* TCadCard::OwnContour() const {
    tcontour* c = doc_->FoundContour;
    if (!c || c->Kind != 1 || number_ == 0) return nullptr;
    return CadNumberOf(c->Name) == number_ ? c : nullptr;
}

void TCadCard::ColourText(const std::string& datatype, const std::vector<QTableView*>& grids) {
    const tcadkind kind = CadKindOf(datatype);
    KindBox->setCurrentIndex(static_cast<int>(kind));
    const QColor colour = ColorFromRef(CadKindColour(kind));
    QPalette pal = KindBox->palette();
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    // The constructor disables the box, so the disabled colours are the ones actually drawn.
    pal.setColor(QPalette::Disabled, QPalette::Text, colour);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, colour);
    KindBox->setPalette(pal);
    for (QTableView* grid : grids) {
        QPalette gp = grid->palette();
        gp.setColor(QPalette::Text, colour);
        grid->setPalette(gp);
    }
}

// Runs one cursor movement and then Scroll. On a closed table it does neither, so the movements
// passed in need no check themselves.
void TCadCard::Move(const std::function<void()>& move) {
    if (!Table().Active()) return;
    move();
    Scroll();
}

// Accepts a typed number only if it can be read, fits the card's kind and is found in the table.
// Otherwise the last shown text returns without a message; after a successful move ShowNumber sets
// the new text.
void TCadCard::NumberEntered() {
    if (NumberEdit->text() == lastText_) return;
    const std::optional<int64_t> n = ReadTypedCadId(ToAnsi(NumberEdit->text()));
    if (!n || *n == 0 || !IsOwnNumber(*n) || !MoveTo(*n)) NumberEdit->setText(lastText_);
}

// On false the card keeps showing its present record, because Scroll runs only after the row was
// found.
bool TCadCard::MoveTo(int64_t number) {
    if (!IsOwnNumber(number) || !Table().Active()) return false;
    if (!Table().Locate("NOMKE", {static_cast<double>(number)})) return false;
    Scroll();
    return true;
}

// The picker receives the document and the number as variables it can change, so both are copied
// first and the members stay untouched if the user cancels.
void TCadCard::AskNumber() {
    tafilec* document = doc_;
    int64_t number = number_;
    if (!PickCadNumber(this, data_, document, kind_, number)) return;
    if (document != doc_) {
        // Another territory: the data module points at it now, and so does the card.
        doc_ = document;
        ekatte_ = doc_->CurZeml ? doc_->CurZeml->Code : data_.Ekatte();
        zemlCaption_ = doc_->CurZeml ? doc_->CurZeml->Caption() : std::string();
        // The old record belongs to the previous territory, so the card cannot stay on it. If the
        // chosen number is missing or not found, the first record of the new table is shown.
        if (!(number != 0 && IsOwnNumber(number) && MoveTo(number))) Move([this] { Table().First(); });
        return;
    }
    // Within the same territory a number that is not found simply leaves the card where it was.
    if (number != 0 && IsOwnNumber(number)) (void)MoveTo(number);
}

std::string TCadCard::ClipboardText() const {
    return VertexClipboardText(*VertexGrid, VertexGrid->RowCount());
}

void TCadCard::CopyToClipboard() {
    const QModelIndex current = VertexGrid->currentIndex();
    // Row 0 does not count as a selected vertex. With no valid row the clipboard keeps its
    // contents; with one, the text of the whole grid is copied, not just that row.
    if (!current.isValid() || current.row() < 1) return;
    QApplication::clipboard()->setText(FromAnsi(ClipboardText()));
}

// The model exists only once BuildOwnersPage has run; until then the count is 0.
int TCadCard::OwnerRows() const {
    return ownersModel_ ? ownersModel_->rowCount() : 0;
}

// Opens the person form for the current owner row. Nothing happens when the owners are closed or
// empty.
void TCadCard::ShowOwner() {
    tdataset& owners = Owners();
    if (!owners.Active() || owners.IsEmpty()) return;
    std::string nomke, egn;
    const tfield* n = owners.FindField("NOMKE");
    // The person's number is passed along only with an object number. When NOMKE is null or blank
    // both texts stay empty, and the form is still opened.
    if (n && !n->IsNull() && !TrimSpaces(n->AsString()).empty()) {
        nomke = std::to_string(n->AsLargeInt());
        egn = CardFieldText(owners, "EGN");
    }
    // An exception raised while the form is opening is shown as a message, so it does not escape
    // from the button's slot and the card stays usable.
    try {
        ShowPersonForm(this, data_, *doc_, nomke, egn, kind_, datatype_);
    } catch (const std::exception& e) {
        ShowMessageBg(WithTablesUnwound(W1251("Грешка при инициализация на форма Собственост/Права ") + e.what()));
    }
}

bool TCadCard::ShowKml() {
    tcontour* c = doc_->FoundContour;
    if (!c) return false;
    const std::string text = ToAnsi(NumberEdit->text());
    // The contour's label position is relative to the document's origin, which is added to get
    // full coordinates. The vertex count is one less than the row count, so a grid of 5 rows gives
    // 4 vertices.
    return ShowKmlOfImoti(Win1251ToUtf8(text) + ".kml", text, *VertexGrid, VertexGrid->RowCount() - 1,
                          Engine().ShowGeoCoords, c->LabelY + doc_->OriginY, c->LabelX + doc_->OriginX,
                          doc_->CoordSystem);
}

// Column widths are read at the moment of the call, so an export follows widths the user has
// changed.
tgridview TCadCard::VertexView() const {
    tgridview view{VertexGrid, VertexGrid->columnCount(), VertexGrid->RowCount(), {}};
    for (int c = 0; c < view.cols; ++c)
        view.colWidths.push_back(VertexGrid->columnWidth(c));
    return view;
}

std::string TCadCard::VertexTitle(bool word) const {
    // The building card's Word title has two blanks before "номер".
    const char* what = kind_ == 1 ? "Координати на точки за имот номер "
                       : word     ? "Координати на точки за сграда  номер "
                                  : "Координати на точки за сграда номер ";
    return W1251(what) + ToAnsi(NumberEdit->text());
}

bool TCadCard::ExportExcel() {
    const std::string number = ToAnsi(NumberEdit->text());
    const std::string header = VertexTitle(false) + W1251(" в ") + zemlCaption_;
    // For territory 12345 the proposed name is "12345.", then the trimmed number, then "coor". It
    // is converted to UTF-8, while the header stays in Windows-1251.
    const std::string name = Win1251ToUtf8(ekatte_ + "." + TrimSpaces(number) + "coor");
    // Called before Region is read, so that the value is taken after the territory has updated its
    // names.
    if (doc_->CurZeml) doc_->CurZeml->FollowNames();
    const std::string region = doc_->CurZeml ? doc_->CurZeml->Region : std::string();
    // The system's number is checked before it is used for the lookup; an invalid one gives an
    // empty name and the export goes on.
    const std::string system = ValidCoordSys(doc_->CoordSystem) ? CoordSystem(doc_->CoordSystem).longName : "";
    return ExportGridToExcelDialog(this, VertexView(), header, doc_->FileName, name, 0, region, system);
}

std::string TCadCard::ExportWord() {
    const std::string name = Win1251ToUtf8(ToAnsi(NumberEdit->text()) + "_coo.rtf");
    return StringGridToWordDialog(this, VertexView(), VertexTitle(true), doc_->FileName, name);
}

bool TCadCard::ExportText() {
    const std::string name = Win1251ToUtf8(ToAnsi(NumberEdit->text()) + "_coo.txt");
    return StringGridToTextFileDialog(doc_->FileName, name, VertexView(), {1, 2, 3, 4}, VertexTitle(false));
}

// Restores the stored position, pages and owners option. When nothing is stored under the card's
// name, the size set by BuildCommon remains.
void TCadCard::ApplyPlacement() {
    auto* p = FindStateItemAs<twinstateall>(Engine().FormPlacements, placementName_);
    if (!p) return;
    QtPlacementForm form(this);
    QtPlacementPages pages(Pages);
    p->ApplyToForm(form, pages, ShowAll());
}

void TCadCard::StorePlacement() {
    auto* p = FindStateItemAs<twinstateall>(Engine().FormPlacements, placementName_);
    if (!p) return;
    QtPlacementForm form(this);
    QtPlacementPages pages(Pages);
    p->ReadFromForm(form, pages, ShowAll());
}

void TCadCard::showEvent(QShowEvent* event) {
    // Done on the first showing and not in the constructor, because the pages are added after
    // construction. Later showings keep the position the user left.
    if (!placed_) {
        placed_ = true;
        ApplyPlacement();
        GeoBox->setChecked(Engine().ShowGeoCoords);
        // Follows ApplyPlacement, which works with the same ShowAll value, so the box shows the
        // restored choice.
        ShowAllBox->setChecked(ShowAll());
    }
    QDialog::showEvent(event);
}

// QDialog brings accepting, rejecting and closing a visible dialog through here. The placement is
// stored before the base class hides the window.
void TCadCard::done(int result) {
    StorePlacement();
    QDialog::done(result);
}

} // namespace qm
