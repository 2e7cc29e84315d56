/*
 * Collects a species code, eight optional ranges and two felling codes, turns them into one SQL
 * statement and shows the rows in a grid. `Search` goes from the boxes through `Criteria` and
 * `SpeciesSearchSql` to the query `qSearchDV`, which the grid model, `ShowPod` and `Mark` all
 * read. The project folder and organisation code are taken from the document once, in the
 * constructor. The latter two actions do nothing until a search has opened the query and found
 * rows.
 */
#include "forest/forms/searchdv.h"

#include "forest/forms/forestforms.h"
#include "forest/forms/formhooks.h"
#include "forest/forms/searchresults.h"

#include "db/codes/dmnom.h"
#include "map/forest/afile.h"
#include "map/forest/cadselect.h"
#include "platform/dataset/forms/datasetmodel.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/uitext.h"
#include "core/textutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qm {

namespace {

// Column captions of the query are ANSI strings, unlike the widget texts, which are made directly
// as QString.
std::string W(const char* utf8) {
    return W1251(utf8);
}

} // namespace

// Keeps a reference to the document, which must outlive the dialog.
TfSearchDV::TfSearchDV(QWidget* owner, tafile& document)
    : QDialog(owner), document_(document), folder_(ProjectFolderOf(document)), code_(OrganisationCodeOf(document)) {
    setWindowTitle(QStringLiteral("Търсене на подотдели"));
    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QGridLayout;
    int row = 0;
    // Adds one code row: a digits-only box, and beside it a list tied to the box by
    // `MirrorCodeList`. Without the nomenclature module the list gets a null table. It returns the
    // box, since that is what `Criteria` reads, and advances `row` for the next caller.
    auto codeRow = [&](const QString& caption, const char* table, const char* key) {
        auto* box = new QLineEdit(this);
        InstallKeyFilter(box, KeyFilterKind::Digits);
        auto* list = new QComboBox(this);
        MirrorCodeList(list, box, _dmNom ? _dmNom->Table(table) : nullptr, key);
        criteria->addWidget(new QLabel(caption, this), row, 0);
        criteria->addWidget(box, row, 1);
        criteria->addWidget(list, row, 2, 1, 3);
        ++row;
        return box;
    };
    species_ = codeRow(QStringLiteral("Дървесен вид"), "tNDV", "DV");
    // The position in this array ties everything together: caption i belongs to `rangeOn_[i]`,
    // `bounds_[i]` and `Ranges[i]` of the criteria. Reordering the captions alone would send a
    // range to another field of the search.
    static const std::array<const char*, 8> captions = {"Участие от",  "Бонитет от", "Възраст от", "Диаметър от",
                                                        "Височина от", "Сеч в % от", "Запас",      "Запас на ха"};
    for (size_t i = 0; i < captions.size(); ++i) {
        rangeOn_[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        criteria->addWidget(rangeOn_[i], row, 0);
        for (size_t b = 0; b < 2; ++b) {
            auto* edit = new QLineEdit(this);
            InstallKeyFilter(edit, KeyFilterKind::Digits);
            // Both bounds start disabled, matching the unticked box. Unticking later disables them
            // again but keeps their text.
            edit->setEnabled(false);
            bounds_[i][b] = edit;
            // The lower bound goes in column 1 and the upper in column 3, with the label between
            // them in column 2.
            criteria->addWidget(edit, row, b == 0 ? 1 : 3);
        }
        criteria->addWidget(new QLabel(QStringLiteral("до"), this), row, 2);
        // `i` is captured by value, because the loop variable is gone when the box is toggled.
        connect(rangeOn_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            for (QLineEdit* edit : bounds_[i])
                edit->setEnabled(on);
        });
        ++row;
    }
    sech_[0] = codeRow(QStringLiteral("Сеч 1"), "tNSECH", "SECH");
    sech_[1] = codeRow(QStringLiteral("Сеч 2"), "tNSECH", "SECH");
    layout->addLayout(criteria);

    auto* buttons = new QHBoxLayout;
    auto* search = new QPushButton(QStringLiteral("Търсене"), this);
    auto* show = new QPushButton(QStringLiteral("Покажи подотдел"), this);
    auto* exit = new QPushButton(QStringLiteral("Изход"), this);
    buttons->addWidget(search);
    buttons->addWidget(show);
    buttons->addStretch();
    buttons->addWidget(exit);
    connect(search, &QPushButton::clicked, this, &TfSearchDV::Search);
    connect(show, &QPushButton::clicked, this, &TfSearchDV::ShowPod);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    // Gives the plain columns of the result their captions. The names have to match the columns
    // that the search statement returns and the list passed to `SetColumns`.
    for (const auto& [name, caption] :
         std::initializer_list<std::pair<const char*, const char*>>{{"OTDEL", "Отдел"},
                                                                    {"POD", "Подотдел"},
                                                                    {"SECH", "Сеч в %"},
                                                                    {"U", "Участие"},
                                                                    {"B", "Бонитет"},
                                                                    {"W", "Възраст"},
                                                                    {"H", "Височина"},
                                                                    {"D", "Диаметър"},
                                                                    {"LAREA", "Площ в ха"},
                                                                    {"HOARD", "Запас"},
                                                                    {"HOARDH", "Запас/ха"}}) {
        qSearchDV.AddDataField(name).SetDisplayLabel(W(caption));
    }
    // These add the columns that show a name beside a code. The names given here are repeated in
    // `SetColumns` below, so a renamed lookup has to be changed in both places.
    AddNomLookup(qSearchDV, "vpName", "Вид подотдел", "vp", "tNVP", "VP");
    AddNomLookup(qSearchDV, "vgNAME", "Вид гори", "VG", "tNVG", "VG");
    AddNomLookup(qSearchDV, "vsname", "Вид собственост", "VS", "tNVS", "VS");
    AddNomLookup(qSearchDV, "vtname", "Вид територия", "VT", "tNVT", "VT");
    AddNomLookup(qSearchDV, "dvname", "Дървесен вид", "dv", "tNDV", "DV", 50);
    AddNomLookup(qSearchDV, "sech1name", "Сеч 1", "SECH1", "tNSECH", "SECH");
    AddNomLookup(qSearchDV, "sech2name", "Сеч 2", "SECH2", "tNSECH", "SECH");
    model_ = new DataSetModel(this);
    model_->SetDataSet(&qSearchDV);
    // Sets which columns the grid shows and in what order.
    model_->SetColumns({"OTDEL", "POD", "vpName", "vgNAME", "vsname", "vtname", "dvname", "SECH", "sech1name",
                        "sech2name", "U", "B", "W", "H", "D", "LAREA", "HOARD", "HOARDH"});
    view_ = new QTableView(this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    new DataGridLink(view_, model_);
    InstallWheelToArrowKeys(view_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QTableView::doubleClicked, this, &TfSearchDV::ShowPod);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Checked each time the menu opens, so the three actions are enabled only while the query
        // is open and has rows.
        const bool rows = qSearchDV.Active() && qSearchDV.RecordCount() > 0;
        QMenu menu(this);
        menu.addAction(QStringLiteral("Покажи подотдел"), this, &TfSearchDV::ShowPod)->setEnabled(rows);
        menu.addAction(QStringLiteral("Маркирай резултатите в графиката"), this, [this] { Mark(true); })
            ->setEnabled(rows);
        menu.addAction(QStringLiteral("Размаркирай резултатите в графиката"), this, [this] { Mark(false); })
            ->setEnabled(rows);
        // For a scrolling view the signal gives the point in viewport coordinates, so it is mapped
        // through the viewport and not through the view itself.
        menu.exec(view_->viewport()->mapToGlobal(at));
    });
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    resize(900, 650);
}

// The query is a member and is destroyed before the child widgets, which go with the QDialog base.
// The view is therefore taken off its model first, and the query closed after that.
TfSearchDV::~TfSearchDV() {
    StorePlacement("fSearchDV", this);
    view_->setModel(nullptr);
    qSearchDV.Close();
}

void TfSearchDV::showEvent(QShowEvent* event) {
    // Applied before the base class handles the event, under the same name the destructor stores
    // it with.
    ApplyPlacement("fSearchDV", this);
    QDialog::showEvent(event);
}

// Hands over the texts as typed; checking them is left to `SpeciesSearchSql`. An unticked range
// still carries its texts, with the flag false. With the third box ticked and 40 and 60 typed,
// `Ranges[2]` is {true, "40", "60"}.
tspeciescriteria TfSearchDV::Criteria() const {
    tspeciescriteria c;
    c.Species = ToAnsi(species_->text());
    for (size_t i = 0; i < c.Ranges.size(); ++i)
        c.Ranges[i] = {rangeOn_[i]->isChecked(), ToAnsi(bounds_[i][0]->text()), ToAnsi(bounds_[i][1]->text())};
    c.Sech1 = ToAnsi(sech_[0]->text());
    c.Sech2 = ToAnsi(sech_[1]->text());
    return c;
}

void TfSearchDV::Search() {
    // The statement is built before the query is touched, so criteria that are refused leave the
    // earlier results on the screen.
    Result<std::string> sql = SpeciesSearchSql(Criteria(), code_, Engine().DecimalSeparator);
    if (!sql.ok()) {
        ShowMessageBg(sql.status().message());
        return;
    }
    // The old result is closed before the folder and the statement are replaced. The folder is set
    // on every search, ahead of `Open`.
    qSearchDV.Close();
    qSearchDV.SetDatabaseName(folder_);
    qSearchDV.SetSQL(sql.value());
    if (const Status opened = qSearchDV.Open(); !opened.ok()) ShowMessageBg(opened.message());
    view_->resizeColumnsToContents();
}

// Opens the sub-compartment of the current row. It is reached from the button, the pop-up and a
// double click, and the button stays enabled without results, so the check for rows is made here.
void TfSearchDV::ShowPod() {
    if (!qSearchDV.Active() || qSearchDV.RecordCount() == 0) return;
    // Taken as copies, because the query is refreshed after the form returns.
    const std::string otdel = qSearchDV.FieldByName("OTDEL").AsString();
    const std::string pod = qSearchDV.FieldByName("POD").AsString();
    // A row lacking either part of the key cannot be opened. The hook may be unset, and then the
    // action does nothing.
    if (Trim(otdel).empty() || Trim(pod).empty() || !InventoryHooks().OpenPodForm) return;
    // The search stays up under the sub-compartment form: hiding a modal window ends it, and
    // the criteria and results with it.
    InventoryHooks().OpenPodForm(this, document_, otdel, pod);
    // The results are a copy of the rows, which the form may have written: the search runs
    // again, on the row it stood on where that still matches.
    if (const Status again = qSearchDV.Refresh(); !again.ok()) ShowMessageBg(again.message());
}

// Acts on all results and not only the current row. Returns 0 when there is no open result;
// otherwise it passes on the count from `MarkPodsFromQuery`.
int TfSearchDV::Mark(bool selected) {
    if (!qSearchDV.Active() || qSearchDV.RecordCount() == 0) return 0;
    return MarkPodsFromQuery(document_, qSearchDV, selected ? 1 : 0);
}

void ShowSearchDV(QWidget* owner, tafile& document) {
    // Runs before the dialog exists, so the inventory is already set to this document when the
    // constructor and the searches use it.
    PointInventoryAt(document);
    TfSearchDV form(owner, document);
    form.exec();
}

} // namespace qm
