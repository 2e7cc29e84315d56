/*
 * Runs the search dialog over a forest inventory, with one page for sub-compartments and one for
 * compartments. Each page turns its criteria into SQL text, opens it in its own query (qAllSearch
 * for page 0, qAllSearch1 for page 1) and shows the rows through a DataSetModel. The actions on
 * the results take the page number, pick the query by it and work from the OTDEL and POD keys of
 * its rows, on the tables, on the map document or on both. Typed text sits in a cell editor until
 * CommitEdit stores it, so code that reads the condition grid commits first. The condition lines
 * outlive the dialog in RememberedQuery: Finish stores them and the next constructor reads them
 * back and searches at once.
 */
#include "forest/forms/allsearch.h"

#include "forest/forms/forestforms.h"
#include "forest/forms/formhooks.h"
#include "forest/forms/searchresults.h"
#include "forest/numbering.h"
#include "forest/querycatalogue.h"
#include "forest/resultworkbook.h"
#include "forest/searchstatements.h"
#include "reports/forms/gridexportdialogs.h"
#include "reports/wordexport.h"

#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/projects/tablesbefore.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/cadselect.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dbase/dbfgeneration.h"
#include "platform/shell/launcher.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <map>

namespace qm {

namespace {

// The numbers are the grid's real column positions: the header labels, the six-step loop of
// PrepareRow and the delegate rely on this order. A picking column stands directly to the right of
// the bound it fills.
enum tgridcolumn { colConnector = 0, colField = 1, colLower = 2, colPickLower = 3, colUpper = 4, colPickUpper = 5 };

// Literals here are UTF-8, while the texts joined to them (names, codes, messages) are
// Windows-1251 byte strings. A literal has to pass through here before it is joined to one, and
// FromAnsi turns the result into a QString.
std::string W(const char* utf8) {
    return W1251(utf8);
}

// The code -> name lists the hints read, by table file, kept for the run while the file's
// write generation stays: the nomenclature browser (the "Ном." cells open it) renames and
// adds forest units and land territories, and another program may write a code list.
class thintnames {
public:
    // Answers from the kept list and rereads the table when the list was not read yet or the
    // file's generation has moved on. If 5 was noted at the reading and the file now gives 6, the
    // names are dropped and loaded again. A code that is not in the list gives an empty string,
    // which the grid shows as no hint.
    std::string Name(const std::string& folder, const std::string& table, std::string_view code) {
        const std::string path = folder + table;
        DbfLookAtDisk(path);
        // A path asked for the first time gets a new entry here with generation 0, which the next
        // test takes as "not read".
        tlist& list = tables_[path];
        if (list.generation == 0 || list.generation != DbfGeneration(path)) {
            // Emptied before loading, because Load uses emplace, which would keep an old name
            // where the code already exists.
            list.names.clear();
            Load(folder, table, list.names);
            // Taken after the reading: an open on the way may have found the file changed.
            list.generation = DbfGeneration(path);
        }
        // The code is trimmed just as Load trims its keys, so a bound typed as " 12 " finds the
        // entry "12".
        const auto found = list.names.find(std::string(Trim(code)));
        return found == list.names.end() ? std::string() : found->second;
    }

private:
    // Fills the map from the whole table: the key is the first column, whatever it is called, and
    // the text is the column called NAME. Failures are not reported, since a hint is an extra; the
    // map then holds what was read up to that point, possibly nothing.
    static void Load(const std::string& folder, const std::string& table, std::map<std::string, std::string>& out) {
        Result<SqlQuery> q = SqlQuery::Prepare(folder, "select * from " + SqlQuoteName(table));
        if (!q.ok()) return;
        const int name = q.value().ColumnIndex("NAME");
        if (name < 0) return;
        while (true) {
            Result<bool> row = q.value().Next();
            // A read error and the end of the rows both stop the loop, and the names gathered so
            // far stay in use.
            if (!row.ok() || !row.value()) break;
            // With a code that occurs twice, emplace keeps the name of the first row.
            out.emplace(std::string(Trim(q.value().Text(0))), TrimSpaces(q.value().Text(name)));
        }
    }
    struct tlist {
        uint64_t generation = 0; // of the file when read; 0: not read
        std::map<std::string, std::string> names;
    };
    // The key is the folder joined with the table name, so tables of the same name in two project
    // folders keep separate lists.
    std::map<std::string, tlist> tables_;
};

// One store serves every dialog opened during the run, so a second search dialog finds the lists
// already read.
thintnames& HintNames() {
    static thintnames names;
    return names;
}

// The editors floating over the condition grid: the connector list, the field list and a
// text box for the bounds.
class tconditiondelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The two picking columns get no editor: a click on them is handled by the grid's cellClicked
    // connection, which calls PickBound.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        switch (index.column()) {
        case colConnector: {
            auto* box = new QComboBox(parent);
            for (const std::string& text : ConnectorTexts())
                box->addItem(FromAnsi(text));
            return box;
        }
        case colField: {
            auto* box = new QComboBox(parent);
            box->setMaxVisibleItems(20);
            for (const tdefssql& field : PodFields())
                box->addItem(FromAnsi(field.Caption), field.Number);
            return box;
        }
        case colLower:
        case colUpper:
            return new QLineEdit(parent);
        default:
            return nullptr;
        }
    }
    // A field is found by the number kept under Qt::UserRole, a connector by its trimmed text.
    // Where nothing matches, the index is -1 and the box stands without a choice, which
    // setModelData then leaves unwritten.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = index.column() == colField ? box->findData(index.data(Qt::UserRole))
                                                      : box->findText(index.data().toString().trimmed());
            box->setCurrentIndex(at);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(index.data().toString());
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A list without a choice must not overwrite the cell: leaving the editor untouched
            // keeps what the cell held.
            if (box->currentIndex() < 0) return;
            // Both values are taken first: every change of the cell puts the cell back into
            // the open editor (setEditorData), and the field's number goes in before its
            // caption, so that the editor finds the item it shows.
            const QString text = box->currentText();
            const QVariant number = box->currentData();
            if (index.column() == colField) model->setData(index, number, Qt::UserRole);
            model->setData(index, text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, edit->text());
        }
    }
};

// A table widget has no item in a cell until one is set, as after insertRow, so the missing item
// is made here. The grid takes ownership of it.
QTableWidgetItem* Cell(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

// Sets what may be edited in a row and draws its two picking cells, leaving the texts of the other
// cells alone. It can therefore be run again on a filled row, which DeleteCondition needs when
// another row moves to the top.
void PrepareRow(QTableWidget* grid, int row) {
    for (int c = 0; c < 6; ++c) {
        QTableWidgetItem* item = Cell(grid, row, c);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The connector joins a condition to the one above it, so row 0 has none to edit: column 0
        // gives false in row 0 and true in row 1.
        const bool editable = c == colField || c == colLower || c == colUpper || (c == colConnector && row > 0);
        if (editable) flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (c == colPickLower || c == colPickUpper) {
            item->setText(QStringLiteral("…"));
            item->setTextAlignment(Qt::AlignCenter);
        }
    }
}

} // namespace

// Holds the last remembered conditions until the program ends, shared by all search dialogs.
// savezaqvka replaces the lines and loadzaqvka puts them into a new grid.
std::vector<std::string>& RememberedQuery() {
    static std::vector<std::string> lines;
    return lines;
}

// The order of the steps matters. units_ is set up before the pages, whose lookup fields and code
// lists point at it; the pages create the delete buttons that are then enabled or disabled; and
// the remembered conditions are in the grid before Search reads it.
TfAllSearch::TfAllSearch(QWidget* owner, tafile& document)
    : QDialog(owner), document_(document), folder_(ProjectFolderOf(document)), code_(OrganisationCodeOf(document)) {
    // Done before the name and the kind are read, so that the title is made from the identity as
    // it stands after this call. A document without Gs gets the forestry wording and empty names.
    if (document.Gs) document.Gs->FollowIdentity();
    const tgs* gs = document.Gs.get();
    const std::string kind = gs && gs->vid == 1 ? W("държавна дивечовъдна станция") : W("държавно горско стопанство");
    setWindowTitle(FromAnsi(W("Търсене по произволни параметри в ") + kind + ": " + code_ + "  " +
                            (gs ? gs->name : std::string()) + W(" РУГ: ") + (gs ? gs->rdgname : std::string())));
    units_.SetDatabaseName(folder_);
    units_.SetTableName(code_ + "TU.DBF");
    units_.SetReadOnly(true);
    // Without an organisation code the name would be a bare "TU.DBF", so the table stays closed. A
    // failed open does not stop the dialog either.
    if (!code_.empty()) (void)units_.Open();
    territories_.SetDatabaseName(folder_);
    territories_.SetTableName(code_ + "ZE.DBF");
    // Enter takes a typed bound or moves on; only a button that has the focus answers it, so
    // a value's Enter starts no search.
    KeepEnterFromButtons(this);

    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    auto* podPage = new QWidget;
    auto* otdelPage = new QWidget;
    pages_->addTab(podPage, QStringLiteral("Подотдели"));
    pages_->addTab(otdelPage, QStringLiteral("Отдели"));
    layout->addWidget(pages_);
    BuildPodPage(podPage);
    BuildOtdelPage(otdelPage);
    auto* exit = new QPushButton(QStringLiteral("Изход"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    // Finish runs while the grid is still complete. The destructor calls it again, which then does
    // nothing.
    connect(exit, &QPushButton::clicked, this, [this] {
        Finish();
        accept();
    });

    // ProjectFlag is read after FollowProject has brought it up to date. Zero disables all four
    // delete buttons; DeleteCurrent and DeleteAll ask again for themselves, because the flag can
    // change while the dialog is open.
    document_.FollowProject();
    const bool working = document_.ProjectFlag != 0;
    for (auto& page : deleteButtons_)
        for (QPushButton* button : page)
            button->setEnabled(working);

    // On a grid with no remembered conditions Search is expected to get empty SQL and return, so
    // the first opening shows no results.
    loadzaqvka();
    Search();
    resize(900, 600);
}

// The members, the two queries among them, are destroyed before the base class deletes the child
// views and models. The views are therefore parted from their models before the queries close, so
// that they do not ask for rows that are gone.
TfAllSearch::~TfAllSearch() {
    Finish();
    podView_->setModel(nullptr);
    otdelView_->setModel(nullptr);
    qAllSearch.Close();
    qAllSearch1.Close();
}

// The exit button, closeEvent and the destructor all lead here, and the flag lets the first one do
// the work. It reads the condition grid, so it has to run while the child widgets exist.
void TfAllSearch::Finish() {
    if (finished_) return;
    finished_ = true;
    savezaqvka();
    StorePlacement("fallsearch", this);
}

// Applied at showing, after the constructor's resize to 900 by 600, so a stored placement has the
// last word over that size.
void TfAllSearch::showEvent(QShowEvent* event) {
    ApplyPlacement("fallsearch", this);
    QDialog::showEvent(event);
}

void TfAllSearch::closeEvent(QCloseEvent* event) {
    Finish();
    QDialog::closeEvent(event);
}

// QDialog would close on a plain Escape. It is swallowed here, so leaving a cell with one Escape
// too many does not end the search; Escape with a modifier still goes to the base class.
void TfAllSearch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Page 0 holds the sub-compartments and page 1 the compartments, in the order the constructor adds
// the tabs. The other methods that take a page use the same numbers.
void TfAllSearch::SelectPage(int index) {
    pages_->setCurrentIndex(index);
}

// The first index is the page, 0 or 1, and is not checked. In the second, 0 is the button for the
// current row and 1 the one for all results.
QPushButton* TfAllSearch::DeleteButton(int page, bool all) const {
    return deleteButtons_[size_t(page)][all ? 1 : 0];
}

// The tables of an organisation share its code as a prefix: code "12" with "po.dbf" gives
// "12po.dbf".
std::string TfAllSearch::TableName(const char* suffix) const {
    return code_ + suffix;
}

tinventory TfAllSearch::Inventory() const {
    return {folder_, code_, TableName("po.dbf")};
}

// Builds the grid, its buttons, the result fields and the result view. The fields are added to
// qAllSearch once, here, and stay through every later search, which changes nothing but the SQL
// text.
void TfAllSearch::BuildPodPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    grid_ = new QTableWidget(1, 6, page);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Условие"), QStringLiteral("Поле"),
                                      QStringLiteral("Долна граница"), QStringLiteral("Ном."),
                                      QStringLiteral("Горна граница"), QStringLiteral("Ном.")});
    grid_->setItemDelegate(new tconditiondelegate(grid_));
    // A cell opens its editor as soon as it becomes current. This is why the methods that add or
    // remove rows first take the current cell away.
    grid_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AllEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(colField, QHeaderView::Stretch);
    grid_->setColumnWidth(colPickLower, 40);
    grid_->setColumnWidth(colPickUpper, 40);
    grid_->setMinimumHeight(140);
    PrepareRow(grid_, 0);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Of the six columns the two picking ones react to a click; the others open an editor instead.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == colPickLower || column == colPickUpper) PickBound(row, column);
    });
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != colLower && item->column() != colUpper) return;
        const QString hint = CellHint(item->row(), item->column());
        // Setting the tooltip changes the item and so fires this signal again. The comparison ends
        // that: on the second pass the hint is equal and nothing more is set.
        if (item->toolTip() != hint) item->setToolTip(hint);
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Ново условие"), this, &TfAllSearch::NewCondition);
        menu.addAction(QStringLiteral("Изтрии условие"), this, &TfAllSearch::DeleteCondition);
        menu.addAction(QStringLiteral("Изчисти заявката"), this, &TfAllSearch::ClearConditions);
        menu.exec(grid_->viewport()->mapToGlobal(at));
    });
    layout->addWidget(grid_);

    auto* buttons = new QHBoxLayout;
    auto* search = new QPushButton(QStringLiteral("Търси"), page);
    auto* save = new QPushButton(QStringLiteral("Запис на заявка"), page);
    auto* load = new QPushButton(QStringLiteral("Четене на заявка"), page);
    podOnly_ = new QCheckBox(QStringLiteral("Само от текущия файл"), page);
    podCount_ = new QLabel(page);
    podCount_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{search, save, load, podOnly_, podCount_})
        buttons->addWidget(w);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(search, &QPushButton::clicked, this, &TfAllSearch::Search);
    connect(save, &QPushButton::clicked, this, [this] {
        CommitEdit();
        const tconditions rows = Conditions();
        // A condition file is written when the first row has a known field and at least one bound
        // that is not blank. Later rows are not looked at here. The typed text was committed just
        // before, so a bound still being edited counts.
        if (rows.empty() || !PodField(rows[0].Field) || (Trim(rows[0].Lower).empty() && Trim(rows[0].Upper).empty())) {
            ShowMessageBg(W("Нямате въведена заявка, която да бъде записана"));
            return;
        }
        QFileDialog dialog(this, QString(), QString::fromStdString(Engine().ProgramFolder),
                           QStringLiteral("lt2 (*.lt2)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("lt2"));
        dialog.selectFile(QStringLiteral("zaqvka.lt2"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        savefile(dialog.selectedFiles().first().toStdString());
    });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(
            this, QString(), QString::fromStdString(Engine().ProgramFolder), QStringLiteral("lt2 (*.lt2)"));
        if (!name.isEmpty()) loadfile(name.toStdString());
    });

    // The results.
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"OTDEL", "Отдел"}, {"POD", "Подотдел"}, {"AREA", "Площ"}, {"XA", "Площ в ха"}}) {
        qAllSearch.AddDataField(name).SetDisplayLabel(W(caption));
    }
    // These lookup columns show the name where the result row carries a code. The lower-case field
    // names given here are the ones SetColumns and ExportExcel refer to.
    AddNomLookup(qAllSearch, "vpname", "Вид подотдел", "VP", "tNVP", "VP");
    AddNomLookup(qAllSearch, "vgname", "Вид гора", "VG", "tNVG", "VG");
    AddNomLookup(qAllSearch, "vtname", "Вид територия", "VT", "tNVT", "VT");
    AddNomLookup(qAllSearch, "vsname", "Вид собственост", "VS", "tNVS", "VS");
    qAllSearch.AddLookupField("tuname", ftString, 30, "TU", &units_, "TU", "NAME")
        .SetDisplayLabel(W("Горско-стропански участък"));
    // Used while the query is filtered: a row stays when the open document has a sub-compartment
    // with the same two keys. The keys are trimmed and turned to the OEM code page, the form in
    // which the document is asked. The contour found is not needed.
    qAllSearch.SetOnFilterRecord([this](tdataset& ds) {
        tcontour* contour = nullptr;
        return document_.FindPod(AnsiToOemStr(TrimSpaces(ds.FieldByName("OTDEL").AsString())),
                                 AnsiToOemStr(TrimSpaces(ds.FieldByName("POD").AsString())), contour);
    });
    podModel_ = new DataSetModel(this);
    podModel_->SetDataSet(&qAllSearch);
    // ExportExcel lists the same columns in the same order and names its sum columns by position,
    // so a change here belongs there too.
    podModel_->SetColumns({"OTDEL", "POD", "AREA", "XA", "vpname", "vgname", "vtname", "vsname", "tuname"});
    podView_ = new QTableView(page);
    podView_->setModel(podModel_);
    podView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    podView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    podView_->setWordWrap(false);
    new DataGridLink(podView_, podModel_);
    InstallWheelToArrowKeys(podView_);
    layout->addWidget(podView_, 1);
    // Ticking the box filters the open results and does not run the SQL again.
    connect(podOnly_, &QCheckBox::toggled, this, [this] { ApplyFilter(0); });
    BuildResultMenu(0, podView_);

    auto* actions = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("Редакция"), page);
    deleteButtons_[0][0] = new QPushButton(QStringLiteral("Изтриване"), page);
    deleteButtons_[0][1] = new QPushButton(QStringLiteral("Изтриване на всички"), page);
    actions->addWidget(edit);
    actions->addWidget(deleteButtons_[0][0]);
    actions->addWidget(deleteButtons_[0][1]);
    actions->addStretch();
    layout->addLayout(actions);
    connect(edit, &QPushButton::clicked, this, [this] { OpenCurrent(0); });
    connect(deleteButtons_[0][0], &QPushButton::clicked, this, [this] { DeleteCurrent(0); });
    connect(deleteButtons_[0][1], &QPushButton::clicked, this, [this] { DeleteAll(0); });
}

// Lays the five criteria out in grid rows, with a tick box, a lower and an upper part in each.
// SearchOtdel later reads the tick boxes and bounds by the same indexes, so the order of the
// captions is also the order in which OtdelSearchSql gets the ranges.
void TfAllSearch::BuildOtdelPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* criteria = new QGridLayout;
    static const std::array<const char*, 5> captions = {"Вид територия", "Пожарна опасност", "ГСУ", "Стопански лист",
                                                        "Площ в ха"};
    // The code lists beside the bounds of the first three criteria: territory kinds,
    // fire-danger classes and the project's forest units (with the browser too).
    T_dmNom* nom = _dmNom.get();
    const std::array<std::pair<tdataset*, const char*>, 3> lists = {
        std::pair<tdataset*, const char*>{nom ? nom->Table("tNVT") : nullptr, "VT"},
        {nom ? nom->Table("tNPOP") : nullptr, "OP"},
        {&units_, "TU"}};
    for (size_t i = 0; i < captions.size(); ++i) {
        const int row = int(i);
        otdelOn_[i] = new QCheckBox(QString::fromUtf8(captions[i]), page);
        criteria->addWidget(otdelOn_[i], row, 0);
        std::vector<QWidget*> parts;
        for (int b = 0; b < 2; ++b) {
            // The lower part starts in column 1 and the upper in column 5, with the word between
            // them in column 4. A list goes one column further and a picking button two: columns 2
            // and 3 for the lower bound, 6 and 7 for the upper.
            const int column = b == 0 ? 1 : 5;
            QLineEdit* edit = new QLineEdit(page);
            // The first three criteria are codes and take digits; the last two also take a decimal
            // part.
            InstallKeyFilter(edit, i >= 3 ? KeyFilterKind::Decimal : KeyFilterKind::Digits);
            otdelBounds_[i][size_t(b)] = edit;
            criteria->addWidget(edit, row, column);
            parts.push_back(edit);
            // The last two criteria have no code list, so their bound is the text box alone.
            if (i >= lists.size()) continue;
            auto* list = new QComboBox(page);
            MirrorCodeList(list, edit, lists[i].first, lists[i].second);
            otdelLists_[i][size_t(b)] = list;
            criteria->addWidget(list, row, column + 1);
            parts.push_back(list);
            // The forest units, at index 2, are the one criterion with a picking button as well as
            // a list.
            if (i != 2) continue;
            auto* pick = new QPushButton(QStringLiteral("…"), page);
            pick->setObjectName(b == 0 ? QStringLiteral("pickTUfrom") : QStringLiteral("pickTUto"));
            connect(pick, &QPushButton::clicked, this, [this, edit] {
                std::string code = TrimSpaces(ToAnsi(edit->text()));
                if (InventoryHooks().PickNomCode && InventoryHooks().PickNomCode(this, 1, code)) {
                    edit->setText(FromAnsi(code));
                    // setText does not emit editingFinished, so it is sent by hand; whatever
                    // listens for a finished entry then hears of a picked code as it would of a
                    // typed one.
                    emit edit->editingFinished();
                }
            });
            criteria->addWidget(pick, row, column + 2);
            parts.push_back(pick);
        }
        criteria->addWidget(new QLabel(QStringLiteral("до"), page), row, 4);
        // The parts start disabled, matching a tick box that starts empty. The connection below
        // keeps the two in step.
        for (QWidget* w : parts)
            w->setEnabled(false);
        // The lambda holds its own copy of the pointers, as the vector ends with this pass of the
        // loop. The widgets belong to the page and live as long as the tick box.
        connect(otdelOn_[i], &QCheckBox::toggled, this, [parts](bool on) {
            for (QWidget* w : parts)
                w->setEnabled(on);
        });
    }
    layout->addLayout(criteria);
    auto* buttons = new QHBoxLayout;
    auto* search = new QPushButton(QStringLiteral("Търси"), page);
    otdelOnly_ = new QCheckBox(QStringLiteral("Само от текущия файл"), page);
    otdelCount_ = new QLabel(page);
    buttons->addWidget(search);
    buttons->addWidget(otdelOnly_);
    buttons->addWidget(otdelCount_, 1);
    layout->addLayout(buttons);
    connect(search, &QPushButton::clicked, this, &TfAllSearch::SearchOtdel);

    qAllSearch1.AddDataField("OTDEL").SetDisplayLabel(W("Отдел"));
    qAllSearch1.AddDataField("XA").SetDisplayLabel(W("Плош в ха."));
    AddNomLookup(qAllSearch1, "vtname", "Вид територия", "VT", "tNVT", "VT");
    // The fire-danger classes are those of "NPOP.dbf", which the criteria offer too.
    AddNomLookup(qAllSearch1, "PONAME", "Пожарна опасност", "PO", "tNPOP", "OP");
    qAllSearch1.AddLookupField("TUNAME", ftString, 30, "TU", &units_, "TU", "NAME").SetDisplayLabel(W("ГСУ"));
    // A compartment stays under the filter when the document has one with that number. One key is
    // enough here, where the sub-compartments need two.
    qAllSearch1.SetOnFilterRecord([this](tdataset& ds) {
        totdel* otdel = nullptr;
        return document_.FindOtdel(AnsiToOemStr(TrimSpaces(ds.FieldByName("OTDEL").AsString())), otdel);
    });
    otdelModel_ = new DataSetModel(this);
    otdelModel_->SetDataSet(&qAllSearch1);
    otdelModel_->SetColumns({"OTDEL", "vtname", "PONAME", "TUNAME", "XA"});
    otdelView_ = new QTableView(page);
    otdelView_->setModel(otdelModel_);
    otdelView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    otdelView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    otdelView_->setWordWrap(false);
    // The link is not kept in a variable; it is created with the view and the model it joins.
    new DataGridLink(otdelView_, otdelModel_);
    InstallWheelToArrowKeys(otdelView_);
    layout->addWidget(otdelView_, 1);
    connect(otdelOnly_, &QCheckBox::toggled, this, [this] { ApplyFilter(1); });
    BuildResultMenu(1, otdelView_);

    auto* actions = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("Редакция"), page);
    deleteButtons_[1][0] = new QPushButton(QStringLiteral("Изтриване"), page);
    deleteButtons_[1][1] = new QPushButton(QStringLiteral("Изтриване на всички"), page);
    actions->addWidget(edit);
    actions->addWidget(deleteButtons_[1][0]);
    actions->addWidget(deleteButtons_[1][1]);
    actions->addStretch();
    layout->addLayout(actions);
    connect(edit, &QPushButton::clicked, this, [this] { OpenCurrent(1); });
    connect(deleteButtons_[1][0], &QPushButton::clicked, this, [this] { DeleteCurrent(1); });
    connect(deleteButtons_[1][1], &QPushButton::clicked, this, [this] { DeleteAll(1); });
}

// Gives both result views the same menu and the same double click, with the page number telling
// the shared actions which query to use.
void TfAllSearch::BuildResultMenu(int page, QTableView* view) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QTableView::doubleClicked, this, [this, page] { OpenCurrent(page); });
    connect(view, &QWidget::customContextMenuRequested, this, [this, page, view](const QPoint& at) {
        tquery& query = ResultQuery(page);
        // Worked out at each opening of the menu, since a search, a filter or a delete may have
        // changed the results since the last one.
        const bool rows = query.Active() && query.RecordCount() > 0;
        // The delete entries need rows and a non-zero ProjectFlag. The project is followed again
        // here because the buttons' state dates from the opening of the dialog.
        document_.FollowProject();
        const bool working = document_.ProjectFlag != 0;
        QMenu menu(this);
        menu.addAction(QStringLiteral("Редакция"), this, [this, page] { OpenCurrent(page); })->setEnabled(rows);
        menu.addAction(QStringLiteral("Добави към маркираните резултатите в графиката"), this,
                       [this, page] { SetSelected(page, true, false); })
            ->setEnabled(rows);
        menu.addAction(QStringLiteral("Маркирай само новите резултати в графиката"), this,
                       [this, page] { SetSelected(page, true, true); })
            ->setEnabled(rows);
        menu.addAction(QStringLiteral("Размаркирай резултатите в графиката"), this,
                       [this, page] { SetSelected(page, false, false); })
            ->setEnabled(rows);
        menu.addAction(QStringLiteral("Изтриване на текущия запис"), this, [this, page] { DeleteCurrent(page); })
            ->setEnabled(rows && working);
        menu.addAction(page == 0 ? QStringLiteral("Изтриване на всички резултати")
                                 : QStringLiteral("Изтриване на всички записи"),
                       this, [this, page] { DeleteAll(page); })
            ->setEnabled(rows && working);
        menu.addAction(QStringLiteral("Експорт към WORD"), this, [this, page] { ExportWord(page); })->setEnabled(rows);
        menu.addAction(QStringLiteral("Експорт към EXCEL"), this,
                       [this, page] {
                           QFileDialog dialog(this, QString(), QString::fromStdString(folder_),
                                              QStringLiteral("MS Excel (*.xlsx)"));
                           dialog.setAcceptMode(QFileDialog::AcceptSave);
                           dialog.setDefaultSuffix(QStringLiteral("xlsx"));
                           dialog.selectFile(FromAnsi(code_) + (page == 0 ? QStringLiteral("poseach.xlsx")
                                                                          : QStringLiteral("oseach.xlsx")));
                           if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
                           const std::string name = dialog.selectedFiles().first().trimmed().toStdString();
                           // A failed export has already shown its message in ExportExcel, so the
                           // file is simply not opened.
                           if (name.empty() || !ExportExcel(page, name)) return;
                           OpenAssociated(name, W("Файлът е записан, но няма програма, която да го отвори: ") +
                                                    MessageName(name));
                       })
            ->setEnabled(rows);
        menu.exec(view->viewport()->mapToGlobal(at));
    });
}

// ---- the condition grid ----------------------------------------------------------------

tconditions TfAllSearch::Conditions() const {
    // Gives one entry for each grid row, blank rows included, so an index in the result is also a
    // grid row. It sees what the cells hold and not the text of an open editor; callers that need
    // that run CommitEdit first.
    tconditions rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        tconditionrow row;
        auto text = [&](int c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            return item ? ToAnsi(item->text()) : std::string();
        };
        // Whatever the cell holds, the first condition has no connector.
        row.Connector = r == 0 ? std::string() : text(colConnector);
        const QTableWidgetItem* field = grid_->item(r, colField);
        // The field is taken from the number stored in the cell and not from its caption; 0 means
        // that none is chosen.
        row.Field = field ? field->data(Qt::UserRole).toInt() : 0;
        row.Lower = text(colLower);
        row.Upper = text(colUpper);
        rows.push_back(std::move(row));
    }
    return rows;
}

void TfAllSearch::SetConditions(const tconditions& rows) {
    // The grid keeps at least one row. An empty list thus gives one blank row, which is how
    // ClearConditions and DeleteCondition empty the grid.
    grid_->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < grid_->rowCount(); ++r) {
        PrepareRow(grid_, r);
        const tconditionrow row = size_t(r) < rows.size() ? rows[size_t(r)] : tconditionrow{};
        Cell(grid_, r, colConnector)->setText(r == 0 ? QString() : FromAnsi(row.Connector));
        // A number that PodField does not know leaves the field blank and is stored as 0, so that
        // the row counts as having no field.
        const tdefssql* field = PodField(row.Field);
        Cell(grid_, r, colField)->setText(field ? FromAnsi(field->Caption) : QString());
        Cell(grid_, r, colField)->setData(Qt::UserRole, field ? field->Number : 0);
        // The bounds come after the field: setting one fires itemChanged, and CellHint then looks
        // the code up by the field the row holds at that moment.
        Cell(grid_, r, colLower)->setText(FromAnsi(row.Lower));
        Cell(grid_, r, colUpper)->setText(FromAnsi(row.Upper));
    }
}

void TfAllSearch::NewCondition() {
    // With no current cell, no editor stands open over the grid while the row is added. The new
    // row goes to the end: with rows 0 and 1 present it becomes row 2, and its connector can be
    // edited.
    grid_->setCurrentItem(nullptr);
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    PrepareRow(grid_, row);
}

void TfAllSearch::DeleteCondition() {
    // Read before the current cell is taken away, after which the grid has no current row to
    // report.
    const int row = grid_->currentRow();
    grid_->setCurrentItem(nullptr);
    // The last row is emptied and not removed, since the grid must keep one. This comes before the
    // test of the row number, so it works without a current cell too.
    if (grid_->rowCount() <= 1) {
        SetConditions({});
        return;
    }
    if (row < 0) return;
    grid_->removeRow(row);
    // When row 0 goes, the former row 1 takes its place. Its connector has nothing left to join,
    // so the text is cleared and PrepareRow locks the cell.
    if (row == 0) Cell(grid_, 0, colConnector)->setText(QString());
    PrepareRow(grid_, 0);
}

void TfAllSearch::ClearConditions() {
    // Closed before the count is updated: UpdateCount finds an inactive query and clears the
    // label.
    qAllSearch.Close();
    grid_->setCurrentItem(nullptr);
    SetConditions({});
    UpdateCount(0);
}

// Lets the user choose a code for the bound beside the clicked cell. The field decides which list
// is offered, so a row without a field, or a field without a list, ends in a message.
void TfAllSearch::PickBound(int row, int column) {
    CommitEdit();
    const tconditions rows = Conditions();
    if (row < 0 || size_t(row) >= rows.size()) return;
    const tdefssql* field = PodField(rows[size_t(row)].Field);
    if (!field) {
        ShowMessageBg(W("Изберете първо поле за което въвеждате стойност."));
        return;
    }
    // A PickList of 0 marks a field that has no list. The picker is a hook, and where none is set
    // the same message is shown.
    if (field->PickList == 0 || !InventoryHooks().PickNomCode) {
        ShowMessageBg(W("За това поле не съществува номенклатура"));
        return;
    }
    const int target = column == colPickLower ? colLower : colUpper;
    // The code goes in as the cell's present value and comes back as the chosen one. The cell is
    // written just when the picker returns true, so cancelling keeps the old bound.
    std::string code(Trim(ToAnsi(Cell(grid_, row, target)->text())));
    if (InventoryHooks().PickNomCode(this, field->PickList, code)) Cell(grid_, row, target)->setText(FromAnsi(code));
}

// Finds the name behind a code typed as a bound: the row's field tells which table explains its
// codes, and HintNames looks the code up there. Other columns, rows without a field, blank bounds
// and unknown codes give an empty hint.
QString TfAllSearch::CellHint(int row, int column) const {
    if (column != colLower && column != colUpper) return {};
    const QTableWidgetItem* fieldItem = grid_->item(row, colField);
    const tdefssql* field = PodField(fieldItem ? fieldItem->data(Qt::UserRole).toInt() : 0);
    const QTableWidgetItem* item = grid_->item(row, column);
    if (!field || !item) return {};
    const std::string code = ToAnsi(item->text());
    if (Trim(code).empty()) return {};
    switch (field->Hint) {
    case thintsource::None:
        return {};
    case thintsource::Nomenclature:
        // The nomenclature tables lie in the program folder and are shared by the projects; the
        // forest units and territories below are read from the project's own folder, under the
        // organisation code.
        return FromAnsi(HintNames().Name(Engine().ProgramFolder, field->HintTable, code));
    case thintsource::ForestUnits:
        return FromAnsi(HintNames().Name(folder_, code_ + "TU.DBF", code));
    case thintsource::Territories:
        return FromAnsi(HintNames().Name(folder_, code_ + "ZE.DBF", code));
    }
    return {};
}

// For a cell being edited, indexWidget returns the open editor. Emitting the delegate's commitData
// makes the view call setModelData, so the text reaches the cell while the editor stays open. With
// no editor nothing happens.
void TfAllSearch::CommitEdit() {
    if (QWidget* editor = grid_->indexWidget(grid_->currentIndex())) emit grid_->itemDelegate()->commitData(editor);
}

void TfAllSearch::savezaqvka() {
    CommitEdit();
    const tconditions rows = Conditions();
    // A single row without a field is an empty grid; it stores nothing, and the conditions
    // remembered earlier stay.
    if (rows.size() == 1 && !PodField(rows[0].Field)) return;
    // The rows without a field are reported by number, one message each, but do not prevent the
    // storing that follows.
    for (int row : RowsWithoutField(rows))
        ShowMessageBg(W("Грешка в ред ") + std::to_string(row) + W(", колона 1"));
    RememberedQuery() = ConditionLines(rows);
}

void TfAllSearch::loadzaqvka() {
    // With nothing remembered the grid keeps the blank row it was built with.
    if (RememberedQuery().empty()) return;
    tconditions rows = Conditions();
    ApplyConditionLines(rows, RememberedQuery());
    SetConditions(rows);
}

bool TfAllSearch::savefile(const std::string& fileName) {
    CommitEdit();
    const Status saved = SaveConditionFile(fileName, Conditions());
    if (!saved.ok()) ShowMessageBg(saved.message());
    return saved.ok();
}

// The file is read before the grid is touched, so a file that cannot be read leaves the conditions
// as they were. The search is not run; the user starts it.
bool TfAllSearch::loadfile(const std::string& fileName) {
    Result<std::vector<std::string>> lines = LoadConditionFile(fileName);
    if (!lines.ok()) {
        ShowMessageBg(lines.status().message());
        return false;
    }
    tconditions rows = Conditions();
    ApplyConditionLines(rows, lines.value());
    SetConditions(rows);
    return true;
}

// ---- searching --------------------------------------------------------------------------

void TfAllSearch::UpdateCount(int page) {
    // Also called after an open that failed: the query is then inactive and the label is cleared,
    // so no count from an earlier search stays on the page.
    tquery& query = ResultQuery(page);
    QLabel* label = CountLabel(page);
    if (!query.Active()) {
        label->clear();
        return;
    }
    label->setText(FoundText(query.RecordCount()));
    // The label of page 0 is hidden until there is a first count to show.
    label->show();
    ResultGrid(page)->resizeColumnsToContents();
}

void TfAllSearch::ApplyFilter(int page) {
    tquery& query = ResultQuery(page);
    // Set on a closed query too, so the choice holds for the next opening; the count is renewed
    // just for open results.
    query.SetFiltered(CurrentFileOnly(page)->isChecked());
    if (query.Active()) UpdateCount(page);
}

void TfAllSearch::Search() {
    // What is being typed into a cell counts, whatever took the focus from it.
    CommitEdit();
    // Conditions that give no valid SQL show their message and end here, before the query is
    // touched, so the earlier results stay on the screen.
    Result<std::string> sql = makezaqvka(Conditions(), code_, Engine().DecimalSeparator);
    if (!sql.ok()) {
        ShowMessageBg(sql.status().message());
        return;
    }
    qAllSearch.SetFiltered(podOnly_->isChecked());
    // Empty SQL means that there is nothing to search for. The query is not closed, and earlier
    // results remain.
    if (Trim(sql.value()).empty()) return;
    // The old results are closed before the folder and the SQL text are changed for the new
    // opening.
    qAllSearch.Close();
    qAllSearch.SetDatabaseName(folder_);
    qAllSearch.SetSQL(sql.value());
    if (const Status opened = qAllSearch.Open(); !opened.ok()) ShowMessageBg(opened.message());
    UpdateCount(0);
}

// Takes the five ranges as they stand on the page and reopens the second query with them. Besides
// the button, the compartment deletes call it to renew the list.
void TfAllSearch::SearchOtdel() {
    std::array<tsearchrange, 5> criteria;
    for (size_t i = 0; i < criteria.size(); ++i) {
        // The texts of an unticked criterion are passed along too; the flag beside them tells
        // OtdelSearchSql whether the range is in use.
        criteria[i] = {otdelOn_[i]->isChecked(), ToAnsi(otdelBounds_[i][0]->text()),
                       ToAnsi(otdelBounds_[i][1]->text())};
    }
    Result<std::string> sql = OtdelSearchSql(criteria, code_, Engine().DecimalSeparator);
    if (!sql.ok()) {
        ShowMessageBg(sql.status().message());
        return;
    }
    qAllSearch1.SetFiltered(otdelOnly_->isChecked());
    qAllSearch1.Close();
    qAllSearch1.SetDatabaseName(folder_);
    qAllSearch1.SetSQL(sql.value());
    if (const Status opened = qAllSearch1.Open(); !opened.ok()) ShowMessageBg(opened.message());
    UpdateCount(1);
}

// ---- result actions ---------------------------------------------------------------------

void TfAllSearch::OpenCurrent(int page) {
    // Opens the form for the current row through a hook and then reads the results anew. Where the
    // hook is not set nothing opens, but the refresh still runs.
    tquery& query = ResultQuery(page);
    if (!query.Active() || query.RecordCount() == 0) return;
    // Copied into a string, so the key does not depend on the query's row while the form is open.
    const std::string otdel = query.FieldByName("OTDEL").AsString();
    if (page == 0) {
        if (InventoryHooks().OpenPodForm)
            InventoryHooks().OpenPodForm(this, document_, otdel, query.FieldByName("POD").AsString());
    } else if (InventoryHooks().OpenOtdelForm) {
        InventoryHooks().OpenOtdelForm(this, document_, otdel);
    }
    // The results are a copy of the rows: the form (its reports, its edits) may have written
    // them, so the search runs again, on the row it stood on where that still matches.
    if (const Status again = query.Refresh(); !again.ok()) ShowMessageBg(again.message());
    UpdateCount(page);
}

// Three menu entries use this: true with false adds the results to the marked ones, true with true
// marks them alone, and false with false unmarks them. Objects outside the results are touched
// just in the second case.
void TfAllSearch::SetSelected(int page, bool selected, bool onlyNew) {
    tquery& query = ResultQuery(page);
    if (!query.Active() || query.RecordCount() == 0) return;
    // The old marks go first, as clearing them after the marking would take the new ones away too.
    if (onlyNew) {
        if (page == 0) {
            for (int32_t i = 0; i < document_.OtdelCount(); ++i) {
                totdel* otdel = document_.Otdels->At(i);
                otdel->Selected = 0;
                // The sub-compartments of a compartment form a chain through Next that ends in
                // null; a compartment without any is passed over.
                for (tcontour* c = otdel->Pods; c; c = c->Next)
                    c->Selected = 0;
            }
        } else {
            document_.SetSelection(false);
        }
    }
    const int32_t processed = page == 0 ? MarkPodsFromQuery(document_, query, selected ? 1 : 0)
                                        : MarkOtdelsFromQuery(document_, query, selected ? 1 : 0);
    ShowMessageBg(W("Бяха обработени ") + std::to_string(processed) + W(" записа."));
}

bool TfAllSearch::ConfirmDelete(const std::string& question) {
    // "No" is the default button, and any answer other than "Yes", including a closed box, counts
    // as a refusal.
    return MessageBoxStd(question, mtConfirmation, mbYes | mbNo, 0, mbNo) == mrYes;
}

// Deletes the row under the cursor from the tables and, if wanted, from the map. The first
// question decides whether anything is deleted; a "No" to the second limits the delete to the
// tables. The map is changed after the tables and not at all when they fail, so it does not lose
// what they still hold.
void TfAllSearch::DeleteCurrent(int page) {
    tquery& query = ResultQuery(page);
    document_.FollowProject();
    if (document_.ProjectFlag == 0 || !query.Active() || query.RecordCount() == 0) return;
    const std::string otdel = query.FieldByName("OTDEL").AsString();
    if (page == 0) {
        // The keys are kept in two forms: as read for the rows in the tables, and trimmed for the
        // questions and, in the OEM code page, for the map.
        const std::string pod = query.FieldByName("POD").AsString();
        const std::string c = TrimSpaces(otdel);
        const std::string p = TrimSpaces(pod);
        if (!ConfirmDelete(W("Наистина ли желаете да изтриете информацията за отдел ") + c + W(" подотдел ") + p + "?"))
            return;
        const bool fromMap = ConfirmDelete(W("Желаете ли информацията за отдел ") + c + W(" подотдел ") + p +
                                           W(" да бъде изтрита и от графиката?"));
        // A blank compartment or sub-compartment does not identify a row, so nothing is deleted
        // for it.
        if (Trim(otdel).empty() || Trim(pod).empty()) return;
        const Status done = RunDeletes(folder_, {TableName("po.dbf"), TableName("co.dbf"), TableName("dv.dbf")},
                                       [&] { return DeletePodRows(Inventory(), otdel, pod); });
        if (!done.ok()) ShowMessageBg(done.message());
        if (done.ok() && fromMap && InventoryHooks().DeletePodFromMap)
            InventoryHooks().DeletePodFromMap(document_, AnsiToOemStr(c), AnsiToOemStr(p));
        (void)query.Refresh();
    } else {
        const std::string c = TrimSpaces(otdel);
        if (!ConfirmDelete(W("Наистина ли желаете да изтриете информацията за отдел ") + c + " ?")) return;
        const bool fromMap =
            ConfirmDelete(W("Желаете ли информацията за отдел ") + c + W(" да бъде изтрита и от графиката?"));
        if (Trim(otdel).empty()) return;
        // A compartment takes its sub-compartments and their dependent rows with it, so its own
        // table o.dbf joins the three that a sub-compartment delete names.
        const Status done =
            RunDeletes(folder_, {TableName("o.dbf"), TableName("PO.DBF"), TableName("co.dbf"), TableName("dv.dbf")},
                       [&] { return DeleteOtdelRows(Inventory(), otdel); });
        if (!done.ok()) ShowMessageBg(done.message());
        if (done.ok() && fromMap) (void)document_.DeleteOtdel(AnsiToOemStr(c));
        // The compartment list is renewed by a new search with the criteria now on the page, where
        // page 0 refreshes the query it has.
        SearchOtdel();
    }
    UpdateCount(page);
}

// Works in four stages: gather the keys, delete in the tables under one set of copies, settle
// whether the tables stay or go back, and then follow on the map. The message at the end counts
// what was really deleted, and the list is read anew after a failure as well.
void TfAllSearch::DeleteAll(int page) {
    tquery& query = ResultQuery(page);
    document_.FollowProject();
    if (document_.ProjectFlag == 0 || !query.Active() || query.RecordCount() == 0) return;
    if (!ConfirmDelete(W("Наистина ли желаете да изтриете информацията всички резултати от търсенето?"))) return;
    const bool fromMap =
        ConfirmDelete(W("Желаете ли информацията за всички резултати от търсенето да бъде изтрита и от графиката?"));
    // The keys first: the deletes change the tables the query reads.
    std::vector<std::pair<std::string, std::string>> keys;
    // The walk moves the query's cursor through all rows; with the controls disabled the view does
    // not follow each step.
    query.DisableControls();
    for (query.First(); !query.Eof(); query.Next()) {
        keys.emplace_back(query.FieldByName("OTDEL").AsString(),
                          page == 0 ? query.FieldByName("POD").AsString() : std::string());
    }
    query.EnableControls();
    // The deletes of all results are one command: the program stopped among them leaves the
    // tables to the next open to put back whole, not some results gone and some kept.
    const tinventory inv = Inventory();
    std::vector<std::string> tables = {inv.poTable, inv.CoTable(), inv.DvTable()};
    // The compartments' own table is written when compartments are deleted, so for page 0 it needs
    // no copy.
    if (page == 1) tables.push_back(inv.OTable());
    ttablesbefore before;
    // Without the copies there would be no way back, so a failure here ends the command before the
    // first delete.
    if (Status begun = before.Begin(folder_, W("Изтриване на всички резултати от търсенето"), tables); !begun.ok()) {
        ShowMessageBg(begun.message());
        return;
    }
    std::vector<std::pair<std::string, std::string>> deleted;
    Status failed;
    for (const auto& [otdel, pod] : keys) {
        // Rows with a blank key are passed over and not counted: five results with one blank
        // compartment end in a message of 4.
        if (Trim(otdel).empty() || (page == 0 && Trim(pod).empty())) continue;
        const Status done =
            page == 0 ? RunDeletes(folder_, {TableName("po.dbf"), TableName("co.dbf"), TableName("dv.dbf")},
                                   [&] { return DeletePodRows(Inventory(), otdel, pod); })
                      : RunDeletes(folder_,
                                   {TableName("o.dbf"), TableName("PO.DBF"), TableName("co.dbf"), TableName("dv.dbf")},
                                   [&] { return DeleteOtdelRows(Inventory(), otdel); });
        if (!done.ok()) {
            failed = done;
            break;
        }
        deleted.emplace_back(otdel, pod);
    }
    // One result that fails ends the command: the tables go back from their copies to what
    // they were before its first delete, the results deleted before it with them, and the
    // map is not touched. Tables that cannot be kept go back the same way.
    if (Status ended = failed.ok() ? before.Keep() : failed; !ended.ok()) {
        failed = before.Abandon(ended);
        if (fromMap) failed = MapLeftAsItWas(failed);
        deleted.clear();
    }
    // The map follows what the tables keep.
    if (fromMap)
        for (const auto& [otdel, pod] : deleted) {
            const std::string c = AnsiToOemStr(TrimSpaces(otdel));
            if (page == 0 && InventoryHooks().DeletePodFromMap)
                InventoryHooks().DeletePodFromMap(document_, c, AnsiToOemStr(TrimSpaces(pod)));
            // DeleteOtdel belongs to the document itself and needs no hook, unlike the
            // sub-compartment delete above.
            if (page == 1) (void)document_.DeleteOtdel(c);
        }
    if (!failed.ok()) ShowMessageBg(failed.message());
    ShowMessageBg(W("Бяха изтрити ") + std::to_string(deleted.size()) + W(" записа."));
    if (page == 0) {
        (void)query.Refresh();
    } else {
        SearchOtdel();
    }
    UpdateCount(page);
}

bool TfAllSearch::ExportWord(int page) {
    tquery& query = ResultQuery(page);
    if (!query.Active()) return false;
    const twordorg org = WordOrgOf(document_);
    const std::string title =
        W(page == 0 ? "Резултати от търсенето на подотдели в " : "Резултати от търсенето на отдели в ") + org.name;
    // The export walks the same query the view shows, so the row the user stood on is noted first
    // and gone back to afterwards, whether or not a file was written.
    const tbookmark mark = query.GetBookmark();
    const bool written = DataSetToWordDialog(
        this, query, false, title, code_ + (page == 0 ? "posearch.rtf" : "osearch.rtf"), document_.FileName, org);
    if (mark) query.GotoBookmark(mark);
    return written;
}

// Writes the open results of a page to a workbook and reports a failure itself, so the caller
// needs just the returned flag to decide whether to open the file.
bool TfAllSearch::ExportExcel(int page, const std::string& fileName) {
    tquery& query = ResultQuery(page);
    if (document_.Gs) document_.Gs->FollowIdentity();
    const std::string organisation = document_.Gs ? document_.Gs->name : std::string();
    tworkbooklayout layout;
    if (page == 0) {
        layout.Title = W("Резултати от търсенето на подотдели в ") + organisation;
        layout.Landscape = true;
        layout.TopMargin = 1.2;
        layout.SideMargin = 0.5;
        // Positions count from 1 in the column list below: 3 and 4 are AREA and XA. On the
        // compartment page 5 is XA, the last of its five columns. A column put in or moved there
        // changes these numbers.
        layout.SumColumns = {3, 4};
    } else {
        layout.Title = W("Резултати от търсенето на отдели в ") + organisation;
        layout.SumColumns = {5};
    }
    const std::vector<std::string> columns =
        page == 0
            ? std::vector<std::string>{"OTDEL", "POD", "AREA", "XA", "vpname", "vgname", "vtname", "vsname", "tuname"}
            : std::vector<std::string>{"OTDEL", "vtname", "PONAME", "TUNAME", "XA"};
    const Status written = WriteResultWorkbook(fileName, query, columns, layout);
    if (!written.ok()) ShowMessageBg(written.message());
    return written.ok();
}

// The inventory is pointed at the document before the form is built, because the constructor
// already reads tables and may run a search. The form is modal and lives in this function: when
// exec returns, its destructor stores the conditions if that was not done and closes the queries.
void ShowAllSearch(QWidget* owner, tafile& document, int page) {
    PointInventoryAt(document);
    TfAllSearch form(owner, document);
    form.SelectPage(page);
    form.exec();
}

} // namespace qm
