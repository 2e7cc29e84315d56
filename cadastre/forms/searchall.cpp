/*
 * Runs a modal parcel search over one cadastral map attached to a forest document and shows the
 * rows in a grid. ShowParcelSearch checks that a map is attached, points the cadastre data at its
 * folder and opens the form. Search turns the boxes into criteria, builds one of two statements,
 * runs it in Run and binds the result to the grid, from which OpenCard and Mark work. The chosen
 * map is kept in the forest document's FoundCadFile, so it outlives the form. The grid's model has
 * to let go of a query before that query is closed or destroyed.
 */
#include "cadastre/forms/searchall.h"

#include "cadastre/cadcards.h"
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/searchcad.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/eventpump.h"
#include "core/messagedialogs.h"
#include "core/qt/busyform.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadident.h"
#include "db/codes/dmnom.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "map/forest/cadselect.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/shell/runtemp.h"
#include "platform/sql/sqlsession.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

namespace qm {

namespace {

// The slash at the end lets the result serve directly as a database folder: "maps/a.cad" gives
// "maps/", and a bare "a.cad" gives "./".
std::string FolderOf(const tafilec& doc) {
    const std::filesystem::path folder = std::filesystem::path(doc.FileName).parent_path();
    return folder.empty() ? std::string("./") : folder.string() + "/";
}

// Null both when the document has no cadastral maps and when the object it holds is of another
// type, so callers test the pointer before Count.
tafilecs* AttachedMaps(tafile& forest) {
    return dynamic_cast<tafilecs*>(forest.CadFiles.get());
}

// The code boxes take digits only (the street also the blank); Enter moves to the box
// that follows in the form's own order.
class tcodeboxkeys : public QObject {
public:
    // The box is also the QObject parent, so the filter is destroyed together with the box it
    // watches and nobody else has to keep it.
    tcodeboxkeys(QLineEdit* box, QWidget* next, bool filter, bool blank)
        : QObject(box), box_(box), next_(next), filter_(filter), blank_(blank) {}

    // Translates the Qt key into a one-byte code, lets ParcelCodeBoxKey judge it and acts on the
    // answer. Returning true swallows the key; returning false lets the box handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_ || event->type() != QEvent::KeyPress) return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        char key = 0;
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            key = KeyEnter;
        } else if (keyEvent->key() == Qt::Key_Backspace) {
            key = KeyBackspace;
        } else if (keyEvent->key() == Qt::Key_Escape) {
            key = KeyEsc;
        } else if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab) {
            key = KeyTab;
        } else {
            // The text is judged in the single-byte code page. Control codes below 0x20 and 0x7F
            // are left to the box, as is whatever does not convert to exactly one byte.
            const std::string bytes = ToAnsi(keyEvent->text());
            // Keys without a character (arrows, Delete) edit the box as usual.
            if (bytes.size() != 1 || static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F) return false;
            key = bytes[0];
        }
        KeyFilterAction action;
        // Without the filter every character passes and Enter alone is treated specially, so such
        // a box still takes part in the Enter order.
        if (filter_) {
            action = ParcelCodeBoxKey(key, keyEvent->modifiers().testFlag(Qt::ControlModifier), blank_);
        } else {
            action.key = key == KeyEnter ? 0 : key;
            action.nextControl = key == KeyEnter;
        }
        // The message box takes the focus away, so it is given back to the box before the refused
        // key is swallowed.
        if (action.reject) {
            BeepDefault();
            ShowPlainMessage(action.message);
            box_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Enter stops here even when there is no next box. Passed on, it would reach the dialog
        // and could press its default button.
        if (action.nextControl) {
            if (next_) next_->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }

private:
    QLineEdit* box_;
    QWidget* next_;
    bool filter_, blank_;
};

// The form's one page "Търсене имот".
class tonepage : public tplacementpages {
public:
    int32_t PageCount() const override { return 1; }
    int32_t ActivePage() const override { return 0; }
    // With a single fixed page there is nothing to switch to, so the request is ignored.
    void SetActivePage(int32_t) override {}
};

} // namespace

// Picks the starting territory, builds the boxes and the grid, and wires the signals. No search
// runs here; the grid stays empty until Search binds a query to it.
TfSearchALL::TfSearchALL(QWidget* owner, T_dmCadData& aData, tafile& forest)
    : QDialog(owner), data_(aData), forest_(forest) {
    setObjectName(QStringLiteral("fSearchAll"));
    setWindowTitle(QStringLiteral("Търсене"));
    tafilecs* maps = AttachedMaps(forest);
    // Without a map cad_ stays null, and OpenCard and Mark then return at once.
    if (maps && maps->Count() > 0) {
        // A map chosen earlier is kept; the first attached map is taken just when the document
        // remembers none.
        if (!forest.FoundCadFile) forest.FoundCadFile = maps->Item(0);
        cad_ = forest.FoundCadFile;
        ekatte_ = cad_->CurZeml ? cad_->CurZeml->Code : aData.Ekatte();
        folder_ = FolderOf(*cad_);
    }
    // Both queries share the one names_ object, which Search refills before it opens either of
    // them.
    SetUpParcelSearchQuery(qSearch1_, false, names_);
    SetUpParcelSearchQuery(qSearch2_, true, names_);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Adds one captioned box to the form. Mode 0 gives a plain box; another mode adds a browse
    // button and, when nameBox is given, a read-only box for the code's name. A maxLength of 0
    // sets no limit.
    auto line = [this, form](const QString& caption, int maxLength, int browserMode = 0,
                             QLineEdit** nameBox = nullptr) {
        auto* edit = new QLineEdit(this);
        if (maxLength > 0) edit->setMaxLength(maxLength);
        if (browserMode == 0) {
            form->addRow(caption, edit);
            return edit;
        }
        // The code-list browser of the box: its chosen code goes into the box.
        auto* row = new QWidget(this);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(edit, 1);
        if (nameBox) {
            *nameBox = new QLineEdit(row);
            (*nameBox)->setReadOnly(true);
            box->addWidget(*nameBox, 3);
        }
        auto* browse = new QPushButton(QStringLiteral("..."), row);
        box->addWidget(browse);
        form->addRow(caption, row);
        // cad_ is read at the moment of the click, so the browser follows a territory chosen after
        // the form was built.
        connect(browse, &QPushButton::clicked, this, [this, edit, browserMode] {
            std::string code, name;
            if (!PickCadCode(this, browserMode, cad_, data_, code, name)) return;
            if (browserMode == 25) code = TrimSpaces(code);
            // In these modes picking the code that is already in the box changes nothing, so its
            // text keeps the blanks it was padded with.
            if ((browserMode == 3 || browserMode == 4 || browserMode == 6 || browserMode == 7) &&
                code == TrimSpaces(ToAnsi(edit->text())))
                return;
            // setText does not emit editingFinished, so the names have to be refreshed by hand.
            edit->setText(FromAnsi(code));
            ShowNames();
        });
        return edit;
    };
    ComboBox4 = new QComboBox(this);
    form->addRow(QStringLiteral("Землище"), ComboBox4);
    Edit1 = line(QStringLiteral("Oт номер"), 17);
    Edit2 = line(QStringLiteral("До номер"), 17);
    ed1 = line(QStringLiteral("НТП"), 4, 25, &Edit10);
    ed2 = line(QStringLiteral("Нов НТП"), 4, 2, &Edit11);
    Edit3 = line(QStringLiteral("Вид територия "), 1, 3, &Edit12);
    Edit4 = line(QStringLiteral("Тр. предназнач."), 1, 4, &Edit13);
    Edit5 = line(QStringLiteral("Вид на собств."), 2);
    ComboBox2 = new QComboBox(this);
    form->addRow(QString(), ComboBox2);
    Edit6 = line(QStringLiteral("Начин на възст."), 1);
    ComboBox3 = new QComboBox(this);
    form->addRow(QString(), ComboBox3);
    ed3 = line(QStringLiteral("Местност"), 4, 7, &ed4);
    Edit8 = line(QStringLiteral("Улица"), 5, 6, &Edit16);
    Edit9 = line(QStringLiteral("Номер"), 6);
    Edit7 = line(QStringLiteral("Стар пл. номер"), 0);
    Edit33 = line(QStringLiteral("Стар парцел"), 0);
    Edit34 = line(QStringLiteral("Стар квартал"), 0);
    Edit36 = line(QStringLiteral("Категория"), 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Проектни"), QStringLiteral("Нормални"), QStringLiteral("Исторически")});
    // Nothing is chosen at first, which Criteria turns into an empty dataKind.
    ComboBox1->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Тип на данните"), ComboBox1);
    for (QLineEdit* e : {Edit1, Edit2})
        InstallKeyFilter(e, KeyFilterKind::DigitsDot);
    // Pairs of a box and the one Enter leads to. Edit6 goes straight to Edit8 and passes over ed3,
    // which leads to Edit8 as well.
    const std::pair<QLineEdit*, QLineEdit*> chain[] = {{ed1, ed2},     {ed2, Edit3},   {Edit3, Edit4},
                                                       {Edit4, Edit5}, {Edit5, Edit6}, {Edit6, Edit8},
                                                       {ed3, Edit8},   {Edit8, Edit9}, {Edit9, Edit7}};
    // Edit9 is the one box of the chain without the digit filter, and Edit8 the one that also
    // takes blanks.
    for (const auto& [box, next] : chain)
        box->installEventFilter(new tcodeboxkeys(box, next, box != Edit9, box == Edit8));
    // The street code is right-aligned with blanks, the ownership kind likewise.
    connect(Edit8, &QLineEdit::editingFinished, this, [this] {
        // An empty box stays empty instead of becoming five blanks; "12" becomes "12" with three
        // blanks before it.
        if (!Edit8->text().trimmed().isEmpty())
            Edit8->setText(FromAnsi(PadLeftSpaces(ToAnsi(Edit8->text().trimmed()), 5)));
    });
    // The padding to two matters to ShowNames, which compares the text with the first two
    // characters of the list's items: "1" has to become " 1" to match.
    connect(Edit5, &QLineEdit::editingFinished, this, [this] {
        if (!Edit5->text().trimmed().isEmpty())
            Edit5->setText(FromAnsi(PadLeftSpaces(ToAnsi(Edit5->text().trimmed()), 2)));
    });
    // Connected after the two padding handlers: slots run in the order of connection, so ShowNames
    // sees Edit8 and Edit5 already padded.
    for (QLineEdit* e : {ed1, ed2, Edit3, Edit4, Edit5, Edit6, ed3, Edit8})
        connect(e, &QLineEdit::editingFinished, this, &TfSearchALL::ShowNames);
    // The lists of ownership kinds and of ways of restitution: code, "  |  ", name.
    auto fill = [](QComboBox* box, const char* component, const char* key, int width) {
        tdataset* list = _dmNom ? _dmNom->Component(component) : nullptr;
        // When the list is closed or lacks one of the two fields, the combo box stays empty and
        // the code can still be typed.
        if (!list || !list->Active()) return;
        const tfield* code = list->FindField(key);
        const tfield* name = list->FindField("NAME");
        if (!code || !name) return;
        for (list->First(); !list->Eof(); list->Next())
            box->addItem(FromAnsi(PadLeftSpaces(TrimSpaces(code->AsString()), width) + "  |  " + name->AsString()));
        // Qt selects the first item when an empty combo box is filled; this takes the selection
        // back so that no code seems chosen.
        box->setCurrentIndex(-1);
    };
    fill(ComboBox2, "tNVS", "VS", 2);
    fill(ComboBox3, "tNzem", "NOMER", 1);
    // Two characters are the padded code, so " 1" goes into the box with its blank. The signal
    // comes from the user's choice alone, so the selection ShowNames makes does not write back
    // into the box.
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) { Edit5->setText(ComboBox2->itemText(i).left(2)); });
    connect(ComboBox3, &QComboBox::activated, this,
            [this](int i) { Edit6->setText(ComboBox3->itemText(i).left(1).trimmed()); });

    DBGrid1 = new QTableView(this);
    model_ = new DataSetModel(DBGrid1);
    DBGrid1->setModel(model_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    new DataGridLink(DBGrid1, model_);
    InstallWheelToArrowKeys(DBGrid1);
    layout->addWidget(DBGrid1, 1);
    CountLabel = new QLabel(this);
    CountLabel->hide();
    layout->addWidget(CountLabel);
    BitBtn1 = new QPushButton(QStringLiteral("Търсене"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Редакция"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Изход"), this);
    // The button's state also serves as the sign that there is a usable result: OpenCard, Mark and
    // the grid menu all test it.
    BitBtn3->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    GridMenu = new QMenu(this);
    GridMenu->addAction(QStringLiteral("Маркирай резултатите в графиката"), this, [this] { Mark(1); });
    GridMenu->addAction(QStringLiteral("Размаркирай резултатите в графиката"), this, [this] { Mark(0); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's actions take the button's state each time the menu opens, so nothing has to
    // update them after a search.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        for (QAction* a : GridMenu->actions())
            a->setEnabled(BitBtn3->isEnabled());
        // For a scroll area the position comes in the viewport's coordinates, hence the mapping
        // through the viewport and not the grid.
        GridMenu->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { (void)Search(); });
    connect(BitBtn3, &QPushButton::clicked, this, &TfSearchALL::OpenCard);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfSearchALL::OpenCard);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // One item for each map, in the maps' order, so the item's index equals the map's. The item
    // carries a plain pointer, so the maps must stay attached while the form is open.
    if (maps)
        for (int32_t i = 0; i < maps->Count(); ++i) {
            tafilec* cad = maps->Item(i);
            if (cad->CurZeml) cad->CurZeml->FollowNames();
            const std::string code = cad->CurZeml ? cad->CurZeml->Code : std::string();
            const std::string name = cad->CurZeml ? cad->CurZeml->Name : std::string();
            ComboBox4->addItem(FromAnsi(code + " " + name), QVariant::fromValue(static_cast<void*>(cad)));
            if (cad == cad_) ComboBox4->setCurrentIndex(i);
        }
    connect(ComboBox4, &QComboBox::activated, this, &TfSearchALL::ChooseTerritory);
    resize(720, 640);
}

TfSearchALL::~TfSearchALL() {
    // The model belongs to the grid and is destroyed with the child widgets, after the query
    // members are gone, so it is detached first.
    model_->SetDataSet(nullptr);
    qSearch1_.Close();
    qSearch2_.Close();
    DeleteViewFile();
}

// Just the two land use codes are trimmed. The others go as they stand in the boxes, with the
// blanks that pad the street and ownership codes.
tparcelcriteria TfSearchALL::Criteria() const {
    tparcelcriteria c;
    c.fromNumber = ToAnsi(Edit1->text());
    c.toNumber = ToAnsi(Edit2->text());
    c.ntp = ToAnsi(ed1->text().trimmed());
    c.ntpNew = ToAnsi(ed2->text().trimmed());
    c.vt = ToAnsi(Edit3->text());
    c.vtNew = ToAnsi(Edit4->text());
    c.vs = ToAnsi(Edit5->text());
    c.wast = ToAnsi(Edit6->text());
    c.mes = ToAnsi(ed3->text());
    c.nomul = ToAnsi(Edit8->text());
    c.nom = ToAnsi(Edit9->text());
    c.oldNomke = ToAnsi(Edit7->text());
    c.parcel = ToAnsi(Edit33->text());
    c.kw = ToAnsi(Edit34->text());
    c.kat = ToAnsi(Edit36->text());
    c.dataKind = ComboBox1->currentIndex() >= 0 ? ToAnsi(ComboBox1->currentText()) : std::string();
    return c;
}

namespace {

// The name of a code in a list, "" when the list or the code is missing.
std::string NameOf(tdataset* list, const char* key, const std::string& code, const char* name) {
    // A closed list or a blank code gives "" before the list is touched.
    if (!list || !list->Active() || TrimSpaces(code).empty()) return {};
    // The shared list keeps its row.
    const tbookmark at = list->GetBookmark();
    std::string found;
    // Controls bound to the shared list would otherwise follow the scan row by row.
    list->DisableControls();
    // FieldByName throws for an unknown field; the name then stays "" and the code below still
    // restores the row. Codes are compared trimmed on both sides, so a padded street code matches
    // an unpadded one. A matching row with a blank name does not end the scan.
    try {
        for (list->First(); !list->Eof() && found.empty(); list->Next())
            if (TrimSpaces(list->FieldByName(key).AsString()) == TrimSpaces(code))
                found = TrimSpaces(list->FieldByName(name).AsString());
    } catch (const std::out_of_range&) {
    }
    if (at) (void)list->GotoBookmark(at);
    list->EnableControls();
    return found;
}

// An unknown code gives "" rather than the bare code, so the name box is cleared.
std::string CodeAndName(tdataset* list, const char* key, const std::string& code) {
    const std::string name = NameOf(list, key, code, "NAME");
    return name.empty() ? std::string() : TrimSpaces(code) + "  " + name;
}

} // namespace

// Hands out pointers to the live lists, not copies. The shared ones are null when _dmNom is not
// set; localities and streets come from data_ and so belong to the current territory's data.
tparcelnamelists TfSearchALL::NameLists() const {
    auto nom = [](const char* component) { return _dmNom ? _dmNom->Component(component) : nullptr; };
    tparcelnamelists lists;
    lists.landUses = nom("tNntp");
    lists.landUsesNew = nom("tNntpnew");
    lists.territoryKinds = nom("tNVT");
    lists.purposes = nom("tNvtnew");
    lists.ownershipKinds = nom("tNVS");
    lists.restitutions = nom("tNzem");
    lists.localities = &data_.tNomME;
    lists.streets = &data_.tNomUl;
    return lists;
}

// Refreshes the names of all code boxes at once, whichever was left, and brings the two combo
// boxes in line with Edit5 and Edit6.
void TfSearchALL::ShowNames() {
    auto nom = [](const char* component) { return _dmNom ? _dmNom->Component(component) : nullptr; };
    auto landUse = [&](QLineEdit* box, QLineEdit* name, const char* component) {
        const std::string t = TrimSpaces(ToAnsi(box->text()));
        // The box keeps the text as typed; the lookup takes it padded with zeros to four.
        name->setText(t.empty() || t.size() > 4
                          ? QString()
                          : FromAnsi(CodeAndName(nom(component), "NTP", PadRightChar(t, 4, '0'))));
    };
    landUse(ed1, Edit10, "tNntp");
    landUse(ed2, Edit11, "tNntpnew");
    Edit12->setText(FromAnsi(CodeAndName(nom("tNVT"), "VT", ToAnsi(Edit3->text()))));
    Edit13->setText(FromAnsi(CodeAndName(nom("tNvtnew"), "VT", ToAnsi(Edit4->text()))));
    ed4->setText(FromAnsi(NameOf(&data_.tNomME, "MES", ToAnsi(ed3->text()), "IME")));
    Edit16->setText(FromAnsi(NameOf(&data_.tNomUl, "NOMUL", ToAnsi(Edit8->text()), "ULIME")));
    const QString vs = Edit5->text();
    // Cleared first, so a code that is not in the list leaves nothing selected.
    ComboBox2->setCurrentIndex(-1);
    for (int i = 0; i < ComboBox2->count(); ++i)
        if (!vs.trimmed().isEmpty() && ComboBox2->itemText(i).left(2) == vs) ComboBox2->setCurrentIndex(i);
    const QString wast = Edit6->text().trimmed();
    ComboBox3->setCurrentIndex(-1);
    for (int i = 0; i < ComboBox3->count(); ++i)
        if (!wast.isEmpty() && ComboBox3->itemText(i).left(1) == wast) ComboBox3->setCurrentIndex(i);
}

// A file that cannot be removed raises no exception, and the name is forgotten either way.
void TfSearchALL::DeleteViewFile() {
    if (viewFile_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(viewFile_, ec);
    viewFile_.clear();
}

// The query of the last search, by second_; before the first search it is qSearch1_.
tquery& TfSearchALL::Shown() {
    return second_ ? qSearch2_ : qSearch1_;
}

// Gives 0 while the query is closed, as after a failed search or a change of territory.
int TfSearchALL::Rows() const {
    const tquery& q = second_ ? qSearch2_ : qSearch1_;
    return q.Active() ? const_cast<tquery&>(q).RecordCount() : 0;
}

// Clears the former result, then builds and runs the new statement. After a failure the grid stays
// empty, the button disabled and the count hidden.
bool TfSearchALL::Search() {
    // The grid must let go of the old result before its query closes, and the view file is deleted
    // after the queries that may read it are closed.
    model_->SetDataSet(nullptr);
    qSearch1_.Close();
    qSearch2_.Close();
    BitBtn3->setEnabled(false);
    CountLabel->hide();
    DeleteViewFile();
    const tparcelcriteria c = Criteria();
    second_ = NeedsOldPlanView(c);
    tquery& q = Shown();
    // Starts as an error; both branches below replace it.
    Result<std::string> sql = Status(1, std::string());
    if (second_) {
        viewFile_ = RunTempFile(CadRandomSqlName());
        std::ofstream out(viewFile_, std::ios::binary | std::ios::trunc);
        out << OldPlanViewSql(ekatte_, c);
        // Closed before the test, so a failure to flush the last bytes to disk is caught too.
        out.close();
        if (viewFile_.empty() || !out) {
            ShowMessageBg(W1251("Временният файл на заявката не може да бъде записан."));
            DeleteViewFile();
            return false;
        }
        // The statement refers to the view file, so after a successful search the file is kept
        // until the next search or the destructor.
        sql = ParcelViewSearchSql(viewFile_, c);
    } else {
        sql = ParcelSearchSql(ekatte_, c);
    }
    if (!sql.ok()) {
        ShowMessageBg(sql.status().message());
        DeleteViewFile();
        return false;
    }
    q.SetDatabaseName(folder_);
    q.SetSQL(sql.value());
    // The names are read anew for each search, because the territory, and with it the locality and
    // street lists, may have changed.
    names_->Read(NameLists());
    if (!Run(q)) {
        DeleteViewFile();
        return false;
    }
    // The columns are set after the query has opened and before the grid is bound to it.
    ShowParcelSearchColumns(q, second_);
    model_->SetDataSet(&q);
    q.First();
    const tfield* first = q.FindField("cadid");
    // The first row decides: with no rows, or with a blank "cadid" in it, neither the card nor the
    // marking is offered.
    BitBtn3->setEnabled(q.HasRecord() && first && !TrimSpaces(first->AsString()).empty());
    CountLabel->setText(FromAnsi(FoundParcelsText(q.RecordCount())));
    CountLabel->show();
    return true;
}

// Opens the query while the busy window is shown. The query runs in this same thread, so the
// windows repaint only when PumpMessages is called.
bool TfSearchALL::Run(tquery& query) {
    Tfrelax relax(this);
    relax.setWindowTitle(QStringLiteral("Търсене на имоти"));
    relax.show();
    TAnimationThread* animation =
        TAnimationThread::Create(relax.Panel1, relax.AnimationRect(), QColor(), QColor(), 25, relax.Label2);
    PumpMessages();
    // The form takes no clicks while the statement runs; the busy window keeps moving.
    setEnabled(false);
    DefaultSqlSession().SetProgressHook([] {
        PumpMessages();
        return false;
    });
    const Status opened = query.Open();
    // The session is shared, so the hook is removed as soon as Open returns, whether it succeeded
    // or not.
    DefaultSqlSession().SetProgressHook(nullptr);
    setEnabled(true);
    PumpMessages();
    animation->Terminate();
    PumpMessages();
    relax.hide();
    PumpMessages();
    // Reported after the busy window is hidden and the form enabled again, so the message is not
    // shown over a blocked form.
    if (!opened.ok()) {
        ShowMessageBg(W1251("Грешка при търсене на имоти.\n") + opened.message());
        return false;
    }
    return true;
}

void TfSearchALL::OpenCard() {
    tquery& q = Shown();
    if (!BitBtn3->isEnabled() || !q.Active() || !q.HasRecord() || !cad_) return;
    const tfield* nomke = q.FindField("NOMKE");
    // A null number counts as 0, which the next test turns away.
    const int64_t n = nomke && !nomke->IsNull() ? nomke->AsLargeInt() : 0;
    // A card opens for numbers that divide by 100 but not by 1000000: 12345600 passes, while
    // 12345601 and 12000000 do not.
    if (n % 100 != 0 || n % 1000000 == 0) return;
    ShowParcelCard(this, data_, *cad_, std::to_string(n));
}

void TfSearchALL::Mark(int select) {
    tquery& q = Shown();
    if (!BitBtn3->isEnabled() || !cad_ || !q.Active()) return;
    // Gets the whole result set, not just the current row.
    MarkCadObjectsFromDataSet(*cad_, q, select, -1);
}

// Switches the form to another attached map. The criteria in the boxes are kept, but the search
// has to be run again.
void TfSearchALL::ChooseTerritory(int index) {
    auto* cad = static_cast<tafilec*>(ComboBox4->itemData(index).value<void*>());
    if (!cad) return;
    // Stored in the document too, so the next search form starts with this map.
    forest_.FoundCadFile = cad;
    cad_ = cad;
    ekatte_ = cad->CurZeml ? cad->CurZeml->Code : std::string();
    folder_ = FolderOf(*cad);
    // data_ has to move along with folder_ and ekatte_: the locality and street names, the code
    // browser and the parcel card all work through it.
    data_.SetDirEknm(folder_, ekatte_);
    // The rows belong to the former territory; left in place, they would be opened and marked
    // against the new map.
    model_->SetDataSet(nullptr);
    qSearch1_.Close();
    qSearch2_.Close();
    BitBtn3->setEnabled(false);
}

// Saves the window's placement on closing by any button, since accept and reject both end here. It
// is read before QDialog::done hides the window; without a stored "fSearchAll" item nothing is
// saved.
void TfSearchALL::done(int result) {
    if (auto* p = FindStateItemAs<twinstatetab>(Engine().FormPlacements, "fSearchAll")) {
        QtPlacementForm placement(this);
        tonepage page;
        p->ReadFromForm(placement, page);
    }
    QDialog::done(result);
}

void ShowParcelSearch(QWidget* owner, T_dmCadData& data, tafile& forest) {
    tafilecs* maps = AttachedMaps(forest);
    if (!maps || maps->Count() == 0) {
        ShowMessageBg(W1251("Нямате заредени данни от кадастъра"));
        return;
    }
    // Settled before the form is built, so that the folder set below and the map the constructor
    // takes are the same.
    if (!forest.FoundCadFile) forest.FoundCadFile = maps->Item(0);
    tafilec& cad = *forest.FoundCadFile;
    // Must come before the constructor, which falls back on data.Ekatte() when the map has no
    // current territory.
    data.SetDirEknm(FolderOf(cad), cad.CurZeml ? cad.CurZeml->Code : std::string());
    TfSearchALL form(owner, data, forest);
    form.exec();
}

} // namespace qm
