/*
 * Lets the user pick a code and a name from one of many lists chosen by a mode number. A static
 * table describes the lists. The constructor turns a row of it into a dataset, which is handled
 * either through table indexes or by reopening SQL. Searching and sorting move the cursor and
 * change the order of datasets that other code shares, so closing the dialog puts table lists back
 * and reopens query lists. The chosen values must be read before that restoring step. PickCadCode
 * wraps the whole exchange for callers.
 */
#include "cadastre/forms/searchcad.h"

#include "cadastre/cadcards.h"
#include "cadastre/codelists.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/codes/dmnom.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/sql/sqlquery.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cctype>
#include <filesystem>

namespace qm {

namespace {

// One list: caption (with the territory caption after it when withT), where the list comes
// from (a component of the nomenclature module or a dataset of the cadastre module), the
// returned code and name fields.
struct tlistdef {
    // ListOf searches by this number, not by position, and the first match wins, so a new row
    // needs a mode of its own.
    int mode;
    const char* caption;
    // With this set and no current territory in the document, the title ends in a fixed "no
    // territory" text instead.
    bool withT;
    const char* nomComponent;      // nomenclature module
    // Pointer to member, so the row stays static while the table is taken from the T_dmCadData
    // object passed at opening.
    ttable T_dmCadData::*cadTable; // cadastre module
    // May be empty but must not be null: the constructor builds a std::string from it and Choose
    // reads its first character.
    const char* codeField;
    // Where this is empty, PickCadCode still overwrites the caller's name with an empty string on
    // OK.
    const char* nameField;  // returned name; empty: none
    // Separate from nameField because a list may be searched by name yet return none: mode 1
    // searches NAME and gives back the code alone.
    const char* searchName; // field of the name search
    // False hides the code and name fields with their buttons; typing a character into the grid
    // still searches.
    bool searchPanel;
};

// No row sets both a component name and a cadastre table. Modes 27 and 28 set neither: mode 28
// gets its query in the constructor, mode 27 shows an empty grid and returns empty values.
const tlistdef kLists[] = {
    {1, "Избор на начин на трайно ползване за - ", true, "qNNtp", nullptr, "NTP", "", "NAME", true},
    {2, "Избор на нов начин на трайно ползване за - ", true, "tNntpnew", nullptr, "NTP", "NAME", "NAME", true},
    {3, "Вид територия за - ", true, "qNVT", nullptr, "VT", "NAME", "NAME", false},
    {4, "Избор на начин на трайно предназначение за - ", true, "tNvtnew", nullptr, "VT", "NAME", "NAME", false},
    {5, "Номенклатура планове и заповеди за - ", true, nullptr, &T_dmCadData::tNomPlanove, "PLAN", "", "NOMDAT", true},
    {6, "Номенклатура улици за - ", true, nullptr, &T_dmCadData::tNomUl, "NOMUL", "IME", "IME", true},
    {7, "Номенклатура местности за - ", true, nullptr, &T_dmCadData::tNomME, "MES", "IME", "IME", true},
    {8, "Населено място", false, "tNZEML", nullptr, "EKNM", "OBS", "IME", true},
    {9, "Държава", false, "tNstr", nullptr, "KODSTR", "", "NAME", true},
    {10, "Физ. и юрид. лица за - ", true, nullptr, &T_dmCadData::tFizIUridLica, "EGN", "IME", "IME", true},
    {11, "Номенклатура издатели за - ", true, nullptr, &T_dmCadData::tNomIz, "COD", "", "IME", true},
    {12, "Номенклатура документи за - ", true, "tNdok", nullptr, "VIDDOK", "", "NAME", true},
    {13, "Номенклатура на свързаните лица за - ", true, nullptr, &T_dmCadData::tNomSvLic, "EGN", "", "IME", true},
    {14, "Избор на ограничение за - ", true, "tNopp", nullptr, "NOMER", "", "NAME", true},
    {15, "Избор на конструкция за сграда в ", true, "tNconst", nullptr, "CONST", "", "NAME", true},
    {16, "Избор на функционално предназначение за сграда в ", true, "tNfunc", nullptr, "FUNCP", "NAME", "NAME", true},
    {17, "Избор на предназначение на сграда в ", true, "tNfpNew", nullptr, "FUNCP", "NAME", "NAME", true},
    {18, "Избор на функционално предназначение за СО в ", true, "tNfunc", nullptr, "FUNCP", "NAME", "NAME", true},
    {19, "Избор на предназначение за СО в ", true, "tNfpNew", nullptr, "FUNCP", "NAME", "NAME", true},
    {20, "Избор на държавно лесничейство", false, "tNGS", nullptr, "GS", "", "NAME", true},
    {21, "Избор на вид подотдел", false, "tNVP", nullptr, "VP", "", "NAME", true},
    {22, "Избор на вид гори", false, "tNVG", nullptr, "VG", "", "NAME", true},
    {23, "Избор на предназначение", false, "tNPRED", nullptr, "PRED", "", "NAME", true},
    {24, "Избор на дървесен вид", false, "tNDV", nullptr, "DV", "", "NAME", true},
    {25, "Избор на начин на трайно ползване за - ", true, "tNntp", nullptr, "NTP", "NAME", "NAME", true},
    {26, "Избор на функционално предназначение за сграда в ", true, "tNfunc", nullptr, "FUNCP", "NAME", "NAME", true},
    {27, "Избор на упълномощена фирма и лице ", true, nullptr, nullptr, "", "", "", false},
    {28, "Номенклатура планове и заповеди за - ", true, nullptr, nullptr, "PLAN", "", "ZAPD", true},
    {29, "Избор на употреба на документ", false, "tNza", nullptr, "N1", "", "NAME", true},
};

// Null for an unknown mode; the constructor then leaves the title empty and the dialog without a
// list, and Choose returns empty strings.
const tlistdef* ListOf(int mode) {
    for (const tlistdef& d : kLists)
        if (d.mode == mode) return &d;
    return nullptr;
}

// Goes through QString so that Cyrillic letters are raised too, which a bytewise toupper would not
// do reliably.
std::string Upper(std::string_view text) {
    return ToAnsi(FromAnsi(text).toUpper());
}

// The result ends in a slash: "maps/a.cad" gives "maps/", and a bare "a.cad" gives "./", so it can
// serve as a database folder as it is.
std::string FolderOf(const tafilec& doc) {
    const std::filesystem::path folder = std::filesystem::path(doc.FileName).parent_path();
    return folder.empty() ? std::string("./") : folder.string() + "/";
}

// A column name as it may stand in a statement.
bool IsFieldName(std::string_view name) {
    // SortBy puts some column names into "order by" without quotes, so anything but letters,
    // digits and underscores is refused first. An empty name is refused as well, since it would
    // leave the clause unfinished.
    if (name.empty()) return false;
    // The cast matters for bytes above 127, such as Cyrillic in the ANSI code page: a negative
    // char passed to isalnum is undefined behaviour.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The plans table is named after the territory code: code 12345 reads "12345np.dbf".
std::string PlansSql(const std::string& ekatte) {
    return "Select * from " + SqlQuoteName(ekatte + "np.dbf") + " order by zapd desc";
}

} // namespace

// Created on the first call and shared by every dialog until the program ends, which is how the
// texts outlive one opening. NameHistory works the same way.
thistorylist& CodeHistory() {
    static thistorylist list;
    return list;
}

thistorylist& NameHistory() {
    static thistorylist list;
    return list;
}

// The order of the steps matters: the list is chosen and opened first, its index and row are
// remembered next, and the widgets are built last because the grid and the record count read the
// list.
TfSearchCad::TfSearchCad(QWidget* owner, int mode, tafilec* document, T_dmCadData& aData, const std::string& keyText)
    : QDialog(owner), data_(aData), doc_(document), mode_(mode) {
    setObjectName(QStringLiteral("fSearchCad"));
    const tlistdef* def = ListOf(mode);
    QString caption;
    if (def) {
        caption = QString::fromUtf8(def->caption);
        if (def->withT)
            caption +=
                document && document->CurZeml ? FromAnsi(document->CurZeml->Caption()) : QStringLiteral("Няма землище");
        codeField_ = def->codeField;
        // Holds the search field, not the returned one. Choose therefore goes back to the list
        // definition for the name it returns.
        nameField_ = def->searchName;
        // Without the nomenclature module list_ stays null; the code below and the search methods
        // accept that and show an empty grid.
        if (def->nomComponent && _dmNom) list_ = _dmNom->Component(def->nomComponent);
        if (def->cadTable) list_ = &(aData.*(def->cadTable));
    }
    setWindowTitle(caption);
    if (mode == 28) {
        // The territory's plans, newest order first, on the plan asked for.
        list_ = &aData.qPlanove;
        // The query is opened even when no key is given, because that test comes last in the
        // condition. A code that fails IsEkatteCode leaves the query as it was.
        if (IsEkatteCode(Ekatte()) && ReopenQuery(PlansSql(Ekatte())) && !TrimSpaces(keyText).empty()) {
            const std::string key = TrimSpaces(keyText);
            char* end = nullptr;
            // The key is located as a number only if strtod consumes all of it: "12" is looked up
            // as 12, while "12a" stops at the "a" and is looked up as text.
            const double number = std::strtod(key.c_str(), &end);
            (void)list_->Locate("PLAN", {end == key.c_str() + key.size() ? DbfValue(number) : DbfValue(key)});
        }
    }
    // Which of the two pointers is set decides how the list is sorted, searched and restored: a
    // table by index, a query by new SQL.
    table_ = dynamic_cast<ttable*>(list_);
    query_ = dynamic_cast<tquery*>(list_);
    // Taken before anything in the dialog can move the shared table; done brings back both values.
    if (table_ && table_->Active()) {
        openIndex_ = table_->IndexName();
        openAt_ = table_->GetBookmark();
    }

    CodeEdit = new QLineEdit(this);
    NameEdit = new QLineEdit(this);
    if (mode == 1) NameEdit->clear();
    SearchButton = new QPushButton(QStringLiteral("Търсене"), this);
    auto* searchRow = new QWidget(this);
    auto* searchBox = new QHBoxLayout(searchRow);
    CodeHistoryButton = new QToolButton(searchRow);
    NameHistoryButton = new QToolButton(searchRow);
    for (QToolButton* b : {CodeHistoryButton, NameHistoryButton})
        b->setArrowType(Qt::DownArrow);
    searchBox->addWidget(new QLabel(QStringLiteral("Код"), searchRow));
    searchBox->addWidget(CodeEdit);
    searchBox->addWidget(CodeHistoryButton);
    searchBox->addWidget(new QLabel(QStringLiteral("Име"), searchRow));
    searchBox->addWidget(NameEdit, 1);
    searchBox->addWidget(NameHistoryButton);
    searchBox->addWidget(SearchButton);
    HistoryList = new QListWidget(this);
    // A popup is a window of its own and closes on a click outside it, so ShowHistory has to place
    // it in screen coordinates.
    HistoryList->setWindowFlags(Qt::Popup);
    HistoryList->hide();
    // historyFor_ names the field that opened the list last, so one popup serves both fields. The
    // text is filled in without starting a search.
    connect(HistoryList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (historyFor_) historyFor_->setText(item->text());
        HistoryList->hide();
    });
    connect(CodeHistoryButton, &QToolButton::clicked, this, [this] { ShowHistory(true); });
    connect(NameHistoryButton, &QToolButton::clicked, this, [this] { ShowHistory(false); });
    if (mode == 28) {
        CodeEdit->setToolTip(QStringLiteral("Номер на заповед"));
        NameEdit->setToolTip(QStringLiteral("Дата на заповед"));
        InstallKeyFilter(NameEdit, KeyFilterKind::Date);
        // The result is dropped here because CheckDateField itself shows the message and returns
        // the focus.
        connect(NameEdit, &QLineEdit::editingFinished, this, [this] { (void)CheckDateField(); });
    }
    // An unknown mode keeps the panel visible; the definition alone can hide it.
    searchRow->setVisible(!def || def->searchPanel);

    Grid = new QTableView(this);
    model_ = new DataSetModel(Grid);
    // An inactive list is not handed to the model, so the grid stays empty instead of reading a
    // closed dataset.
    model_->SetDataSet(list_ && list_->Active() ? list_ : nullptr);
    Grid->setModel(model_);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new DataGridLink(Grid, model_);
    InstallWheelToArrowKeys(Grid);
    // Lets eventFilter see the grid's key presses before the grid handles them.
    Grid->installEventFilter(this);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfSearchCad::SortBy);
    connect(Grid, &QTableView::doubleClicked, this, &TfSearchCad::Choose);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
    Status = new QStatusBar(this);
    Status->setSizeGripEnabled(false);
    // Counted once at opening; later searches and sorts do not refresh the text.
    int count = 0;
    if (list_ && list_->Active()) count = list_->RecordCount();
    Status->showMessage(QStringLiteral("Брой записи : ") + QString::number(count));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchRow);
    layout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    layout->addWidget(Status);
    // Search and Enter in the code field share one path, so both record the history and dispatch
    // on the mode.
    connect(SearchButton, &QPushButton::clicked, this, &TfSearchCad::Search);
    connect(CodeEdit, &QLineEdit::returnPressed, this, &TfSearchCad::Search);
    // In the plans list the name field takes dates; Enter there moves on.
    if (mode != 28) connect(NameEdit, &QLineEdit::returnPressed, this, &TfSearchCad::Search);
    connect(OkButton, &QPushButton::clicked, this, &TfSearchCad::Choose);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 480);
    // Applied after resize, so a stored placement overrides the default size. The key differs from
    // the object name and must stay the same as the one used in done.
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fSearchEditCad")) {
        QtPlacementForm placement(this);
        p->ApplyToForm(placement);
    }
}

// done has reopened the plans query by now, so it is closed here. The model is detached first,
// while it still exists: it is a child of the grid, which goes in the base destructor. Other lists
// stay open for their other users.
TfSearchCad::~TfSearchCad() {
    if (list_ == &data_.qPlanove) {
        model_->SetDataSet(nullptr);
        data_.qPlanove.Close();
    }
}

// Gives an empty string for a missing list, an empty list or an unknown field, so Choose needs no
// checks of its own.
std::string TfSearchCad::Cell(const char* field) const {
    if (!list_ || !list_->Active() || !list_->HasRecord()) return {};
    const tfield* f = list_->FindField(field);
    return f ? TrimSpaces(f->AsString()) : std::string();
}

// Persons and plans are found by a statement first and then located in the visible list; the
// remaining modes scan the table directly. Both texts go to the histories before the outcome is
// known.
void TfSearchCad::Search() {
    const std::string code = TrimSpaces(ToAnsi(CodeEdit->text()));
    const std::string name = TrimSpaces(ToAnsi(NameEdit->text()));
    CodeHistory().addelement(code);
    NameHistory().addelement(name);
    if (mode_ == 10 || mode_ == 13) {
        // searchsql yields the person's number, not a row. The table is put on its number index
        // before that number is located.
        const std::string egn = searchsql(name, code);
        if (table_) (void)table_->SetIndexName(codeField_);
        // After a hit the order follows what was typed: a name alone switches to the name index,
        // name and code together return to the opening index, and a code alone stays on the code
        // index. A miss returns to the opening index and reports it.
        if (egn.empty() || !list_ || !list_->Locate("EGN", {egn})) {
            if (table_) (void)table_->SetIndexName(openIndex_);
            ShowMessageBg(W1251("Няма намерени записи"));
        } else if (!name.empty() && code.empty() && table_) {
            (void)table_->SetIndexName(nameField_);
        } else if (!name.empty() && !code.empty() && table_) {
            (void)table_->SetIndexName(openIndex_);
        }
    } else if (mode_ == 28) {
        // With both fields empty the plans list keeps its present order and row.
        if (!code.empty() || !name.empty()) {
            // The plan is looked up before the list is reopened. Reopening drops a column sort and
            // brings back the default order, in which the plan is then located.
            const std::string plan = searchplan(code, name);
            if (query_) query_->Close();
            (void)ReopenQuery(PlansSql(Ekatte()));
            if (plan.empty() || !list_->Active() || !list_->Locate("PLAN", {plan}))
                ShowMessageBg(W1251("Няма намерени записи"));
        }
    } else {
        search(code, name);
    }
    Grid->setFocus();
}

// The document's current territory comes before the data module's own code, so the statements
// follow the document at hand.
std::string TfSearchCad::Ekatte() const {
    return doc_ && doc_->CurZeml ? doc_->CurZeml->Code : data_.Ekatte();
}

// Without a document the folder of the persons table stands in for the document's folder.
std::string TfSearchCad::Folder() const {
    return doc_ ? FolderOf(*doc_) : data_.tFizIUridLica.DatabaseName();
}

// Empty means either not found or failed. After a failure the error is shown here, and Search then
// adds its not-found message.
std::string TfSearchCad::searchplan(const std::string& number, const std::string& date) {
    Result<std::string> plan = FindPlanByOrder(Folder(), Ekatte(), number, date);
    if (!plan.ok()) {
        ShowMessageBg(W1251("Грешка при търсене на планове/заповеди.\n") + plan.status().message());
        return {};
    }
    return plan.value();
}

// Casts list_ instead of using query_, because the constructor calls this before query_ is set.
// False also comes back, without a message, when the list is no query.
bool TfSearchCad::ReopenQuery(const std::string& sql) {
    auto* q = dynamic_cast<tquery*>(list_);
    if (!q) return false;
    q->Close();
    // The plans lie in the document's folder, so the database is set anew at each opening; other
    // queries keep the one they have. This is done while the query is closed.
    if (q == &data_.qPlanove) q->SetDatabaseName(Folder());
    q->SetSQL(sql);
    const qm::Status opened = q->Open();
    if (!opened.ok()) {
        ShowMessageBg(W1251("Грешка ") + opened.message());
        return false;
    }
    return true;
}

// An empty field counts as valid, since the date is optional in the search. A readable date is
// replaced in the field by the form ReadPlanDate returns, and that form is what Search passes on.
bool TfSearchCad::CheckDateField() {
    const std::string text = TrimSpaces(ToAnsi(NameEdit->text()));
    if (text.empty()) return true;
    Result<std::string> date = ReadPlanDate(text);
    if (!date.ok()) {
        ShowMessageBg(date.status().message());
        NameEdit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    NameEdit->setText(FromAnsi(date.value()));
    return true;
}

void TfSearchCad::ShowHistory(bool code) {
    // Must be set before the list is shown: the click handler writes into this field, and the
    // popup takes its width and position from it.
    historyFor_ = code ? CodeEdit : NameEdit;
    HistoryList->clear();
    for (const std::string& entry : (code ? CodeHistory() : NameHistory()).Entries())
        HistoryList->addItem(FromAnsi(entry));
    // sizeHintForRow gives -1 when there is no row, hence the test. Three entries of 20 pixels
    // make a popup 64 high, with 4 added for the frame.
    const int rowHeight = HistoryList->count() > 0 ? HistoryList->sizeHintForRow(0) : 0;
    HistoryList->setFixedSize(historyFor_->width(), HistoryList->count() * rowHeight + 4);
    HistoryList->move(historyFor_->mapToGlobal(QPoint(0, historyFor_->height())));
    HistoryList->show();
    HistoryList->setFocus();
}

// A check that fails answers the same as a used code, so a caller that obeys the answer does not
// delete on an error.
bool TfSearchCad::CanDELETE1(int kind, const std::string& code) {
    Result<bool> unused = CodeUnused(Folder(), Ekatte(), kind, code);
    if (!unused.ok()) ShowMessageBg(W1251("Грешка ") + unused.status().message());
    return unused.ok() && unused.value();
}

// Same rule on failure as CanDELETE1, with the list given by name.
bool TfSearchCad::CanDELETE(const std::string& list, const std::string& code) {
    Result<bool> unused = ListCodeUnused(Folder(), Ekatte(), list, code);
    if (!unused.ok()) ShowMessageBg(W1251("Грешка ") + unused.status().message());
    return unused.ok() && unused.value();
}

// Compares whole names, trimmed and in upper case, row by row. A null ekatte searches the whole
// table; otherwise the row's EKNM must match too. A closed table or one without IME answers true,
// as nothing can be compared, and a table without EKNM yields no duplicate when ekatte is given.
bool TfSearchCad::TestName(ttable& table, const std::string& name, const char* ekatte, const char* message) {
    if (!table.Active()) return true;
    const std::string wanted = Upper(TrimSpaces(name));
    const tfield* ime = table.FindField("IME");
    const tfield* eknm = ekatte ? table.FindField("EKNM") : nullptr;
    if (!ime) return true;
    // The shared list keeps its row.
    const tbookmark at = table.GetBookmark();
    table.DisableControls();
    bool duplicate = false;
    for (table.First(); !table.Eof() && !duplicate; table.Next())
        duplicate = Upper(TrimSpaces(ime->AsString())) == wanted &&
                    (!ekatte || (eknm && TrimSpaces(eknm->AsString()) == TrimSpaces(ekatte)));
    // The row is restored before the controls are enabled again, so the scan does not show in the
    // grid.
    if (at) (void)table.GotoBookmark(at);
    table.EnableControls();
    if (duplicate) ShowMessageBg(W1251(message) + wanted);
    return !duplicate;
}

// Streets are compared within one territory, so two territories may have streets of the same name.
bool TfSearchCad::TestUlName(const std::string& name, const std::string& ekatte) {
    return TestName(data_.tNomUl, name, ekatte.c_str(), "Съществува улица със същото име ");
}

bool TfSearchCad::TestIzName(const std::string& name) {
    return TestName(data_.tNomIz, name, nullptr, "Съществува такъв издател ");
}

bool TfSearchCad::TestMesName(const std::string& name) {
    return TestName(data_.tNomME, name, nullptr, "Съществува местност със същото име ");
}

bool TfSearchCad::getcaption(const std::string& list, std::string& title) {
    return CodeListTitle(list, title);
}

// Prefix search that ignores case, read row by row from the top. A search by one field switches
// the table to that field's index, which stays in use afterwards; with both fields the current
// order is kept.
void TfSearchCad::search(const std::string& code, const std::string& name) {
    // The query lists find nothing here.
    if (!table_ || !table_->Active() || (code.empty() && name.empty())) return;
    const std::string c = Upper(code);
    const std::string n = Upper(name);
    if (!c.empty() && n.empty()) (void)table_->SetIndexName(codeField_);
    if (c.empty() && !n.empty()) (void)table_->SetIndexName(nameField_);
    const tfield* codeField = table_->FindField(codeField_);
    const tfield* nameField = table_->FindField(nameField_);
    table_->DisableControls();
    bool found = false;
    for (table_->First(); !table_->Eof(); table_->Next()) {
        const std::string cv = codeField ? Upper(TrimSpaces(codeField->AsString())) : std::string();
        const std::string nv = nameField ? Upper(TrimSpaces(nameField->AsString())) : std::string();
        // An empty part matches every row. Code "12" accepts "1203" but not "0123", and a value
        // shorter than the typed text cannot match.
        if ((c.empty() || cv.compare(0, c.size(), c) == 0) && (n.empty() || nv.compare(0, n.size(), n) == 0)) {
            found = true;
            break;
        }
    }
    // The match is remembered while the controls are off and visited again once they are on, so
    // the final move is made with them enabled.
    const tbookmark at = found ? table_->GetBookmark() : tbookmark{};
    table_->EnableControls();
    if (found)
        (void)table_->GotoBookmark(at);
    else
        ShowMessageBg(W1251("Не е намерен такъв запис"));
}

// Uses a query of its own, so the visible list does not move. It returns the first column of the
// first row, which must therefore be the number that Search looks for in EGN.
std::string TfSearchCad::searchsql(const std::string& name, const std::string& code) {
    const std::string ekatte = doc_ && doc_->CurZeml ? doc_->CurZeml->Code : data_.Ekatte();
    if (!IsEkatteCode(ekatte) || (name.empty() && code.empty())) return {};
    tquery q("qsearchsql");
    q.SetDatabaseName(doc_ ? FolderOf(*doc_) : data_.tFizIUridLica.DatabaseName());
    const std::string table = "'" + ekatte + "so.dbf'";
    // Closes before opening, so the same statement can run again with a new parameter.
    auto first = [&q]() -> std::string {
        q.Close();
        if (!q.Open().ok() || q.IsEmpty()) return {};
        q.First();
        return q.Field(0).AsString();
    };
    if (!name.empty() && code.empty()) {
        // The typed text is bound as a parameter, so a quote in a name cannot break the statement;
        // only the checked territory code is joined into it.
        q.SetSQL("select * from " + table + " WHERE UPPER(IME) LIKE UPPER(?) order by IME");
        q.SetParam(1, DbfValue(name + "%"));
        return first();
    }
    if (name.empty()) {
        q.SetSQL("select * from " + table + " where UPPER(EGN) like  UPPER(?) order by EGN");
        // Numbers are stored right-aligned: retry with more leading blanks.
        for (std::string c = code;; c = " " + c) {
            q.SetParam(1, DbfValue(c + "%"));
            std::string egn = first();
            // For "123" the patterns are "123%", " 123%" and so on up to eight blanks, 11
            // characters in all, and then empty is returned. A code already longer than 10
            // characters is tried once.
            if (!egn.empty() || c.size() > 10) return egn;
        }
    }
    q.SetSQL("select * from " + table + " where UPPER(IME) LIKE UPPER(?) and UPPER(EGN) like   UPPER(?)");
    q.SetParam(1, DbfValue(name + "%"));
    q.SetParam(2, DbfValue(code + "%"));
    return first();
}

// Starts after the current row, so typing the same character again steps to the next match. It
// does not wrap round to the top; a miss goes back to the starting row.
bool TfSearchCad::searchchar(QChar ch) {
    if (!table_ || !table_->Active() || !table_->HasRecord()) return false;
    const bool digit = ch.isDigit();
    // The kind of character picks the column, so typing needs no choice of field by the user.
    const tfield* f = table_->FindField(digit ? codeField_ : nameField_);
    if (!f) return false;
    const QString wanted = QString(ch).toUpper();
    const tbookmark start = table_->GetBookmark();
    table_->DisableControls();
    bool found = false;
    for (table_->Next(); !table_->Eof(); table_->Next())
        if (FromAnsi(TrimSpaces(f->AsString())).toUpper().startsWith(wanted)) {
            found = true;
            break;
        }
    const tbookmark at = found ? table_->GetBookmark() : start;
    table_->EnableControls();
    (void)table_->GotoBookmark(at);
    if (!found) ShowMessageBg(W1251("Не е намерен такъв запис"));
    return found;
}

void TfSearchCad::SortBy(int column) {
    const tfield* f = model_->ColumnField(column);
    if (!f) return;
    // A copy, because the field belongs to the dataset that may be reopened below and because the
    // name may be replaced for the index lookup.
    std::string name = f->FieldName();
    if (query_) {
        // The query lists are opened again in the order of the column.
        const std::string& list = query_->Name();
        std::string sql;
        if (mode_ == 28) {
            // These columns leave the list as it is. The check for a valid territory code comes
            // before the code is built into a table name.
            if (QString::fromStdString(name).compare(QStringLiteral("IZDNAME"), Qt::CaseInsensitive) == 0 ||
                !IsFieldName(name) || !IsEkatteCode(Ekatte()))
                return;
            // The first click sorts ascending, the next descending.
            bool& descending = descending_.try_emplace(name, true).first->second;
            // A new column starts as true and is flipped at once: the first click gives false,
            // ascending, and the second gives true, descending. Each column keeps its own
            // direction.
            descending = !descending;
            sql = "Select tnp.* from " + SqlQuoteName(Ekatte() + "np.dbf") + " tnp order by tnp." + SqlQuoteName(name) +
                  (descending ? " desc" : "");
        } else if (list == "qNNtp" && IsFieldName(name)) {
            sql = "select * from nntp order by " + name;
        } else if (list == "qNFUNC" && IsFieldName(name)) {
            sql = "select * from nfunc order by " + name;
        } else if (list == "qNVT") {
            // Whichever column is clicked, this list is reopened without an order clause.
            sql = "select * from \"NVT.dbf\"";
        } else {
            return;
        }
        (void)ReopenQuery(sql);
        return;
    }
    if (!table_) return;
    // This column has no index name of its own here; it is sorted by the index of the name field.
    if (name == "persname1") name = "IME";
    // Index names are matched to the column name regardless of case. Without a matching index the
    // click does nothing.
    for (const std::string& index : table_->IndexNames())
        if (QString::fromStdString(index).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            const qm::Status s = table_->SetIndexName(index);
            if (!s.ok()) ShowMessageBg(W1251("Грешка ") + s.message());
            return;
        }
}

// The cells are read before accept, because accept runs done, which moves the table back to its
// opening row.
void TfSearchCad::Choose() {
    const tlistdef* def = ListOf(mode_);
    code_ = def && *def->codeField ? Cell(def->codeField) : std::string();
    name_ = def && *def->nameField ? Cell(def->nameField) : std::string();
    accept();
}

// Enter moves to the OK button rather than choosing at once, so a second key press confirms the
// row.
bool TfSearchCad::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OkButton->setFocus();
            return true;
        }
        const QString text = key->text();
        // Digits and characters from U+0400 on, where the Cyrillic block starts, go to searchchar
        // and are consumed even on a miss. Latin letters pass on to the grid's own handling.
        if (text.size() == 1 && (text[0].isDigit() || text[0].unicode() >= 0x0400)) {
            (void)searchchar(text[0]);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both OK and Cancel come through here, so the list is restored either way. The index is set
// before the bookmark, so the row is restored in its original order.
void TfSearchCad::done(int result) {
    // The shared list goes back to its order and row of opening; errors change nothing.
    if (table_ && table_->Active()) {
        (void)table_->SetIndexName(openIndex_);
        if (openAt_) (void)table_->GotoBookmark(openAt_);
    } else if (query_) {
        const std::string& list = query_->Name();
        // These lists get their default statement back. Any other query, the plans included, has
        // no entry here and is reopened with its last SQL.
        const char* sql = list == "qNNtp"    ? "select * from nntp order by NTP"
                          : list == "qNFUNC" ? "select * from nfunc order by funcp"
                          : list == "qNVT"   ? "select * from NVT order by VT"
                                             : nullptr;
        query_->Close();
        if (sql) query_->SetSQL(sql);
        (void)query_->Open();
    }
    // Read before QDialog::done hides the window, under the same key the constructor uses.
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fSearchEditCad")) {
        QtPlacementForm placement(this);
        p->ReadFromForm(placement);
    }
    QDialog::done(result);
}

// In mode 28 code is also an input, the plan to open on; in other modes its old value is not used.
// On Cancel both strings keep what the caller passed.
bool PickCadCode(QWidget* owner, int mode, tafilec* document, T_dmCadData& data, std::string& code, std::string& name) {
    TfSearchCad dialog(owner, mode, document, data, mode == 28 ? code : std::string());
    if (dialog.exec() != QDialog::Accepted) return false;
    code = dialog.ChosenCode();
    name = dialog.ChosenName();
    return true;
}

} // namespace qm
