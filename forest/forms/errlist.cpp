/*
 * Shows the check errors of a project in a modal window, with the exchange-file line of the
 * current error, the counts per code, printing to Word and a jump to the record's form. The
 * constructor reads the exchange file into lines_ once, builds both pages, defines the query
 * fields and then opens qErr and qStat. Filter choices and title clicks both end in Reopen, which
 * runs a new statement on qErr and refreshes the line below the list. Two things outlive the
 * window: the filter's code in a static and the placement in the engine's list.
 */
#include "forest/forms/errlist.h"

#include "forest/forms/forestforms.h"
#include "forest/forms/formhooks.h"
#include "forest/forms/searchresults.h"

#include "db/checks/errtable.h"
#include "map/forest/afile.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "reports/forms/gridexportdialogs.h"
#include "reports/wordexport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/hiddenwhile.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <fstream>

namespace qm {

namespace {

std::string W(const char* utf8) {
    return W1251(utf8);
}

// The filter of the last list, for the next opening in this run: the error code it shows,
// not its place in the list, since the next list may hold other errors (another project, or
// the checks run again).
struct tremembered {
    int code = -1; // -1: no filter
};
tremembered& Remembered() {
    static tremembered remembered;
    return remembered;
}

// The exchange file's lines as read (MIK); at most what a file of 64 MB holds.
bool LoadLines(const std::string& path, std::vector<std::string>& lines) {
    const std::optional<std::string> found = FindFileNoCase(path);
    if (!found) return false;
    std::ifstream in(*found, std::ios::binary);
    if (!in) return false;
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line)) {
        // Binary mode leaves the '\r' of a Windows line end in place and getline takes off only
        // '\n'; without this step the character would stay in the line shown under the list.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bytes += line.size();
        // Line ends are not counted. The line that takes the total past 67,108,864 bytes is not
        // stored, and those before it still count as loaded.
        if (bytes > (size_t(64) << 20)) break;
        lines.push_back(std::move(line));
    }
    return true;
}

// The cases follow the column order given to listModel_ in the constructor: a column moved there
// and not here would sort by another column's key.
terrcolumn ColumnOf(int column) {
    switch (column) {
    case 0:
        return terrcolumn::Error;
    case 1:
        return terrcolumn::Otdel;
    case 2:
        return terrcolumn::Pod;
    case 3:
        return terrcolumn::Line;
    default:
        return terrcolumn::Other;
    }
}

// The error of the current row.
terrrec RecordOf(const tdataset& ds) {
    // A column missing from the dataset gives an empty text, or 0 for a number, instead of a
    // failure.
    auto text = [&](const char* name) {
        const tfield* f = ds.FindField(name);
        return f ? f->AsString() : std::string();
    };
    auto number = [&](const char* name) {
        const tfield* f = ds.FindField(name);
        return f ? f->AsInteger() : 0;
    };
    const tfield* rpara = ds.FindField("RPARA");
    return terrrec(int32_t(number("COD")), text("OTDEL"), text("POD"), int32_t(number("LINE")),
                   int32_t(number("TABLE")), int32_t(number("IPARA")), rpara ? rpara->AsFloat() : 0.0,
                   int32_t(number("NOM")), text("OTDEL1"), text("POD1"));
}

// Registered on first use and found by its key afterwards, so the next window of the run starts
// from the placement the last one left.
twinstatetab& Placement() {
    if (auto* state = FindStateItemAs<twinstatetab>(Engine().FormPlacements, "fErrlist")) return *state;
    return RegisterStateItem<twinstatetab>(Engine().FormPlacements, "fErrlist");
}

} // namespace

// The widgets are built before the error table is looked for: when it is missing the constructor
// returns early, and the destructor still finds the pages and views it works on. The document is
// kept by reference and must outlive the window.
TfErrlist::TfErrlist(QWidget* owner, tafile& document)
    : QDialog(owner), document_(document), folder_(ProjectFolderOf(document)), zemFile_(document.ZemFile) {
    // The stored name may carry another system's folder: the bare name is looked for
    // beside the map when the path itself is not there.
    linesLoaded_ = !zemFile_.empty() &&
                   (LoadLines(zemFile_, lines_) ||
                    LoadLines(folder_ + SplitFileName(zemFile_).name + SplitFileName(zemFile_).extension, lines_));
    // Enter presses only a button that has the focus: no button opens a form or prints from
    // a field or the list.
    KeepEnterFromButtons(this);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    auto* listPage = new QWidget;
    auto* statsPage = new QWidget;
    pages_->addTab(listPage, QStringLiteral("Списък на грешките"));
    pages_->addTab(statsPage, QStringLiteral("Статистика на грешките"));
    layout->addWidget(pages_);

    auto* listLayout = new QVBoxLayout(listPage);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Филтър"), listPage));
    filter_ = new QComboBox(listPage);
    filterRow->addWidget(filter_, 1);
    listLayout->addLayout(filterRow);
    list_ = new QTableView(listPage);
    listLayout->addWidget(list_, 1);
    line_ = new QLineEdit(listPage);
    line_->setReadOnly(true);
    listLayout->addWidget(line_);
    auto* listButtons = new QHBoxLayout;
    auto* show = new QPushButton(QStringLiteral("Показване"), listPage);
    auto* printList = new QPushButton(QStringLiteral("Печат на протокол от тест"), listPage);
    listButtons->addWidget(show);
    listButtons->addWidget(printList);
    listButtons->addStretch();
    listLayout->addLayout(listButtons);

    auto* statsLayout = new QVBoxLayout(statsPage);
    stats_ = new QTableView(statsPage);
    statsLayout->addWidget(stats_, 1);
    auto* printStats = new QPushButton(QStringLiteral("Печат статистиката на грешките"), statsPage);
    statsLayout->addWidget(printStats);

    auto* exit = new QPushButton(QStringLiteral("Изход"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(show, &QPushButton::clicked, this, &TfErrlist::ShowCurrent);
    connect(printList, &QPushButton::clicked, this, [this] { PrintToWord(false); });
    connect(printStats, &QPushButton::clicked, this, [this] { PrintToWord(true); });
    connect(list_, &QTableView::doubleClicked, this, &TfErrlist::ShowCurrent);

    SetUpFields();
    listModel_ = new DataSetModel(this);
    listModel_->SetDataSet(&qErr);
    // Reopen names the same five fields in the same order and sizes columns 0 and 4 by number, so
    // the two places change together.
    listModel_->SetColumns({"ERRTEXT", "OTDEL", "POD", "LINETEXT", "TABLETEXT"});
    list_->setModel(listModel_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    new DataGridLink(list_, listModel_);
    InstallWheelToArrowKeys(list_);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfErrlist::SortBy);
    connect(listModel_, &DataSetModel::currentRowChanged, this, &TfErrlist::RowChanged);
    statsModel_ = new DataSetModel(this);
    statsModel_->SetDataSet(&qStat);
    statsModel_->SetColumns({"COD", "TITLE", "BROJ"});
    stats_->setModel(statsModel_);
    stats_->setSelectionBehavior(QAbstractItemView::SelectRows);
    stats_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InstallWheelToArrowKeys(stats_);

    const std::optional<std::string> table = FindFileNoCase(folder_ + ErrorTableName(zemFile_));
    if (zemFile_.empty() || !table) {
        missing = true;
        return;
    }
    qErr.SetDatabaseName(folder_);
    qStat.SetDatabaseName(folder_);
    Reopen(ErrorListSql(zemFile_));
    setWindowTitle(QStringLiteral("Списък на грешките във файла ") + FromAnsi(zemFile_));
    resize(900, 600);

    // The statistics and the filter list.
    qStat.SetSQL(ErrorStatsSql(zemFile_));
    (void)qStat.Open();
    // The blank entry holds -1 and stays at place 0, which ApplyFilterEntry takes as no filter;
    // the codes follow from place 1 in the order of the statistics.
    filter_->addItem(QString(), -1);
    if (qStat.Active()) {
        for (qStat.First(); !qStat.Eof(); qStat.Next()) {
            terrrec rec;
            rec.code = int32_t(qStat.FieldByName("COD").AsInteger());
            filter_->addItem(FromAnsi(rec.TitleText()), rec.code);
        }
        // The loop leaves the query past its last row; this gives the statistics page a current
        // row again.
        qStat.First();
    }
    // With codes 7 and 12 at places 1 and 2, a remembered 12 gives 2 and the list is filtered at
    // once. A code the new list does not hold gives -1, and the list stays whole.
    const int remembered = Remembered().code < 0 ? -1 : filter_->findData(Remembered().code);
    if (remembered > 0) ApplyFilterEntry(remembered);
    // The signal comes from a choice by the user, not from setCurrentIndex, so ApplyFilterEntry
    // can set the box without being called again.
    connect(filter_, &QComboBox::activated, this, &TfErrlist::ApplyFilterEntry);
}

TfErrlist::~TfErrlist() {
    QtPlacementForm form(this);
    QtPlacementPages pages(pages_);
    Placement().ReadFromForm(form, pages);
    // The views let go of their models before the queries close. The queries are members,
    // destroyed before the base class frees the child views and models, so no view may still read
    // rows through them by then.
    list_->setModel(nullptr);
    stats_->setModel(nullptr);
    qErr.Close();
    qStat.Close();
}

void TfErrlist::showEvent(QShowEvent* event) {
    // The window is hidden and shown again around each record form, so this event can come several
    // times. Applying the stored placement only once keeps the size and place the user has given
    // the window since.
    if (!shown_) {
        QtPlacementForm form(this);
        QtPlacementPages pages(pages_);
        Placement().ApplyToForm(form, pages);
        shown_ = true;
    }
    QDialog::showEvent(event);
}

void TfErrlist::hideEvent(QHideEvent* event) {
    // Runs on closing and also when ShowCurrent hides the window. An entry with code 12 stores 12,
    // whatever its place; the blank entry stores -1.
    Remembered().code = filterText_.empty() || filter_->currentIndex() <= 0 ? -1 : filter_->currentData().toInt();
    QDialog::hideEvent(event);
}

// ERRTEXT, TABLETEXT and TITLE are cut to the size their field is declared with (150, 40 and 100),
// so a size and its substr change together.
void TfErrlist::SetUpFields() {
    qErr.AddCalculatedField("ERRTEXT", ftString, 150).SetDisplayLabel(W("Грешка"));
    qErr.AddDataField("OTDEL").SetDisplayLabel(W("Отдел"));
    qErr.AddDataField("POD").SetDisplayLabel(W("Подотдел"));
    // The line of the file the error is about: its own, or that of the row an error of the
    // data test names; none rather than 0.
    qErr.AddCalculatedField("LINETEXT", ftString, 10).SetDisplayLabel(W("Ред"));
    qErr.AddCalculatedField("TABLETEXT", ftString, 40).SetDisplayLabel(W("Таблица"));
    qErr.OnCalcFields = [this](tdataset& ds) {
        const terrrec rec = RecordOf(ds);
        (void)ds.FieldByName("ERRTEXT").SetAsString(rec.MessageText().substr(0, 150));
        const long long line = ErrorFileLine(lines_, rec);
        (void)ds.FieldByName("LINETEXT").SetAsString(line > 0 ? std::to_string(line) : std::string());
        (void)ds.FieldByName("TABLETEXT").SetAsString(ErrorTableText(rec).substr(0, 40));
    };
    qStat.AddDataField("COD").SetDisplayLabel(W("Код"));
    qStat.AddCalculatedField("TITLE", ftString, 100).SetDisplayLabel(W("Име на грешка"));
    qStat.AddDataField("BROJ").SetDisplayLabel(W("Брой"));
    qStat.OnCalcFields = [](tdataset& ds) {
        // The title depends on the code alone, so the rest of the record keeps its defaults, as
        // for the filter entries.
        terrrec rec;
        rec.code = int32_t(ds.FieldByName("COD").AsInteger());
        (void)ds.FieldByName("TITLE").SetAsString(rec.TitleText().substr(0, 100));
    };
}

// Tells whether the statement opened. After a failure the closing RowChanged still runs and copes
// with a closed query.
bool TfErrlist::Reopen(const std::string& sql) {
    qErr.Close();
    qErr.SetSQL(sql);
    const bool opened = qErr.Open().ok();
    // The printed protocol has the list's columns in the list's order: the error table's
    // own columns, which the messages are made of, stay hidden.
    static constexpr const char* shown[] = {"ERRTEXT", "OTDEL", "POD", "LINETEXT", "TABLETEXT"};
    // Places are filled in ascending order, so a field already placed is not pushed on by a later
    // one: OTDEL goes to 1 when ERRTEXT already stands at 0. The next loop can then hide by
    // position alone.
    for (int at = 0; at < 5; ++at)
        if (tfield* f = qErr.FindField(shown[at])) qErr.MoveField(*f, at);
    for (int i = 5; i < qErr.FieldCount(); ++i)
        qErr.Field(i).SetVisible(false);
    // The messages are read whole: the column is as wide as they are (a scroll bar beyond
    // the window), not cut at the default width; so are the tables and fields.
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(4);
    RowChanged();
    return opened;
}

// The condition is built from the entry's code, not its place. The sort state is reset because the
// list is reopened without the order of the last title click.
void TfErrlist::ApplyFilterEntry(int index) {
    if (filter_->currentIndex() != index) filter_->setCurrentIndex(index);
    if (filter_->count() < 2 || index <= 0) {
        filterText_.clear();
    } else {
        filterText_ = ErrorFilter(filter_->itemData(index).toInt());
    }
    sort_.Reset();
    Reopen(ErrorListSql(zemFile_, filterText_));
}

// An empty order leaves the list as it is. When an ascending order does not open, the list comes
// back unsorted under the same filter.
void TfErrlist::SortBy(int column) {
    const std::string order = sort_.Click(ColumnOf(column));
    if (order.empty()) return;
    if (!Reopen(ErrorSortedSql(zemFile_, filterText_, order)) && sort_.LastAscending())
        Reopen(ErrorListSql(zemFile_, filterText_));
}

QString TfErrlist::LineText() const {
    return line_->text();
}

// The missing exchange file is tested first, so its notice shows even when the list is empty;
// after that, a list without rows clears the field.
void TfErrlist::RowChanged() {
    if (!linesLoaded_) {
        line_->setText(QStringLiteral("Липсва ZEM файла"));
        return;
    }
    if (!qErr.Active() || qErr.RecordCount() == 0) {
        line_->clear();
        return;
    }
    // An error of the data test on a row the file does not hold shows the row and its value.
    const terrrec rec = RecordOf(qErr);
    const long long line = ErrorFileLine(lines_, rec);
    line_->setText(FromAnsi(line > 0 ? ErrorLineText(lines_, line) : ErrorRowText(rec)));
}

// An error without a compartment opens nothing; one with a sub-compartment opens that form rather
// than the compartment's. The hook is tested before the window hides, so an unset one leaves the
// list on screen.
void TfErrlist::ShowCurrent() {
    if (!qErr.Active() || qErr.RecordCount() == 0) return;
    const std::string otdel = qErr.FieldByName("OTDEL").AsString();
    const std::string pod = qErr.FieldByName("POD").AsString();
    if (Trim(otdel).empty()) return;
    const tinventoryhooks& hooks = InventoryHooks();
    const bool withPod = !Trim(pod).empty();
    if (withPod ? !hooks.OpenPodForm : !hooks.OpenOtdelForm) return;
    // The list steps aside while the record form is up and comes back after it.
    RunHidden(this, [&] {
        if (withPod)
            hooks.OpenPodForm(this, document_, otdel, pod);
        else
            hooks.OpenOtdelForm(this, document_, otdel);
    });
}

bool TfErrlist::PrintToWord(bool statistics) {
    tquery& query = statistics ? qStat : qErr;
    if (!query.Active()) return false;
    twordorg org = WordOrgOf(document_);
    org.testedFile = zemFile_;
    QTableView* view = statistics ? stats_ : list_;
    view->setEnabled(false);
    // The export works on the same query the view shows: the bookmark brings the user's row back
    // before the view is enabled again.
    const tbookmark mark = query.GetBookmark();
    const bool written = DataSetToWordDialog(this, query, true, std::string(), statistics ? "StatErr" : "ProtTestZem",
                                             document_.FileName, org);
    if (mark) query.GotoBookmark(mark);
    view->setEnabled(true);
    return written;
}

// A constructor has no result to return, so the missing flag is read before exec and the message
// takes the window's place.
void ShowErrorList(QWidget* owner, tafile& document) {
    PointInventoryAt(document);
    TfErrlist form(owner, document);
    if (form.missing) {
        ShowMessageBg(W("Липсва файл с грeшки"));
        return;
    }
    form.exec();
}

} // namespace qm
