/*
 * Keeps the sub-compartment form's widgets, the shared `tpo` cursor and the map's current contour
 * in step. A move by the buttons has three parts: `podotdelibeforescroll` stores what is pending
 * and may refuse, the cursor moves, and `podotdeliscroll` reloads the form from the new row.
 * `saved_` holds the row as last loaded, and both the change question and the undo work from it.
 * `lastOtdel_` and `lastPod_` name the row shown; clearing the first makes the next load fill the
 * sub-compartment list again. Commands that may rewrite the row go through `RunOverRecord`, which
 * finds it again by key.
 */
#include "forest/forms/podotdeli.h"

#include "forest/forestrun.h"
#include "forest/forestsql.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/podotdelihelpers.h"
#include "forest/forms/recordnav.h"
#include "forest/forms/searchresults.h"
#include "forest/numbering.h"
#include "forest/podtexts.h"
#include "forest/rowlists.h"

#include "cadastre/cadcards.h"
#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "map/forest/afile.h"
#include "map/forms/qtstringgrid.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/wholemap/docops.h"
#include "platform/dataset/datasetaccess.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dataset/forms/fieldbinders.h"
#include "reports/forms/gridexportdialogs.h"
#include "reports/forms/reportwindows.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/hiddenwhile.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace qm {

using namespace podotdelihelpers;

// Builds the widgets and only then positions `tpo`; lists and values wait for the first
// `showEvent`. `dm_` is bound to the object behind `_DMData`, so that must exist before the form
// is made.
TfPodotdeli::TfPodotdeli(QWidget* owner, const std::string& pod, const std::string& otdel, tafile& document)
    : QDialog(owner), doc_(document), dm_(*_DMData) {
    setObjectName(QStringLiteral("fPodotdeli"));
    // Enter moves between the fields; no button but one with the focus takes it.
    KeepEnterFromButtons(this);
    orgKind_ = DocumentOrgKind(document);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QWidget;
    BuildHead(head);
    layout->addWidget(head);
    pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pages"));
    // The order has to match the page enum (`pgSech` to `pgCoords`), because `showhide` addresses
    // pages by those indices.
    const char* titles[] = {"Сечи",  "Дървесен вид", "Бъдещ състав", "Предназначение",
                            "Почви", "Други данни",  "Координати"};
    for (int i = 0; i < 7; ++i)
        pages->addTab(BuildPage(i), Q(titles[i]));
    layout->addWidget(pages, 1);

    auto* foot = new QHBoxLayout;
    MakeRecordButtons(this, bFirst, bPrior, bNext, bLast, [this](int which) { NavClick(which); });
    for (QPushButton* b : {bFirst, bPrior, bNext, bLast})
        foot->addWidget(b);
    bShow = NamedButton("Покажи подотдел", "bShow");
    bTaks = NamedButton("Таксационно описание", "bTaks");
    bNew = NamedButton("Нов", "bNew");
    bDelete = NamedButton("Изтриване", "bDelete");
    bRenumber = NamedButton("Преномериране", "bRenumber");
    bSave = NamedButton("Запис", "bSave");
    bExit = NamedButton("Изход", "bExit");
    for (QPushButton* b : {bShow, bTaks, bNew, bDelete, bRenumber, bSave, bExit})
        foot->addWidget(b);
    layout->addLayout(foot);

    connect(bShow, &QPushButton::clicked, this, &TfPodotdeli::bShowClick);
    connect(bTaks, &QPushButton::clicked, this,
            [this] { RunOverRecord([this] { RunReportWindows(11, &doc_, {}, 0, this); }); });
    connect(bNew, &QPushButton::clicked, this, &TfPodotdeli::bNewClick);
    connect(bDelete, &QPushButton::clicked, this, &TfPodotdeli::bDeleteClick);
    connect(bRenumber, &QPushButton::clicked, this, &TfPodotdeli::bRenumberClick);
    connect(bSave, &QPushButton::clicked, this, &TfPodotdeli::bSaveClick);
    // `reject` ends in `done`, which runs the leaving checks, so this button can still leave the
    // form open.
    connect(bExit, &QPushButton::clicked, this, [this] {
        WriteContourFlags();
        reject();
    });

    // The module's tables stay open between forms: the form shows them as they are now, also
    // when another program put a new file in place since they were read (else the old rows
    // until the next drawing read the new file under the form).
    dm_.ReadChangedTables({&dm_.tpo, &dm_.tDV, &dm_.tCO, &dm_.tOtdeli});
    // Position on the key.
    const std::string o(Trim(otdel)), p(Trim(pod));
    // Both numbers are needed for a search: a compartment given without a sub-compartment opens
    // the first row.
    if (!o.empty() && !p.empty()) {
        if (!GotoKey(OtdelKey(o), PodKey(p))) {
            ShowMessageBg(W1251("Не е намерен запис за Отдел:") + otdel + W1251(" подотдел:") + pod);
            dm_.tpo.First();
        }
    } else {
        dm_.tpo.First();
    }
    // A refusal because another program deleted or changed the row names the sub-compartment
    // the form showed.
    auto shown = [this] { return "Подотдел " + Win1251ToUtf8(TrimSpaces(lastOtdel_) + "/" + TrimSpaces(lastPod_)); };
    // The lambda captures `this` and not the two texts, so the name it gives follows later moves
    // instead of staying on the row first opened.
    lostRow_ = std::make_unique<tlostrowguard>(*this, dm_.tpo, shown);
}

// The guard refers to this form and goes first. The check boxes still exist here, as Qt deletes
// child widgets later, in the base destructor; the document must outlive the form for the flags to
// be written.
TfPodotdeli::~TfPodotdeli() {
    lostRow_.reset();
    WriteContourFlags();
}

bool TfPodotdeli::CloseIfRowGone() {
    return lostRow_->CloseIfGone();
}

std::string TfPodotdeli::Code() const {
    return dm_.Prefix();
}

std::string TfPodotdeli::Folder() const {
    return dm_.tpo.DatabaseName();
}

// The keys go to the search as given, so callers bring them to the table's padded form. An
// `out_of_range` from the search counts as not found, which leaves callers a single failure to
// handle.
bool TfPodotdeli::GotoKey(const std::string& otdel, const std::string& pod) {
    if (!dm_.tpo.Active()) return false;
    try {
        return dm_.tpo.Locate("OTDEL;POD", {otdel, pod});
    } catch (const std::out_of_range&) {
        return false;
    }
}

// Loads the lists and the row on the first show only; showing the form again after it was hidden
// does not reload it.
void TfPodotdeli::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    fillcb1();
    podotdeliscroll();
    NavEnable();
    lastOtdel_ = Text(cbo);
    if (auto* p = FindStateItemAs<twinstatetab>(Engine().FormPlacements, "fPodotdeli")) {
        QtPlacementForm form(this);
        QtPlacementPages tabs(pages);
        p->ApplyToForm(form, tabs);
    }
    // The restored page may be one the current layout hides. The walk goes on to the next visible
    // page, wrapping at the end: in the reduced layout 0 passes 1 and 2 and stops at 3. `guard`
    // ends it after one full round even if no page is visible.
    for (int guard = 0; guard < pages->count() && !pages->isTabVisible(pages->currentIndex()); ++guard)
        pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count());
}

void TfPodotdeli::NavEnable() {
    EnableRecordButtons(dm_.tpo, bFirst, bPrior, bNext, bLast);
}

// Offers only compartments that have at least one sub-compartment. Trailing blanks are ignored in
// the comparison, but the item keeps the table's own text, so a picked item can serve as a key
// unchanged.
void TfPodotdeli::fillcb1() {
    cbo->clear();
    if (!dm_.tOtdeli.Active()) return;
    std::set<std::string> withPods;
    if (dm_.tpo.Active())
        for (const std::string& s : FieldTexts(dm_.tpo, "OTDEL"))
            withPods.insert(std::string(TrimRight(s)));
    std::vector<std::string> items;
    for (const std::string& s : FieldTexts(dm_.tOtdeli, "OTDEL"))
        if (withPods.count(std::string(TrimRight(s)))) items.push_back(s);
    AddSorted(cbo, std::move(items));
}

// Reads `tOTPOD` as it stands and selects no compartment itself; both callers locate `tOtdeli`
// first.
void TfPodotdeli::fillcb2() {
    cbpo->clear();
    if (!dm_.tOTPOD.Active()) return;
    AddSorted(cbpo, FieldTexts(dm_.tOTPOD, "POD"));
}

// Returns true only when the layout really switched, which tells `podotdeliscroll` to bring back
// that layout's page. The first three pages change together, so the state of `pgCO` stands for all
// of them and must be tested before it is set.
bool TfPodotdeli::showhide() {
    const tpodlayout layout = PodLayoutOf(Text(cbpo));
    if (layout == tpodlayout::Unchanged) return false;
    const bool full = layout == tpodlayout::Full;
    pages->setTabVisible(pgSech, full);
    pages->setTabVisible(pgDV, full);
    if (pages->isTabVisible(pgCO) == full) return false;
    pages->setTabVisible(pgCO, full);
    fullLayout_ = full;
    return true;
}

void TfPodotdeli::podotdeliscroll() {
    const bool has = dm_.tpo.Active() && dm_.tpo.HasRecord();
    const std::string otdel = has ? FieldText(dm_.tpo, "OTDEL") : std::string();
    const std::string pod = has ? FieldText(dm_.tpo, "POD") : std::string();
    // 1-2. The number lists.
    SetText(cbo, otdel);
    // The list is filled only when the compartment changes: going from 5/1 to 5/2 keeps it, from
    // 5/2 to 6/1 fills it. The comparison must come before `lastOtdel_` is overwritten below.
    if (otdel != lastOtdel_) {
        if (dm_.tOtdeli.Active()) (void)dm_.tOtdeli.Locate("OTDEL", {otdel});
        fillcb2();
    }
    lastOtdel_ = otdel;
    SetText(cbpo, pod);
    // 3-4. The page layout.
    if (pages->isTabVisible(pgSech))
        ForestRun().FullLayoutPage = pages->currentIndex();
    else
        ForestRun().ReducedLayoutPage = pages->currentIndex();
    // The current page was stored just above under the layout still showing. After this call it
    // would be filed under the wrong layout, and each layout would lose its own remembered page.
    if (showhide()) {
        const int page = fullLayout_ ? ForestRun().FullLayoutPage : ForestRun().ReducedLayoutPage;
        if (page >= 0 && page < pages->count() && pages->isTabVisible(page)) pages->setCurrentIndex(page);
    }
    if (!pages->isTabVisible(pages->currentIndex()))
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i)) {
                pages->setCurrentIndex(i);
                break;
            }
    // 5. The row lists.
    setdv(otdel, pod);
    setfuturemembers(PadWithText(otdel, 5, " "), pod);
    // 6-7. The map.
    if (has) doc_.GotoOtdelPod(MapTextOfKey(otdel), MapTextOfKey(pod), true);
    // Without a row or a current contour both boxes are cleared, so they do not go on showing the
    // previous contour's flags.
    const tcontour* contour = has ? doc_.CurPod : nullptr;
    cbSelected->setChecked(contour && contour->Selected);
    cbShowArea->setChecked(contour && contour->ShowArea);
    // 8. Natura.
    cbNaturaB->setChecked(has && dm_.tpo.FindField("NATURAB") && dm_.tpo.FieldByName("NATURAB").AsInteger() == 1);
    cbNaturaH->setChecked(has && dm_.tpo.FindField("NATURAH") && dm_.tpo.FieldByName("NATURAH").AsInteger() == 1);
    // 9. Caption.
    if (doc_.Gs) doc_.Gs->FollowIdentity();
    setWindowTitle(FromAnsi(PodFormCaption(otdel, pod, orgKind_, doc_.Gs.get())));
    // 10-11.
    lastPod_ = pod;
    // The new baseline is taken at every load; without it the next change question would compare
    // this row with the one left behind.
    saved_.clear();
    if (has) SaveRecordValues(tdatasetaccess(dm_.tpo), saved_);
    // 12-13. The vertex list.
    if (has)
        PodPointsToGrid(doc_, MapTextOfKey(otdel), MapTextOfKey(pod), false, *grid_);
    else
        vertices->setRowCount(0);
    // Signals stay blocked to the end of the function, so copying the setting into the box is not
    // taken for a click by the user.
    const QSignalBlocker block(cbGeo);
    cbGeo->setChecked(Engine().ShowGeoCoords);
}

// Writes to whichever contour is current, so it has to run before the map moves; afterwards the
// flags would land on another contour.
void TfPodotdeli::WriteContourFlags() {
    if (!doc_.CurPod) return;
    doc_.CurPod->Selected = cbSelected->isChecked() ? 1 : 0;
    doc_.CurPod->ShowArea = cbShowArea->isChecked() ? 1 : 0;
}

// Posts the whole row, typed fields included, and not just the two flags. True means the caller
// may go on; false means the error was shown.
bool TfPodotdeli::PostNatura() {
    // Without a current row (an empty project) there is nothing to write.
    if (!dm_.tpo.Active() || !dm_.tpo.HasRecord() || !dm_.tpo.FindField("NATURAB")) return true;
    // A positive zone number overrides the box: with 12 in `ZONANB` the flag becomes 1 even when
    // the box is clear. Both zone edits must exist, as they are used without a check.
    int b = cbNaturaB->isChecked() ? 1 : 0;
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANB")->text())) > 0) b = 1;
    int h = cbNaturaH->isChecked() ? 1 : 0;
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANH")->text())) > 0) h = 1;
    tfield& fb = dm_.tpo.FieldByName("NATURAB");
    tfield& fh = dm_.tpo.FieldByName("NATURAH");
    // A blank flag is 0: writing 0 over it would count as a change of the row.
    Status st;
    if (fb.AsInteger() != b || fh.AsInteger() != h) {
        st = dm_.tpo.Edit();
        if (st.ok() && fb.AsInteger() != b) st = fb.SetAsInteger(b);
        if (st.ok() && fh.AsInteger() != h) st = fh.SetAsInteger(h);
    }
    // Reached also when neither flag differs: a row already in edit because of typed fields is
    // posted here.
    if (st.ok() && dm_.tpo.State() == tdatasetstate::Edit) st = dm_.tpo.Post();
    if (!st.ok()) {
        ShowError(st);
        return false;
    }
    return true;
}

// False means stay on this row. The row is checked for deletion before the post, and the post
// comes before the question so that the comparison with `saved_` sees the typed values and the
// derived flags.
bool TfPodotdeli::podotdelibeforescroll() {
    WriteContourFlags();
    if (CloseIfRowGone()) return false;
    if (!dm_.tpo.Active() || !dm_.tpo.HasRecord()) return true;
    // A value the table refused keeps the row in edit and the form where it is.
    if (!PostNatura()) return false;
    return ConfirmRecordChanges(dm_.tpo, saved_, [this] { return PodChangeQuestion(Text(cbo), Text(cbpo)); });
}

void TfPodotdeli::undoeditpodotdel() {
    RestoreRecord(dm_.tpo, saved_);
}

// Reopens the species list for one key. Folder and statement are set anew each time, so the query
// follows the project `dm_` points at; the compartment is padded to five characters to match the
// table's keys.
void TfPodotdeli::setdv(const std::string& otdel, const std::string& pod) {
    if (Trim(otdel).empty() || Trim(pod).empty()) return;
    tquery& q = dm_.qDV;
    q.Close();
    q.SetDatabaseName(Folder());
    q.SetSQL(RowListSelect(trowlist::dv, Code()));
    q.SetParam(1, PadWithText(otdel, 5, " "));
    q.SetParam(2, pod);
    ShowError(q.Open());
}

// Works as `setdv` does, over the future-composition rows in `qCO`.
void TfPodotdeli::setfuturemembers(const std::string& otdel, const std::string& pod) {
    if (Trim(otdel).empty() || Trim(pod).empty()) return;
    tquery& q = dm_.qCO;
    q.Close();
    q.SetDatabaseName(Folder());
    q.SetSQL(RowListSelect(trowlist::co, Code()));
    q.SetParam(1, PadWithText(otdel, 5, " "));
    q.SetParam(2, pod);
    ShowError(q.Open());
}

// Asks by folder, code and table name and not through the `tpo` cursor, so the form stays on its
// row while a number is tested.
bool TfPodotdeli::podexists(const std::string& otdel, const std::string& pod) {
    return PodExists({Folder(), Code(), dm_.tpo.TableName()}, otdel, pod);
}

// Only sets the boxes and never clears them, in line with `PostNatura`: a zone number forces the
// flag, but its absence says nothing about it.
void TfPodotdeli::setcheckboxes() {
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANH")->text())) > 0) cbNaturaH->setChecked(true);
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANB")->text())) > 0) cbNaturaB->setChecked(true);
}

void TfPodotdeli::NavClick(int which) {
    if (!podotdelibeforescroll()) return;
    NavigateRecords(dm_.tpo, which, bFirst, bPrior, bNext, bLast);
    podotdeliscroll();
}

// Goes to the first sub-compartment listed for the compartment. Typed text is padded to key form,
// while a picked item already has it. When the pair is not found the bookmark brings the cursor
// back, and the reload shows that row's numbers again.
void TfPodotdeli::cboChosen(const std::string& text, bool typed) {
    const std::string key = typed ? PadWithText(Trim(text), 5, " ") : text;
    const tbookmark saved = dm_.tpo.GetBookmark();
    if (dm_.tOtdeli.Active()) (void)dm_.tOtdeli.Locate("OTDEL", {key});
    fillcb2();
    const std::string pod = cbpo->count() > 0 ? ToAnsi(cbpo->itemText(0)) : std::string();
    if (!GotoKey(key, pod) && saved) (void)dm_.tpo.GotoBookmark(saved);
    podotdeliscroll();
    showhide();
}

// The search result is ignored on purpose of the reload: when the key is absent the cursor has not
// moved, and `podotdeliscroll` puts the old number back in the list box.
void TfPodotdeli::cbpoChosen(const std::string& text) {
    (void)GotoKey(PadWithText(Trim(Text(cbo)), 5, " "), text);
    podotdeliscroll();
}

// Gives one entry per row in row order, so that `current` can index the result. A value that is
// not a number becomes 0 instead of being skipped: 1, blank, 3 gives {1, 0, 3}. `current` is -1
// when the list is closed.
std::vector<int32_t> TfPodotdeli::ListNumbers(tdataset& list, int& current) {
    std::vector<int32_t> numbers;
    current = list.Active() ? list.RecNo() : -1;
    if (!list.Active()) return numbers;
    tfield* f = list.FindField("NUMBER");
    if (!f) return numbers;
    for (int i = 0, n = list.RecordCount(); i < n; ++i) {
        const DbfValue v = list.ValueAt(i, *f);
        const double* d = std::get_if<double>(&v);
        numbers.push_back(d ? static_cast<int32_t>(*d) : 0);
    }
    return numbers;
}

void TfPodotdeli::CopyToClipboard() {
    const int row = vertices->currentRow();
    // The row only decides whether to copy: -1 (no current row) and row 0 do nothing, any other
    // copies from the whole grid.
    if (row < 1) return;
    QApplication::clipboard()->setText(FromAnsi(VertexClipboardText(*grid_, grid_->RowCount())));
}

// The view points into `grid_` without owning it, so it must not outlive the form. Sizes and
// column widths come from the widget at the time of the call, which carries the user's own widths
// into the exports.
tgridview TfPodotdeli::VertexView() const {
    tgridview view{grid_.get(), vertices->columnCount(), vertices->rowCount(), {}};
    for (int c = 0; c < view.cols; ++c)
        view.colWidths.push_back(vertices->columnWidth(c));
    return view;
}

// Names the row loaded last, not what may be half typed in the number boxes.
std::string TfPodotdeli::VertexTitle() const {
    return W1251("Координати на точки за отдел ") + TrimSpaces(lastOtdel_) + W1251(" подотдел номер ") +
           TrimSpaces(lastPod_);
}

bool TfPodotdeli::ExportExcel() {
    // A star of the keys becomes a blank, so "*1" gives "1" in the file name.
    auto unstar = [](std::string text) {
        std::replace(text.begin(), text.end(), '*', ' ');
        return TrimSpaces(text);
    };
    const std::string otdel = unstar(lastOtdel_), pod = unstar(lastPod_);
    // Has to precede the reading of `code` and `name` below, which are then taken from the
    // refreshed identity.
    if (doc_.Gs) doc_.Gs->FollowIdentity();
    const std::string code = doc_.Gs ? TrimSpaces(doc_.Gs->code) : std::string();
    const std::string name = doc_.Gs ? doc_.Gs->name : std::string();
    const std::string header =
        W1251("Координати на точки за отдел номер ") + otdel + W1251(" подотдел ") + pod + W1251(" в ") + name;
    // Code 123 with keys "*1" and "2" proposes "123o1p2coor"; without `Gs` the code is empty and
    // the name starts at "o". Only this name is converted to UTF-8, the other texts stay
    // Windows-1251.
    return ExportGridToExcelLeDialog(this, VertexView(), doc_.FileName, header,
                                     Win1251ToUtf8(code + "o" + otdel + "p" + pod + "coor"), 0, code, name);
}

std::string TfPodotdeli::ExportWord() {
    return StringGridToWordDialog(this, VertexView(), VertexTitle(), doc_.FileName, "pod_coo.rtf");
}

bool TfPodotdeli::ExportText() {
    return StringGridToTextFileDialog(doc_.FileName, "pod_coo.txt", VertexView(), {1, 2, 3, 4}, VertexTitle());
}

void TfPodotdeli::bShowClick() {
    if (CloseIfRowGone()) return;
    if (dm_.tpo.HasRecord()) doc_.GotoOtdelPod(MapTextOfKey(lastOtdel_), MapTextOfKey(lastPod_), true);
}

void TfPodotdeli::bSaveClick() {
    if (CloseIfRowGone()) return;
    if (!PostNatura()) {
        (void)CloseIfRowGone(); // the post found the row gone
        return;
    }
    // Calls the base directly: the user chose to save, so the change question in this class's
    // `done` is passed over. The contour flags are written by the destructor.
    QDialog::done(QDialog::Accepted);
}

// Any result but acceptance must pass the leaving checks, and a refusal keeps the form open.
// `Closing` exempts a form shut because its row is gone, which has nothing left to ask about. The
// placement is read while the form is still up.
void TfPodotdeli::done(int result) {
    if (result != QDialog::Accepted && !lostRow_->Closing() && !podotdelibeforescroll()) return;
    if (auto* p = FindStateItemAs<twinstatetab>(Engine().FormPlacements, "fPodotdeli")) {
        QtPlacementForm form(this);
        QtPlacementPages tabs(pages);
        p->ReadFromForm(form, tabs);
    }
    QDialog::done(result);
}

void TfPodotdeli::bOtdelClick() {
    // The form steps aside while the compartment form is up and comes back after it.
    const std::string otdel = lastOtdel_;
    RunOverRecord([this, otdel] {
        RunHidden(this, [this, otdel] { ForestDialogs().OpenOtdelForm(this, doc_, OtdelKey(Trim(otdel))); });
    });
}

void TfPodotdeli::RunOverRecord(const std::function<void()>& command) {
    WriteContourFlags();
    if (CloseIfRowGone()) return;
    // What was typed goes into this row now, not into whatever row stands here afterwards; a
    // value the table refuses keeps the form as it is.
    if (!PostNatura()) return;
    const bool has = dm_.tpo.Active() && dm_.tpo.HasRecord();
    const std::string otdel = has ? FieldText(dm_.tpo, "OTDEL") : std::string();
    const std::string pod = has ? FieldText(dm_.tpo, "POD") : std::string();
    // Two snapshots are needed: a field loaded as 5 and typed to 7 is 5 in `kept` and 7 in
    // `before`. That difference marks it as the user's change and sets it apart from fields the
    // command writes.
    const RecordValues kept = saved_;
    RecordValues before;
    if (has) SaveRecordValues(tdatasetaccess(dm_.tpo), before);
    command();
    // The command may have written, renumbered or deleted the row: come back by key.
    (void)dm_.tpo.Refresh();
    (void)dm_.tOtdeli.Refresh();
    const bool back = has && GotoKey(otdel, pod);
    // A row renumbered by the command is no longer under its old key, so it too ends on the first
    // row.
    if (!back) dm_.tpo.First();
    fillcb1();
    // Forces the sub-compartment list to be filled again even for the same compartment, as the
    // command may have added or removed some.
    lastOtdel_.clear();
    podotdeliscroll();
    // Only for the same key: after a fall back to the first row the old snapshots belong to
    // another record, and the baseline just loaded stands.
    if (back) saved_ = RebaseRecordValues(kept, before, saved_);
    NavEnable();
}

} // namespace qm
