/*
 * A modal dialog that picks one parcel or building number from a territory's KE table. The boxes
 * set rajon_, imot_ and sgrada_, tSearchFilterRecord tests each record against them, and Refilter
 * makes the grid follow. While filling_ is set the change handlers return at once, so code can
 * write into the boxes without its text being taken as user input. A new district resets the
 * parcel, and a new parcel resets the building. Confirm settles result_, and PickCadNumber passes
 * it on with the document, or points the data module back after a cancel.
 */
#include "cadastre/forms/tarsene.h"

#include "cadastre/cadcards.h"
#include "cadastre/forms/cadforms.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/listhelpers.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadident.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "platform/dataset/forms/datasetmodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <charconv>
#include <filesystem>

namespace qm {

namespace {

// The trailing slash belongs to the result, and a bare file name means the current folder:
// "maps/a.cad" gives "maps/", "a.cad" gives "./".
std::string FolderOf(const tafilec& doc) {
    const std::filesystem::path folder = std::filesystem::path(doc.FileName).parent_path();
    return folder.empty() ? std::string("./") : folder.string() + "/";
}

// Empty when the document has no territory; OpenSearch tests the code before it builds a table
// name from it.
std::string CodeOf(const tafilec& doc) {
    return doc.CurZeml ? doc.CurZeml->Code : std::string();
}

} // namespace

// The fields, the filter and the first filling of the boxes come before the signals are connected,
// so nothing done here runs a change handler.
TfTarsene::TfTarsene(QWidget* owner, T_dmCadData& aData, tafilec& document, int kind, int64_t number)
    : QDialog(owner), data_(aData), doc_(&document), kind_(kind) {
    setObjectName(QStringLiteral("fTarsene"));
    ekatte_ = CodeOf(document);
    const QString zeml = document.CurZeml ? FromAnsi(document.CurZeml->Caption()) : QString();
    setWindowTitle((kind == 1 ? QStringLiteral("Търсене на имот в  ") : QStringLiteral("Търсене на сграда в  ")) +
                   zeml);

    ZemlBox = new QComboBox(this);
    RajonBox = new QComboBox(this);
    ImotBox = new QComboBox(this);
    SgradaBox = new QComboBox(this);
    // The keys typed into a box arrive at the box, which hands them to its line: the filter
    // sits on the box. Enter moves on and presses no button.
    for (QComboBox* box : {RajonBox, ImotBox, SgradaBox}) {
        // lineEdit() is null until the box is editable, and the editingFinished connection below
        // needs it.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        InstallKeyFilter(box, KeyFilterKind::NumberPart);
    }
    Grid = new QTableView(this);
    model_ = new DataSetModel(Grid);
    Grid->setModel(model_);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    new DataGridLink(Grid, model_);
    InstallWheelToArrowKeys(Grid);
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    CancelButton = new QPushButton(QStringLiteral("Отказ"), this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Землище"), ZemlBox);
    form->addRow(QStringLiteral("Номер на район"), RajonBox);
    form->addRow(QStringLiteral("Номер на имот"), ImotBox);
    auto* sgradaLabel = new QLabel(QStringLiteral("Номер на сграда"), this);
    form->addRow(sgradaLabel, SgradaBox);
    layout->addLayout(form);
    layout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    if (kind == 1) {
        SgradaBox->hide();
        sgradaLabel->hide();
    }
    resize(420, 480);

    // The dialog's own view of KE: the number shown as an identifier, the kind as text.
    tfield& nomke = search_.AddDataField("NOMKE");
    nomke.SetDisplayLabel(W1251("Номер"));
    // Only the shown text is replaced. The field still gives the plain number through AsLargeInt,
    // which the filter and the handlers read.
    nomke.OnGetText = [](const tfield& f, std::string& text, bool) {
        text = f.IsNull() ? std::string() : FormatCadId(0, true, f.AsLargeInt());
    };
    tfield& datatype = search_.AddDataField("DATATYPE");
    datatype.SetDisplayLabel(W1251("Тип на имота"));
    datatype.SetDisplayWidth(20);
    // kind is captured by value because the handler runs after the constructor's parameter is
    // gone.
    datatype.OnGetText = [kind](const tfield& f, std::string& text, bool) {
        const tcadkind k = CadKindOf(f.AsString());
        text = kind == 1 ? ParcelKindText(k) : BuildingKindText(k);
    };
    // The filter reads the chosen numbers at the moment a record is tested, so a change to them
    // shows only after Refilter.
    search_.SetOnFilterRecord([this](tdataset& ds) { return tSearchFilterRecord(ds); });
    model_->SetColumns({"NOMKE", "DATATYPE"});

    fillzemlcombo();
    OpenSearch();
    // OpenSearch has already filtered with rajon_ at -1, so the grid must be filtered again once
    // the district is known. The number itself is not put into result_.
    if (number > 0) {
        filling_ = true;
        rajon_ = CadIdRajon(number);
        RajonBox->setEditText(QString::number(rajon_));
        imotiadditems();
        if (kind == 2) {
            imot_ = CadIdImot(number);
            ImotBox->setEditText(QString::number(imot_));
            sgradiadditems();
        }
        filling_ = false;
        Refilter();
    }

    // activated is sent only for a choice by the user, so the setCurrentIndex calls in
    // fillzemlcombo do not switch the territory.
    connect(ZemlBox, &QComboBox::activated, this, &TfTarsene::ChooseTerritory);
    connect(RajonBox, &QComboBox::activated, this, [this] { (void)RajonChanged(); });
    // The district is taken when it is chosen or its editing ends, not at each key, so a
    // half-typed district does not empty the parcel box.
    connect(RajonBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { (void)RajonChanged(); });
    // Enter takes the typed district, as leaving the box does, and goes on to the parcel.
    InstallEnterAction(RajonBox, [this] {
        if (RajonChanged()) ImotBox->setFocus();
    });
    connect(ImotBox, &QComboBox::currentTextChanged, this, [this] { (void)ImotChanged(); });
    InstallEnterAction(ImotBox, [this] {
        if (kind_ == 2)
            SgradaBox->setFocus();
        else
            Grid->setFocus();
    });
    connect(SgradaBox, &QComboBox::currentTextChanged, this, [this] { (void)SgradaChanged(); });
    connect(Grid, &QTableView::clicked, this, [this](const QModelIndex& at) { RowClicked(at.row()); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { (void)Confirm(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { (void)Confirm(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fTarsene")) {
        QtPlacementForm placement(this);
        p->ApplyToForm(placement);
    }
}

// The filter calls back into this object, and the grid and its model are child widgets destroyed
// after the member search_. The table is therefore unfiltered and closed while everything is still
// alive.
TfTarsene::~TfTarsene() {
    search_.SetFiltered(false);
    search_.Close();
}

// Offers the documents attached to the same forest map, or just the dialog's own when there is no
// forest map or no such set. An item carries a bare tafilec pointer that ChooseTerritory casts
// back, so the documents must outlive the dialog.
void TfTarsene::fillzemlcombo() {
    ZemlBox->clear();
    tafile* forest = doc_->Forest;
    auto* set = forest ? dynamic_cast<tafilecs*>(forest->CadFiles.get()) : nullptr;
    if (!set) {
        if (doc_->CurZeml) doc_->CurZeml->FollowNames();
        ZemlBox->addItem(FromAnsi(ekatte_ + " " + (doc_->CurZeml ? doc_->CurZeml->Name : std::string())),
                         QVariant::fromValue(static_cast<void*>(doc_)));
        ZemlBox->setCurrentIndex(0);
        return;
    }
    for (int32_t i = 0; i < set->Count(); ++i) {
        tafilec* cad = set->Item(i);
        if (cad->CurZeml) cad->CurZeml->FollowNames();
        const std::string name = cad->CurZeml ? cad->CurZeml->Name : std::string();
        ZemlBox->addItem(FromAnsi(CodeOf(*cad) + " " + name), QVariant::fromValue(static_cast<void*>(cad)));
        // Each pass adds exactly one item, so item i of the box is document i of the set.
        if (cad == doc_) ZemlBox->setCurrentIndex(i);
    }
}

// Can be called again for another territory. When the code is not valid or the table does not
// open, the model stays without a dataset and the grid is empty; the other methods test Active()
// for this case.
void TfTarsene::OpenSearch() {
    search_.SetFiltered(false);
    search_.Close();
    model_->SetDataSet(nullptr);
    if (!IsEkatteCode(ekatte_)) return;
    search_.SetDatabaseName(FolderOf(*doc_));
    search_.SetTableName(ekatte_ + "ke.dbf");
    search_.SetReadOnly(true);
    if (!search_.Open().ok()) return;
    (void)search_.SetIndexName("NOMKE");
    model_->SetDataSet(&search_);
    filling_ = true;
    rajonitemadd();
    filling_ = false;
    // Filtering starts last, with whatever rajon_, imot_ and sgrada_ hold now, so callers set
    // these before the call.
    search_.SetFiltered(true);
}

// Moves the table's own cursor and does not put it back on its old record. The filter is restored
// to its former state, which lets the box lists be built both before and after filtering starts.
void TfTarsene::ForEachKeNumber(const std::function<void(int64_t)>& visit) {
    const bool filtered = search_.Filtered();
    search_.SetFiltered(false);
    search_.DisableControls();
    for (search_.First(); !search_.Eof(); search_.Next())
        visit(search_.FieldByName("NOMKE").AsLargeInt());
    search_.EnableControls();
    search_.SetFiltered(filtered);
}

// Only neighbouring repeats are dropped, so the list relies on the NOMKE order: districts 1, 1, 2
// give 1 and 2, but 1, 2, 1 would list 1 twice. The start value -1 differs from any real district.
void TfTarsene::rajonitemadd() {
    RajonBox->clear();
    if (!search_.Active()) return;
    int64_t last = -1;
    ForEachKeNumber([&](int64_t n) {
        const int64_t r = CadIdRajon(n);
        if (r != last) RajonBox->addItem(QString::number(r));
        last = r;
    });
    // Qt selects the first item added to an empty box; -1 takes that choice back, so that no
    // district seems chosen.
    RajonBox->setCurrentIndex(-1);
}

// Needs rajon_ set first; without a district the list stays empty.
void TfTarsene::imotiadditems() {
    ImotBox->clear();
    if (!search_.Active() || rajon_ < 0) return;
    int64_t last = -1;
    ForEachKeNumber([&](int64_t n) {
        if (CadIdRajon(n) != rajon_) return;
        const int64_t p = CadIdImot(n);
        if (p != last) ImotBox->addItem(QString::number(p));
        last = p;
    });
    ImotBox->setCurrentIndex(-1);
}

void TfTarsene::sgradiadditems() {
    SgradaBox->clear();
    if (!search_.Active() || rajon_ < 0 || imot_ == 0) return;
    int64_t last = -1;
    ForEachKeNumber([&](int64_t n) {
        if (CadIdRajon(n) != rajon_ || CadIdImot(n) != imot_) return;
        const int64_t b = CadIdSgrada(n);
        // Building 0 is the record of the parcel itself and is not offered.
        if (b != last && b != 0) SgradaBox->addItem(QString::number(b));
        last = b;
    });
    SgradaBox->setCurrentIndex(-1);
}

// Works from the widest choice to the narrowest: no district accepts every number of the right
// kind, a district alone its own numbers, and a full choice exactly one number. rajon_ is unset at
// -1, because 0 can be a district, while imot_ and sgrada_ are unset at 0.
bool TfTarsene::tSearchFilterRecord(tdataset& ds) const {
    const int64_t n = ds.FieldByName("NOMKE").AsLargeInt();
    if (kind_ == 1) {
        // A parcel number ends in two zeros and has something in the four digits before them:
        // 5012300 passes, 5012301 fails the first test and 5000000 the second.
        if (n % 100 != 0 || n % 1000000 == 0) return false;
        if (rajon_ < 0) return true;
        if (imot_ == 0) return CadIdRajon(n) == rajon_;
        return n == MakeCadNumber(rajon_, imot_, 0);
    }
    if (!IsSgradaNumber64(n)) return false;
    if (rajon_ < 0) return true;
    // A building without a parcel counts as no building: the district's buildings.
    if (imot_ == 0) return CadIdRajon(n) == rajon_;
    if (sgrada_ == 0) return CadIdRajon(n) == rajon_ && CadIdImot(n) == imot_;
    return n == MakeCadNumber(rajon_, imot_, sgrada_);
}

void TfTarsene::Refilter() {
    if (search_.Active() && search_.Filtered()) search_.Refilter();
}

// Blank text is a valid answer with empty set and value 0, so callers must look at empty to tell
// it from a typed 0. On failure the focus goes back to the box.
bool TfTarsene::ReadBox(QComboBox* box, const char* caption, bool& empty, int64_t& value) {
    const std::string text = TrimSpaces(ToAnsi(box->currentText()));
    empty = text.empty();
    value = 0;
    if (empty) return true;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses "12a", ec refuses a number too large for 64 bits, and the last test
    // refuses "-5", which from_chars itself would read.
    if (ec == std::errc() && end == text.data() + text.size() && value >= 0) return true;
    ShowMessageBg("'" + text + W1251("' не е цяло число (полето \"") + W1251(caption) + "\").");
    box->setFocus();
    return false;
}

// Returns true also when nothing had to be done, so that Enter can move on to the parcel box.
bool TfTarsene::RajonChanged() {
    if (filling_) return true;
    bool empty = false;
    int64_t r = 0;
    if (!ReadBox(RajonBox, "Номер на район", empty, r)) return false;
    if (empty) {
        if (rajon_ < 0) return true;
        rajon_ = -1;
        imot_ = 0;
        sgrada_ = 0;
        Refilter();
        return true;
    }
    // A choice from the list and the end of editing can both report the same district. The second
    // report must not empty a parcel already typed.
    if (r == rajon_) return true;
    rajon_ = r;
    // Rebuilding the parcel list changes the text of the box, which would call ImotChanged in the
    // middle of the work.
    filling_ = true;
    imot_ = 0;
    imotiadditems();
    ImotBox->setEditText(QString());
    if (kind_ == 2) {
        sgrada_ = 0;
        SgradaBox->clear();
        SgradaBox->setEditText(QString());
    }
    filling_ = false;
    Refilter();
    return true;
}

// Runs at each change of the text, so the grid narrows while the user types.
bool TfTarsene::ImotChanged() {
    if (filling_) return true;
    bool empty = false;
    int64_t p = 0;
    if (!ReadBox(ImotBox, "Номер на имот", empty, p)) return false;
    filling_ = true;
    // Without a district a parcel number selects nothing; the text is still checked, but imot_
    // stays 0.
    if (empty || rajon_ < 0) {
        imot_ = 0;
        if (kind_ == 2) sgrada_ = 0;
    } else {
        imot_ = p;
        if (kind_ == 2) {
            sgrada_ = 0;
            sgradiadditems();
            SgradaBox->setEditText(QString());
        }
    }
    filling_ = false;
    Refilter();
    return true;
}

bool TfTarsene::SgradaChanged() {
    if (filling_) return true;
    bool empty = false;
    int64_t b = 0;
    if (!ReadBox(SgradaBox, "Номер на сграда", empty, b)) return false;
    // The condition covers both tests: an empty box or a missing district gives 0, anything else
    // b. With no parcel chosen the filter does not look at sgrada_.
    sgrada_ = empty || rajon_ < 0 ? 0 : b;
    Refilter();
    return true;
}

// Keeps the clicked number in result_ and shows its parts in the boxes.
void TfTarsene::RowClicked(int row) {
    if (!search_.Active() || !search_.MoveToRecNo(row)) return;
    const int64_t n = search_.FieldByName("NOMKE").AsLargeInt();
    if (n == 0) return;
    // The boxes are written without filtering, otherwise the click would shrink the grid to the
    // clicked row.
    filling_ = true;
    ImotBox->setEditText(QString::number(CadIdImot(n)));
    if (kind_ == 2) SgradaBox->setEditText(QString::number(CadIdSgrada(n)));
    filling_ = false;
    result_ = n;
}

// All the boxes are read again, so text that is no number keeps the dialog open even if its
// handler has already complained.
bool TfTarsene::Confirm() {
    bool re = false, ie = false, se = false;
    int64_t r = 0, p = 0, b = 0;
    if (!ReadBox(RajonBox, "Номер на район", re, r) || !ReadBox(ImotBox, "Номер на имот", ie, p)) return false;
    if (kind_ == 2 && !ReadBox(SgradaBox, "Номер на сграда", se, b)) return false;
    // With an empty grid nothing is put together from the boxes and result_ stays as it was, so an
    // accepted dialog can return 0.
    if (search_.Active() && !search_.IsEmpty()) {
        if (kind_ == 1 && !re && !ie) result_ = MakeCadNumber(r, p, 0);
        if (kind_ == 2 && !re && !ie && !se) result_ = MakeCadNumber(r, p, b);
        // Boxes filled down to the wanted level win over a clicked row, and the current record
        // counts only when neither gave a number.
        if (result_ == 0 && search_.HasRecord()) result_ = search_.FieldByName("NOMKE").AsLargeInt();
    }
    accept();
    return true;
}

// The chosen numbers are reset before the boxes are cleared and the table is opened, since
// clearing a box calls its handler and OpenSearch filters with these values at once.
void TfTarsene::ChooseTerritory(int index) {
    auto* cad = static_cast<tafilec*>(ZemlBox->itemData(index).value<void*>());
    if (!cad) return;
    if (cad->Forest) cad->Forest->FoundCadFile = cad;
    doc_ = cad;
    ekatte_ = CodeOf(*cad);
    data_.SetDirEknm(FolderOf(*cad), ekatte_);
    rajon_ = -1;
    imot_ = 0;
    sgrada_ = 0;
    result_ = 0;
    ImotBox->clear();
    SgradaBox->clear();
    OpenSearch();
}

// accept() and reject() both end here, so the window's placement is kept after a cancel too.
void TfTarsene::done(int result) {
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fTarsene")) {
        QtPlacementForm placement(this);
        p->ReadFromForm(placement);
    }
    QDialog::done(result);
}

// number and document are written only on acceptance. The switch of territory acts on the data
// module while the dialog is still open, which is why a cancel has to undo it.
bool PickCadNumber(QWidget* owner, T_dmCadData& data, tafilec*& document, int kind, int64_t& number) {
    if (!document) return false;
    TfTarsene dialog(owner, data, *document, kind, number);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancel leaves everything as it was, the territory included.
        if (dialog.Document() != document) {
            if (document->Forest) document->Forest->FoundCadFile = document;
            data.SetDirEknm(FolderOf(*document), CodeOf(*document));
        }
        return false;
    }
    number = dialog.Result();
    document = dialog.Document();
    return true;
}

} // namespace qm
