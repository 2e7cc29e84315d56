/*
 * A form over the compartment table shows one row with its sub-compartments and runs reports,
 * renumbering and deletion on it. After a move, otdeliscroll redraws what is not bound to a field,
 * takes the map to the compartment and stores the row's values in saved_. Before navigation or a
 * close without saving, otdelibeforescroll posts what was typed and asks about changes against
 * saved_. Commands that open other windows run through RunOverRecord, which finds the row again by
 * its key afterwards. The tables belong to the shared data module, so handlers first ask lostRow_
 * whether the row still exists.
 */
#include "forest/forms/otdeli.h"

#include "forest/forestsql.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/recordnav.h"
#include "forest/forms/searchresults.h"
#include "forest/numbering.h"
#include "forest/podtexts.h"

#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/forest/keys.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/kml/kmlwriter.h"
#include "platform/dataset/datasetaccess.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dataset/forms/fieldbinders.h"
#include "reports/forms/reportwindows.h"
#include "reports/sketchsettings.h"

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

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string Text(const QComboBox* c) {
    return ToAnsi(c->currentText());
}

void ShowError(const Status& st) {
    if (!st.ok()) MessageBoxBg(st.message(), mtError, mbOK, 0);
}

// Digits, Backspace, Tab, Enter and blank pass the number list; anything else is dropped
// with a message.
class tdigitlist : public QObject {
public:
    using QObject::QObject;
    // Returning false hands the key on, true swallows it. Keys that produce no text, such as the
    // arrows, have to pass before the digit test, which would otherwise refuse them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        if (t.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return false;
        // Control combinations can carry a control character as their text, so they are let
        // through before the digit test; otherwise Ctrl+C would bring up the message.
        if (key->modifiers() & Qt::ControlModifier) return false;
        if (t.size() == 1 && (t[0].isDigit() || t[0] == QLatin1Char(' '))) return false;
        ShowPlainMessage(W1251("Това поле може да съдържа само цифри (0 - 9)"));
        if (auto* w = qobject_cast<QWidget*>(watched)) w->setFocus();
        return true;
    }
};

} // namespace

TfOtdeli::TfOtdeli(QWidget* owner, const std::string& otdel, tafile& document)
    : QDialog(owner), doc_(document), dm_(*_DMData) {
    setObjectName(QStringLiteral("fOtdeli"));
    // Enter moves between the fields; no button but one with the focus takes it.
    KeepEnterFromButtons(this);
    orgKind_ = DocumentOrgKind(document);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    cb = new QComboBox;
    cb->setObjectName(QStringLiteral("cb"));
    cb->setEditable(true);
    // The list mirrors the table's numbers, so typed text must not become an item of its own;
    // fillcb alone fills it.
    cb->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(new QLabel(Q("Oтдел")), 0, 0);
    grid->addWidget(cb, 0, 1);
    auto* eArea = new QLineEdit;
    auto* eXa = new QLineEdit;
    eArea->setReadOnly(true);
    eXa->setReadOnly(true);
    new DataEditBinder(eArea, &dm_.tOtdeli, "AREA");
    new DataEditBinder(eXa, &dm_.tOtdeli, "XA");
    grid->addWidget(new QLabel(Q("Площ (кв. м)")), 0, 2);
    grid->addWidget(eArea, 0, 3);
    grid->addWidget(new QLabel(Q("Площ (ха)")), 0, 4);
    grid->addWidget(eXa, 0, 5);
    cbSelected = new QCheckBox(Q("Избран"));
    grid->addWidget(cbSelected, 0, 6);
    bKml = NamedButton("KML", "bKml");
    grid->addWidget(bKml, 0, 7);

    // Builds one row for a code field: an edit bound to the field and, where a code list is
    // available, a lookup combo bound to the same field. The list is either passed as a table or
    // named by ds and taken from _dmNom. SL gives neither and gets the edit alone, and so do VT
    // and PO when _dmNom is null.
    auto code = [&](int row, const char* caption, const char* field, const char* ds, const char* key, tdataset* list) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("e") + QString::fromLatin1(field));
        new DataEditBinder(e, &dm_.tOtdeli, field);
        LabelBoundField(&dm_.tOtdeli, field, Q(caption));
        InstallKeyFilter(e, KeyFilterKind::Digits);
        grid->addWidget(new QLabel(Q(caption)), row, 0);
        grid->addWidget(e, row, 1);
        if (!list && ds && _dmNom) list = _dmNom->DataSource(ds);
        if (list && key) {
            auto* combo = new QComboBox;
            grid->addWidget(combo, row, 2, 1, 3);
            auto* lookup = new DataLookupCombo(combo, list, key, std::string(key) + ";NAME", 1);
            lookup->BindField(&dm_.tOtdeli, field);
            connect(e, &QLineEdit::editingFinished, lookup,
                    [e, lookup] { lookup->SetKeyValue(static_cast<double>(ValIntTrim4(ToAnsi(e->text())))); });
        }
        return e;
    };
    eVT = code(1, "Вид територия", "VT", "dsNVT", "VT", nullptr);
    eTU = code(2, "Горско-стопан ски участък", "TU", nullptr, "TU", &dm_.tTU);
    auto* bTU = NamedButton("...", "bTU");
    grid->addWidget(bTU, 2, 5);
    connect(bTU, &QPushButton::clicked, this, &TfOtdeli::bTUClick);
    // The last name is the key column in the code list, which here differs from the field of the
    // row: PO is looked up under OP.
    ePO = code(3, "Пож. опасност", "PO", "dsNPOP", "OP", nullptr);
    eSL = code(4, "Стоп. лист", "SL", nullptr, nullptr, nullptr);
    lCount = new QLabel;
    lCount->setObjectName(QStringLiteral("lCount"));
    grid->addWidget(new QLabel(Q("Брой подотдели")), 5, 0);
    grid->addWidget(lCount, 5, 1);
    layout->addLayout(grid);
    cb->installEventFilter(new tdigitlist(this));
    // Enter moves to the typed compartment, as leaving the list does, and on to the
    // territory kind.
    InstallEnterAction(cb, [this] {
        cbChosen(Text(cb));
        eVT->setFocus();
    });

    gridPods = new QTableView;
    gridPods->setObjectName(QStringLiteral("gridPods"));
    auto* model = new TitledDataSetModel(gridPods);
    model->SetDataSet(&dm_.tOTPOD);
    model->SetTitledColumns({{"POD", "Подотдел"},
                             {"VGNAME", "Вид гори"},
                             {"vpname", "Вид подотдел"},
                             {"SECH", "Сеч"},
                             {"LAREA", "Площ по док."},
                             {"vtname", "Вид територия"}});
    gridPods->setModel(model);
    gridPods->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPods->setEditTriggers(QAbstractItemView::NoEditTriggers);
    new DataGridLink(gridPods, model);
    InstallWheelToArrowKeys(gridPods);
    connect(gridPods, &QTableView::doubleClicked, this, &TfOtdeli::OpenPod);
    layout->addWidget(gridPods, 1);

    auto* foot = new QHBoxLayout;
    MakeRecordButtons(this, bFirst, bPrior, bNext, bLast, [this](int which) { NavClick(which); });
    bExit = NamedButton("Изход", "bExit");
    bShowOtdel = NamedButton("Извеждане отдел", "bShowOtdel");
    bPreOtdel = NamedButton("Предотделен лист", "bPreOtdel");
    bSketch = NamedButton("Схема", "bSketch");
    bNew = NamedButton("Нов", "bNew");
    bDelete = NamedButton("Изтриване", "bDelete");
    bRenumber = NamedButton("Преномериране", "bRenumber");
    bSave = NamedButton("Запис", "bSave");
    bPlan = NamedButton("Планиметражна ведомост", "bPlan");
    for (QPushButton* b :
         {bFirst, bPrior, bNext, bLast, bExit, bShowOtdel, bPreOtdel, bSketch, bNew, bDelete, bRenumber, bSave, bPlan})
        foot->addWidget(b);
    layout->addLayout(foot);
    // reject() ends in this class's done(), which may ask about changes and keep the form open.
    connect(bExit, &QPushButton::clicked, this, [this] {
        WriteSelected();
        reject();
    });
    connect(bShowOtdel, &QPushButton::clicked, this, [this] {
        if (CloseIfRowGone()) return;
        if (dm_.tOtdeli.HasRecord()) doc_.GotoOtdelPod(MapTextOfKey(FieldText(dm_.tOtdeli, "OTDEL")), {}, true);
    });
    connect(bPreOtdel, &QPushButton::clicked, this,
            [this] { RunOverRecord([this] { RunReportWindows(10, &doc_, {}, 0, this); }); });
    connect(bSketch, &QPushButton::clicked, this, [this] {
        if (CloseIfRowGone() || !dm_.tOtdeli.HasRecord()) return;
        SkicaSettings().Current = 0; // the compartment template
        const std::string shown = FieldText(dm_.tOtdeli, "OTDEL");
        RunOverRecord([this, shown] { RunReportWindows(12, &doc_, shown, 0, this); });
    });
    // The planimetry sheet equalises the compartment: it writes this row and its
    // sub-compartments' rows.
    connect(bPlan, &QPushButton::clicked, this,
            [this] { RunOverRecord([this] { RunReportWindows(14, &doc_, {}, 0, this); }); });
    connect(bKml, &QPushButton::clicked, this, [this] {
        if (CloseIfRowGone()) return;
        if (doc_.CurOtdel) (void)ShowKmlOfOtdel(*doc_.CurOtdel, doc_.Origin.X, doc_.Origin.Y, doc_.CoordSystem);
    });
    connect(bNew, &QPushButton::clicked, this, &TfOtdeli::bNewClick);
    connect(bDelete, &QPushButton::clicked, this, &TfOtdeli::bDeleteClick);
    connect(bRenumber, &QPushButton::clicked, this, &TfOtdeli::bRenumberClick);
    connect(bSave, &QPushButton::clicked, this, &TfOtdeli::bSaveClick);
    // A pick from the list and leaving the edit both arrive in cbChosen, so it can run twice for
    // one choice; the second run looks up the same number again.
    connect(cb, &QComboBox::activated, this, [this](int) { cbChosen(Text(cb)); });
    connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbChosen(Text(cb)); });

    // As the sub-compartment form: the module's open tables as they are on disk now.
    dm_.ReadChangedTables({&dm_.tOtdeli, &dm_.tOTPOD, &dm_.tTU});
    fillcb();
    const std::string o(Trim(otdel));
    if (!o.empty()) {
        // fillcb has moved the table, so the starting row is set only after it. The form stands on
        // the last row before the search, whose result is not checked.
        dm_.tOtdeli.Last();
        (void)dm_.tOtdeli.Locate("OTDEL", {OtdelKey(o)});
    } else {
        dm_.tOtdeli.First();
    }
    // entered_ is the number cbChosen falls back to when the edit is left blank; shownOtdel_ is
    // the one the lost-row message names.
    entered_ = FieldText(dm_.tOtdeli, "OTDEL");
    shownOtdel_ = entered_;
    // A refusal because another program deleted or changed the row names the compartment the
    // form showed.
    auto shown = [this] { return "Отдел " + Win1251ToUtf8(TrimSpaces(shownOtdel_)); };
    // Created last, once the table stands on its row. The callback reads shownOtdel_ when it is
    // called, so it names the compartment shown at that time and not the one the form opened with.
    lostRow_ = std::make_unique<tlostrowguard>(*this, dm_.tOtdeli, shown);
}

TfOtdeli::~TfOtdeli() {
    // The guard refers to this form and its callback reads shownOtdel_, so it goes before they do.
    // The check box is still alive for WriteSelected, because Qt deletes child widgets later, in
    // the base class destructor.
    lostRow_.reset();
    WriteSelected();
}

std::string TfOtdeli::Folder() const {
    return dm_.tOtdeli.DatabaseName();
}

void TfOtdeli::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fOtdeli")) {
        QtPlacementForm form(this);
        p->ApplyToForm(form);
    }
    // otdeliscroll replaces saved_, so it runs at the first show and not when the form reappears
    // after RunHidden. Otherwise the values to compare with would be lost before RunOverRecord can
    // carry them over.
    if (firstShow_) {
        firstShow_ = false;
        otdeliscroll();
    }
    NavEnable();
}

void TfOtdeli::NavEnable() {
    EnableRecordButtons(dm_.tOtdeli, bFirst, bPrior, bNext, bLast);
}

// Reloads the list and leaves the table on its last row. A caller that cares about the current row
// must move back to it afterwards and then call otdeliscroll to redraw.
void TfOtdeli::fillcb() {
    cb->clear();
    if (!dm_.tOtdeli.Active()) return;
    AddSorted(cb, FieldTexts(dm_.tOtdeli, "OTDEL"));
    dm_.tOtdeli.Last();
}

// Brings the unbound controls, the map and saved_ into line with the current row; call it after a
// move. Without a record the number is empty, the count is 0, the box is unchecked and saved_
// stays empty, while the map and shownOtdel_ keep their last compartment.
void TfOtdeli::otdeliscroll() {
    const bool has = dm_.tOtdeli.Active() && dm_.tOtdeli.HasRecord();
    const std::string otdel = has ? FieldText(dm_.tOtdeli, "OTDEL") : std::string();
    cb->setEditText(FromAnsi(otdel));
    if (doc_.Gs) doc_.Gs->FollowIdentity();
    setWindowTitle(FromAnsi(OtdelFormCaption(otdel, orgKind_, doc_.Gs.get())));
    lCount->setText(QString::number(dm_.tOTPOD.Active() && has ? dm_.tOTPOD.RecordCount() : 0));
    if (has) {
        shownOtdel_ = otdel;
        Engine().CurrentOtdelNumber = otdel;
        doc_.GotoOtdelPod(MapTextOfKey(otdel), {}, true);
    }
    // Read after GotoOtdelPod, because the mark belongs to the map's current compartment, which
    // that call may change.
    cbSelected->setChecked(has && doc_.CurOtdel && doc_.CurOtdel->Selected);
    bPreOtdel->setEnabled(otdel.find('*') == std::string::npos);
    // From here on the row's present values count as unchanged. A caller that must still ask about
    // earlier edits has to keep a copy of saved_ before the call.
    saved_.clear();
    if (has) SaveRecordValues(tdatasetaccess(dm_.tOtdeli), saved_);
}

// The mark goes to whichever compartment is current in the map, so this must run before the map
// moves; afterwards the box's state would land on the next compartment.
void TfOtdeli::WriteSelected() {
    if (doc_.CurOtdel) doc_.CurOtdel->Selected = cbSelected->isChecked() ? 1 : 0;
}

// Returns true when the caller may leave the row. The mark is written first, while the map still
// stands on this compartment, and the edit is posted before the question, so that the question
// covers what was just typed.
bool TfOtdeli::otdelibeforescroll() {
    WriteSelected();
    if (CloseIfRowGone()) return false;
    if (!dm_.tOtdeli.Active() || !dm_.tOtdeli.HasRecord()) return true;
    if (dm_.tOtdeli.State() == tdatasetstate::Edit) {
        // What the user typed goes into the row first; a refused value keeps the form here.
        const Status st = dm_.tOtdeli.Post();
        if (!st.ok()) {
            ShowError(st);
            return false;
        }
    }
    return ConfirmRecordChanges(dm_.tOtdeli, saved_, [this] { return OtdelChangeQuestion(Text(cb)); });
}

void TfOtdeli::undoeditotdel() {
    RestoreRecord(dm_.tOtdeli, saved_);
}

bool TfOtdeli::podexists(const std::string& otdel, const std::string& pod) {
    return PodExists({Folder(), dm_.Prefix(), dm_.tpo.TableName()}, otdel, pod);
}

void TfOtdeli::NavClick(int which) {
    // A refused value, a lost row or a refused question keeps the table where it is, and the
    // controls are then not redrawn.
    if (!otdelibeforescroll()) return;
    NavigateRecords(dm_.tOtdeli, which, bFirst, bPrior, bNext, bLast);
    otdeliscroll();
}

void TfOtdeli::cbChosen(const std::string& text) {
    if (CloseIfRowGone()) return;
    const std::string t(Trim(text));
    // The number is padded with blanks to five characters to match the stored key, so "12" gets
    // three of them. Blank text stands for the number last entered.
    const std::string key = t.empty() ? entered_ : PadWithText(t, 5, " ");
    if (dm_.tOtdeli.Active()) (void)dm_.tOtdeli.Locate("OTDEL", {key});
    // Runs whether or not the number was found: the edit then shows the number of the row the
    // table really stands on, not the one typed.
    otdeliscroll();
    entered_ = FieldText(dm_.tOtdeli, "OTDEL");
}

void TfOtdeli::bTUClick() {
    if (CloseIfRowGone() || !dm_.tOtdeli.HasRecord()) return;
    std::string code = ToAnsi(eTU->text()), name;
    // The browser may renumber the units, this row's too: it runs over the row as the
    // form's other commands do.
    bool picked = false;
    RunOverRecord([&] { picked = ForestDialogs().PickNomCode(this, &doc_, code, 1, name); });
    // Also false when RunOverRecord gave up before running the browser, as after a refused post.
    if (!picked) return;
    // The first step that fails ends the chain, and its status is the one shown. saved_ is not
    // taken again here, so the new unit still counts as a change when the user leaves the row.
    Status st = dm_.tOtdeli.Edit();
    if (st.ok()) st = dm_.tOtdeli.FieldByName("TU").SetAsString(code);
    if (st.ok()) st = dm_.tOtdeli.Post();
    ShowError(st);
}

void TfOtdeli::OpenPod() {
    // The keys are copied before the command runs, so the lambda does not depend on where the
    // table stands by then. With no sub-compartment both stay empty, and the form is opened all
    // the same.
    std::string pod, podOtdel;
    if (dm_.tOTPOD.Active() && dm_.tOTPOD.HasRecord()) {
        pod = FieldText(dm_.tOTPOD, "POD");
        podOtdel = FieldText(dm_.tOTPOD, "OTDEL");
    }
    // The form steps aside while the sub-compartment form is up and comes back after it.
    RunOverRecord([this, podOtdel, pod] {
        RunHidden(this, [this, podOtdel, pod] { ForestDialogs().OpenPodForm(this, doc_, podOtdel, pod); });
    });
}

// Runs a command that may change the tables under the form. The mark and the typed text are
// written first, and if the row is gone or the post is refused the command does not run at all.
// Afterwards the tables are read again and the row is looked up by the key it had before.
void TfOtdeli::RunOverRecord(const std::function<void()>& command) {
    WriteSelected();
    if (CloseIfRowGone()) return;
    // What was typed goes into this row now, not into whatever row stands here afterwards; a
    // value the table refuses keeps the form as it is.
    if (!PostTyped()) return;
    const bool has = dm_.tOtdeli.Active() && dm_.tOtdeli.HasRecord();
    const std::string otdel = has ? FieldText(dm_.tOtdeli, "OTDEL") : std::string();
    // Two sets of values are kept: the ones the change question compares with, and the row as the
    // command finds it. Both are needed because otdeliscroll overwrites saved_ below.
    const RecordValues kept = saved_;
    RecordValues before;
    if (has) SaveRecordValues(tdatasetaccess(dm_.tOtdeli), before);
    command();
    // The command may have written, renumbered or deleted the row: come back by key.
    (void)dm_.tOtdeli.Refresh();
    (void)dm_.tOTPOD.Refresh();
    fillcb();
    // If the command deleted or renumbered the row, the old key is not found and the form goes to
    // the first row.
    const bool back = has && dm_.tOtdeli.Locate("OTDEL", {otdel});
    if (!back) dm_.tOtdeli.First();
    otdeliscroll();
    // Keeps the user's own unconfirmed edits apart from what the command wrote. Say the user
    // changed SL from 1 to 2 and the command changed TU from 3 to 4: the comparison should go on
    // from SL 1 and TU 4. On another row the kept values would mean nothing, hence the test of
    // back.
    if (back) saved_ = RebaseRecordValues(kept, before, saved_);
    NavEnable();
}

bool TfOtdeli::PostTyped() {
    // With no edit open there is nothing to post, and that counts as success.
    if (dm_.tOtdeli.State() != tdatasetstate::Edit && dm_.tOtdeli.State() != tdatasetstate::Insert) return true;
    const Status st = dm_.tOtdeli.Post();
    if (!st.ok()) ShowError(st);
    return st.ok();
}

bool TfOtdeli::CloseIfRowGone() {
    return lostRow_->CloseIfGone();
}

void TfOtdeli::bSaveClick() {
    if (CloseIfRowGone()) return;
    if (!PostTyped()) {
        (void)CloseIfRowGone(); // the post found the row gone
        return;
    }
    // The typed values are in the table by now, so the form closes without the change question.
    // The qualified call goes straight to the base class and not through the done() below.
    QDialog::done(QDialog::Accepted);
}

void TfOtdeli::done(int result) {
    // A plain return leaves the dialog open. The question is skipped while the guard is closing
    // the form, because otdelibeforescroll answers false for a lost row and the form could then
    // never close.
    if (result != QDialog::Accepted && !lostRow_->Closing() && !otdelibeforescroll()) return;
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fOtdeli")) {
        QtPlacementForm form(this);
        p->ReadFromForm(form);
    }
    QDialog::done(result);
}

void TfOtdeli::bNewClick() {
    if (CloseIfRowGone()) return;
    std::string otdel;
    if (!ForestDialogs().InputOtdel(this, otdel)) return;
    // A successful search has already moved the table to the existing compartment, so after the
    // message otdeliscroll shows that one.
    if (dm_.tOtdeli.Locate("OTDEL", {otdel})) {
        ShowMessageBg(W1251("В базата данни вече съществува отдел с такъв номер."));
    } else {
        Status st = dm_.tOtdeli.Append();
        if (st.ok()) st = dm_.tOtdeli.FieldByName("OTDEL").SetAsString(otdel);
        // Fields the table does not have are passed over. After a failure st stops the remaining
        // assignments and the post, and Cancel drops the half-filled row.
        for (const std::string& f : NewOtdelZeroFields())
            if (st.ok())
                if (tfield* field = dm_.tOtdeli.FindField(f)) st = field->SetAsInteger(0);
        if (st.ok()) st = dm_.tOtdeli.Post();
        if (!st.ok()) dm_.tOtdeli.Cancel();
        fillcb();
        (void)dm_.tOtdeli.Locate("OTDEL", {otdel});
        // The status is shown last, when the list and the table are consistent again.
        ShowError(st);
    }
    otdeliscroll();
    NavEnable();
}

void TfOtdeli::bDeleteClick() {
    if (CloseIfRowGone() || !dm_.tOtdeli.HasRecord()) return;
    const std::string text = Text(cb);
    if (MessageBoxBg(W1251("Наистина ли желаете да изтриете информацията за отдел ") + text + " ?", mtConfirmation,
                     mbYesNo, 0, mbNo) != mrYes)
        return;
    const tinventory inv{Folder(), dm_.Prefix(), dm_.tpo.TableName()};
    // Tested before the second question and before anything is deleted, so that a table that
    // cannot be written stops the work while all of them are still whole.
    if (Status st = CheckTablesWritable(inv.folder, {inv.poTable, inv.CoTable(), inv.DvTable(), inv.OTable()});
        !st.ok()) {
        ShowError(st);
        return;
    }
    // What was typed into the row goes with it: an edit left open would be posted onto a row
    // no longer there, and refused at every move after.
    dm_.tOtdeli.Cancel();
    // The map follows only tables that took the change: a write that fails leaves both as
    // they were.
    const bool fromMap =
        MessageBoxBg(W1251("Желаете ли информацията за отдел ") + text + W1251(" да бъде изтрита и от графиката?"),
                     mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
    // The key and the position are read now, since the row they come from is about to disappear.
    const std::string otdel = FieldText(dm_.tOtdeli, "OTDEL");
    const int at = dm_.tOtdeli.RecNo();
    Status st = DeleteOtdelRows(inv, otdel);
    if (st.ok() && fromMap) (void)doc_.DeleteOtdel(MapTextOfKey(text));
    if (fromMap) st = MapLeftAsItWas(st);
    (void)dm_.tOtdeli.Refresh();
    (void)dm_.tpo.Refresh();
    (void)dm_.tOTPOD.Refresh();
    fillcb();
    // The next row moves up into the deleted place: after deleting row 5 of 8 the form shows the
    // former row 6. After deleting row 8 of 8 there is no row 8 left, and the form takes the last
    // one.
    if (!dm_.tOtdeli.MoveToRecNo(at)) dm_.tOtdeli.Last();
    otdeliscroll();
    NavEnable();
    ShowError(st);
}

void TfOtdeli::bRenumberClick() {
    if (CloseIfRowGone() || !dm_.tOtdeli.HasRecord()) return;
    // What was typed goes into the row before the tables change its number under the edit
    // (posted afterwards, it would be refused and the form left on the old number); the
    // change question still asks about it on the renumbered row.
    if (!PostTyped()) return;
    // Kept for the same purpose as in RunOverRecord: otdeliscroll replaces saved_ once the row has
    // its new number.
    const RecordValues kept = saved_;
    RecordValues before;
    SaveRecordValues(tdatasetaccess(dm_.tOtdeli), before);
    std::string otdel = Text(cb);
    if (!ForestDialogs().InputOtdel(this, otdel)) return;
    const std::string old = FieldText(dm_.tOtdeli, "OTDEL");
    // The dialog starts with the present number, so confirming it unchanged ends here, before the
    // test below would report the compartment's own number as taken.
    if (otdel == old) return;
    const tinventory inv{Folder(), dm_.Prefix(), dm_.tpo.TableName()};
    // When the number is taken, the form moves to the compartment that has it and changes nothing
    // in the tables.
    if (OtdelExists(inv, otdel)) {
        ShowMessageBg(W1251("В базата данни вече съществува отдел с такъв номер."));
        (void)dm_.tOtdeli.Locate("OTDEL", {otdel});
        otdeliscroll();
        return;
    }
    // The test above looks for the compartment itself; this one covers its sub-compartments under
    // the new number, and is needed only if it has some.
    if (!PodsOfOtdel(inv, old).empty() && OtdelRenumberClashes(inv, old, otdel)) {
        ShowMessageBg(W1251("Отделът вече съществува в базата данни."));
        return;
    }
    if (Status st = CheckTablesWritable(inv.folder, {inv.OTable(), inv.poTable, inv.CoTable(), inv.DvTable()});
        !st.ok()) {
        ShowError(st);
        return;
    }
    // The map follows only tables that took the new number.
    const bool inMap = MessageBoxBg(W1251("Желаете да преномерирате отдел ") + old + W1251(" и в графиката?"),
                                    mtConfirmation, mbYesNo, 0) == mrYes;
    Status st = RenameOtdelRows(inv, old, otdel);
    if (st.ok() && inMap) (void)doc_.RenameOtdel(MapTextOfKey(old), MapTextOfKey(otdel));
    if (inMap) st = MapLeftAsItWas(st);
    (void)dm_.tOtdeli.Refresh();
    (void)dm_.tpo.Refresh();
    (void)dm_.tOTPOD.Refresh();
    fillcb();
    // The key to look for depends on the outcome: the new number if the tables took it, the old
    // one if the renaming failed.
    const bool back = dm_.tOtdeli.Locate("OTDEL", {st.ok() ? otdel : old});
    if (!back) dm_.tOtdeli.First();
    otdeliscroll();
    if (back) saved_ = RebaseRecordValues(kept, before, saved_);
    ShowError(st);
}

} // namespace qm
