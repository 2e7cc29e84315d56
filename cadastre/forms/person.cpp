/*
 * A modal dialog over one row of a rights table and the person it belongs to. The constructor
 * picks the two datasets by kind, keeps a way back for the tables, appends a row when a new right
 * is wanted, and only then builds edits bound straight to the rows. Because edits are written
 * while the user works, closing is what decides their fate: Save makes the kept tables final,
 * while reject and the destructor put them back. The last number, name and settlement entered are
 * held in members and shared by the handlers that run when a field is left.
 */
#include "cadastre/forms/person.h"

#include "cadastre/cadcards.h"
#include "cadastre/forms/cadcard.h"
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/lookupbox.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadident.h"
#include "db/projects/tablesbefore.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"
#include "platform/dataset/forms/fieldbinders.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace qm {

namespace {

// Day, month and year with leading zeros, as in 05.03.2024 for 5 March 2024: ten characters and
// the terminator, well inside the buffer.
std::string TodayDots() {
    const std::chrono::year_month_day d = Engine().Today();
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()),
                  static_cast<int>(d.year()));
    return text;
}

// The result ends in a slash. A bare file name has no parent path and gives "./", the current
// folder.
std::string FolderOf(const tafilec& doc) {
    const std::filesystem::path folder = std::filesystem::path(doc.FileName).parent_path();
    return folder.empty() ? std::string("./") : folder.string() + "/";
}

std::string Text(tdataset& ds, const char* field) {
    return TrimSpaces(CardFieldText(ds, field));
}

// Whether the right has an extra document: DOPDOC holds "1" (its display text is a word).
bool ExtraDocument(tdataset& ownership) {
    const tfield* f = ownership.Active() && ownership.HasRecord() ? ownership.FindField("DOPDOC") : nullptr;
    return f && TrimSpaces(f->AsString()) == "1";
}

// The twelve fields of a document entry, in entry order.
constexpr const char* kDocFields[12] = {"NOMDOK", "DATDOK", "VIDDOK", "TOM",    "REG",    "DELO",
                                        "IZ",     "NOMZAV", "DATZAV", "TOMZAV", "REGZAV", "DELOZAV"};

} // namespace

// One value for the whole process, handed out by reference so the form can store into it. It
// outlives each form, which is how the kind of right entered last becomes the default of the next
// new right; 0 means none was entered yet.
int32_t& LastVpr() {
    static int32_t value = 0;
    return value;
}

Status DeleteEmptyPersons(tafilec& document, const std::string& ekatte, const std::string& name, tdataset* persons) {
    // The code becomes part of the table name in the SQL text, so it is checked first. The name
    // goes in as a parameter instead, and quotes in it need no care.
    if (!IsEkatteCode(ekatte)) return Status(1, W1251("Невалиден код на землище."));
    tquery q("qDeleteEmpty");
    q.SetDatabaseName(FolderOf(document));
    // An empty name selects rows whose IME is null, not rows whose IME equals an empty text; in
    // both cases EGN must be null too.
    if (name.empty()) {
        q.SetSQL("delete from '" + ekatte + "so.dbf' where EGN is null and IME is null");
    } else {
        q.SetSQL("delete from '" + ekatte + "so.dbf' where EGN is null and IME=?");
        q.SetParam(1, DbfValue(name));
    }
    Result<int64_t> done = q.ExecSQL();
    // Refreshed whether or not the delete succeeded; the delete's own status is what the caller
    // gets.
    if (persons && persons->Active()) (void)persons->Refresh();
    return done.ok() ? Status() : done.status();
}

// The order of steps matters. The tables are kept before the new row is appended, so putting them
// back removes that row as well, and the edits are built after it, so they open on the new row.
TfPerson::TfPerson(QWidget* owner, T_dmCadData& aData, tafilec& document, const std::string& nomke,
                   const std::string& egn, int kind, const std::string& datatype, int acquisitionKind, int apartment)
    : QDialog(owner), data_(aData), doc_(document), kind_(kind), datatype_(TrimSpaces(datatype)) {
    setObjectName(QStringLiteral("fPerson"));
    ekatte_ = document.CurZeml ? document.CurZeml->Code : aData.Ekatte();
    const std::string caption = document.CurZeml ? document.CurZeml->Caption() : std::string();
    setWindowTitle(QStringLiteral("Собственост/Права за - ") + FromAnsi(caption));
    // Kind 2 works on tOtSgradi with tLicSgr. Every other kind works on tSobstLookUp, with
    // tLicImSK for kind 4 and tLicIm for the rest.
    if (kind == 2) {
        own_ = &data_.tOtSgradi;
        persons_ = &data_.tLicSgr;
    } else {
        own_ = &data_.tSobstLookUp;
        persons_ = kind == 4 ? &data_.tLicImSK : &data_.tLicIm;
    }
    readOnly_ = document.ReadOnly != 0 || !own_->Active() || !own_->CanModify();
    // KeepTables can itself turn the form read-only, which is why readOnly_ is tested again before
    // a row is appended.
    if (!readOnly_) KeepTables();

    // A number of the object without a person's number asks for a new right; with a person's
    // number the form opens on the current row. In the new row IMTYPE is kind + 1, so kind 2
    // stores 3, but kind 4 stores 1. VPR takes the last kind of right entered, or 1 when there is
    // none yet.
    if (!nomke.empty() && egn.empty() && !readOnly_) {
        // A new right of the object: appended now, removed again by "Отказ".
        Status s = own_->Append();
        // After the first failure the remaining calls do nothing, so s holds the first error when
        // Post is reached. A field the table lacks is skipped without an error.
        auto set = [this, &s](const char* field, const DbfValue& v) {
            if (s.ok())
                if (tfield* f = own_->FindField(field)) s = f->SetValue(v);
        };
        auto setText = [this, &s](const char* field, const std::string& v) {
            if (s.ok())
                if (tfield* f = own_->FindField(field)) s = f->SetAsString(v);
        };
        set("NOMKE", static_cast<double>(CadNumberOf(nomke)));
        // Padded to three characters, so apartment 7 is stored as two spaces and a 7; apartment 0
        // leaves the field unset.
        if (apartment != 0) setText("NOMAP", PadLeftSpaces(std::to_string(apartment), 3));
        set("VPR", static_cast<double>(LastVpr() == 0 ? 1 : LastVpr()));
        set("IMTYPE", static_cast<double>(kind == 4 ? 1 : kind + 1));
        setText("DATATYPE", datatype_);
        setText("REGDATE", TodayDots());
        set("PTYPE", static_cast<double>(acquisitionKind));
        if (s.ok()) s = own_->Post();
        if (s.ok()) {
            appendedRow_ = true;
            // RemoveAppended finds the row again by this bookmark when there are no kept tables to
            // put back.
            appendedAt_ = own_->GetBookmark();
        } else {
            // Drops the half-filled row. The form still opens, on whatever row the dataset then
            // stands on.
            own_->Cancel();
            ShowMessageBg(W1251("Грешка ") + s.message());
        }
    }

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    top->addLayout(left);
    top->addLayout(right);
    layout->addLayout(top);
    KindLabel = new QLabel(this);
    layout->insertWidget(0, KindLabel);

    EgnEdit = Bind(left, QStringLiteral("ЕГН/БУЛСТАТ"), own_, "EGN", 13);
    NameEdit = Bind(left, QStringLiteral("Име"), persons_, "IME", 45);
    const tcadnomenclature& lists = data_.Nomenclature();
    VidEdit =
        Bind(left, QStringLiteral("Вид на субекта"), persons_, "VID", 0, LookupBox(persons_, "VID", lists.personKinds));
    DeceasedBox = new QCheckBox(QStringLiteral("Починал"), this);
    if (!readOnly_ && persons_->Active()) new DataCheckBinder(DeceasedBox, persons_, "NASLE");
    left->addRow(QString(), DeceasedBox);
    const std::pair<const char*, const char*> docFields[12] = {
        {"Номер", "NOMDOK"}, {"Дата", "DATDOK"},   {"Документ вид", "VIDDOK"}, {"Том", "TOM"},
        {"Регистър", "REG"}, {"Дело", "DELO"},     {"Издател", "IZ"},          {"Заверка в СВ №", "NOMZAV"},
        {"Дата ", "DATZAV"}, {"Том СВ", "TOMZAV"}, {"Регистър СВ", "REGZAV"},  {"Дело СВ", "DELOZAV"}};
    // DocEdits fills in the same order as kDocFields. Save joins the texts in this order and
    // TakeDocEntry splits them back by position, so the two lists must be changed together.
    for (const auto& [label, field] : docFields) {
        const std::string name = field;
        // Only the document kind and the issuer are codes with a list, so only these two get a
        // lookup box beside the edit.
        QWidget* box = name == "VIDDOK" ? LookupBox(own_, field, lists.documentKinds)
                       : name == "IZ"   ? LookupBox(own_, field, {&data_.tNomIz, "COD", "IME"})
                                        : nullptr;
        DocEdits.push_back(Bind(right, QString::fromUtf8(label), own_, field, 0, box));
    }
    ExtraDocBox = new QCheckBox(QStringLiteral("Доп. документ"), this);
    // The box has no binder: it is set from DOPDOC here and written by ExtraDocClicked.
    ExtraDocBox->setChecked(ExtraDocument(*own_));
    Editors.push_back(ExtraDocBox);
    right->addRow(QString(), ExtraDocBox);
    // Connected to clicked, which setChecked does not emit, so the handler can correct the box
    // without calling itself.
    connect(ExtraDocBox, &QCheckBox::clicked, this, &TfPerson::ExtraDocClicked);
    IdealBox = new QComboBox(this);
    IdealBox->addItems({QStringLiteral("Дроб"), QStringLiteral("%"), QStringLiteral("Площ")});
    left->addRow(QStringLiteral("Ид. части"), IdealBox);
    Idp1Edit = Bind(left, QStringLiteral("Числител"), own_, "IDP1");
    Idp2Edit = Bind(left, QStringLiteral("/"), own_, "IDP2");
    QLineEdit* docArea = Bind(left, QStringLiteral("Площ по док. (кв.м)"), own_, "DOCAREA");
    Bind(left, QStringLiteral("Вид на собствеността"), own_, "VIDS", 0, LookupBox(own_, "VIDS", lists.propertyKinds));
    TCadLookupBox* vprBox = LookupBox(own_, "VPR", lists.rightKinds);
    QLineEdit* vpr = Bind(left, QStringLiteral("Вид на правото"), own_, "VPR", 0, vprBox);
    Bind(left, QStringLiteral("Срок (г.)"), own_, "SROK");
    Bind(left, QStringLiteral("Дата на рег"), own_, "REGDATE");
    Bind(left, QStringLiteral("Дата на прекр. на рег."), own_, "ENDDATE");
    Bind(left, QStringLiteral("Начин на придобиване"), own_, "PTYPE", 0,
         LookupBox(own_, "PTYPE", lists.acquisitionKinds));
    // For kind 4 the kind of right cannot be changed, neither by typing nor from the list.
    if (kind == 4) {
        vpr->setEnabled(false);
        vprBox->setEnabled(false);
    }
    // The parcel row is there for a parcel only, with the parcels table on that parcel.
    if (IsImotNumber(nomke)) {
        ParcelEdit = Bind(left, QStringLiteral("Парцел"), own_, "PARCEL");
        if (data_.tNomKE.Active()) (void)data_.tNomKE.Locate("NOMKE", {static_cast<double>(CadNumberOf(nomke))});
    }

    DocHistoryButton = new QPushButton(QStringLiteral("..."), this);
    DocList = new QListWidget(this);
    right->addRow(QStringLiteral("История"), DocHistoryButton);
    right->addRow(DocList);
    HistoryDropDown(DocHistoryButton, DocList, DocHistory(), &TfPerson::TakeDocEntry);
    EgnHistoryButton = new QPushButton(QStringLiteral("..."), this);
    EgnHistoryButton->setToolTip(QStringLiteral("Последни ЕГН/БУЛСТАТ"));
    EgnList = new QListWidget(this);
    // Row 0 of the left column is the number edit, so the button and its list land directly under
    // it.
    left->insertRow(1, QString(), EgnHistoryButton);
    left->insertRow(2, EgnList);
    HistoryDropDown(EgnHistoryButton, EgnList, EgnHistory(), &TfPerson::TakeEgnEntry);

    auto* address = new QGroupBox(QStringLiteral("Адрес на собственик"), this);
    auto* addressForm = new QFormLayout(address);
    BuildAddress(addressForm);
    layout->addWidget(address);

    OtherDataButton = new QPushButton(QStringLiteral("Други данни"), this);
    connect(OtherDataButton, &QPushButton::clicked, this, &TfPerson::OtherDataClick);
    SaveButton = new QPushButton(QStringLiteral("Запис"), this);
    CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OtherDataButton);
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(SaveButton, &QPushButton::clicked, this, [this] { (void)Save(); });
    connect(CancelButton, &QPushButton::clicked, this, &TfPerson::reject);

    // The filters find their edits by the field property that Bind sets, so this has to run after
    // the edits, those of BuildAddress included, have been created.
    for (const char* f : {"NOMZAV", "VIDDOK", "IDP1", "VPR", "IZ", "PTYPE", "DELOZAV", "VIDS", "REGZAV", "REG", "DELO"})
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e->property("field").toString() == QLatin1String(f)) InstallKeyFilter(e, KeyFilterKind::Digits);
    for (const char* f : {"DATDOK", "REGDATE", "ENDDATE", "SROK", "DATZAV"})
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e->property("field").toString() == QLatin1String(f)) InstallKeyFilter(e, KeyFilterKind::Date);
    InstallKeyFilter(Idp2Edit, KeyFilterKind::Decimal);
    InstallKeyFilter(docArea, KeyFilterKind::Decimal);
    for (const char* f : {"VID", "EKNM", "NOMUL", "ETAJ", "PCOD"})
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e->property("field").toString() == QLatin1String(f)) InstallKeyFilter(e, KeyFilterKind::Digits);

    connect(EgnEdit, &QLineEdit::editingFinished, this, &TfPerson::EgnLeft);
    connect(NameEdit, &QLineEdit::editingFinished, this, &TfPerson::NameLeft);
    connect(Idp2Edit, &QLineEdit::editingFinished, this, [this] { (void)Idp2Left(); });
    connect(VidEdit, &QLineEdit::editingFinished, this, &TfPerson::SubjectKindChosen);
    // Text that is not a whole number leaves the remembered kind of right as it was. The edit and
    // the lookup box both end here, so it does not matter which one was used.
    const auto keepVpr = [vpr] {
        bool ok = false;
        const int v = vpr->text().trimmed().toInt(&ok);
        if (ok) LastVpr() = v;
    };
    connect(vpr, &QLineEdit::editingFinished, this, keepVpr);
    connect(vprBox, &TCadLookupBox::chosen, this, keepVpr);
    connect(Lookup("VID"), &TCadLookupBox::chosen, this, &TfPerson::SubjectKindChosen);

    // The number EgnLeft compares with and brings back when a new person is declined.
    enteredEgn_ = Text(*own_, "EGN");
    // Until a person with a settlement is met, the territory's own code stands in, and CheckEKNM
    // gives it to a person who has none.
    settlement_ = ekatte_;
    // The person's country, settlement and post code are filled in when missing.
    if (!readOnly_ && persons_->Active() && persons_->HasRecord()) {
        if (Text(*persons_, "KODSTR").empty()) (void)PutPerson("KODSTR", "BG");
        // The settlement comes before the post code, because the post code is looked up by the
        // settlement. With true, a post code already stored stays when the list does not know the
        // settlement.
        CheckEKNM();
        CheckPCODE(true);
    }
    // IDP1 carries two meanings: zero or more is the numerator of a fraction, -1 means percent and
    // -2 means area. A row holding -2 therefore selects the third entry and hides the numerator
    // edit; a null field counts as 0 and shows it.
    const tfield* idp1 = own_->Active() && own_->HasRecord() ? own_->FindField("IDP1") : nullptr;
    const int64_t mode = idp1 && !idp1->IsNull() ? idp1->AsLargeInt() : 0;
    IdealBox->setCurrentIndex(mode == -1 ? 1 : mode == -2 ? 2 : 0);
    Idp1Edit->setVisible(mode >= 0);
    ColourText();
    // Runs once the widgets exist, since it walks the editors and buttons created above.
    MakeROFields();
    check();
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fPerson")) {
        QtPlacementForm placement(this);
        p->ApplyToForm(placement);
    }
}

TfPerson::~TfPerson() {
    // A form that goes by neither "Запис" nor "Отказ" (an exception unwinds it) puts the
    // tables back as it found them, and the card reads them so.
    if (!before_) return;
    // Letting go of before_ comes first: the refresh below must read the tables as they were put
    // back. After Save or reject the pointer is already null and nothing happens here.
    before_.reset();
    for (tdataset* ds : {own_, persons_, static_cast<tdataset*>(&data_.tFizIUridLica)})
        if (ds->Active()) (void)ds->Refresh();
}

void TfPerson::KeepTables() {
    // The form writes as the user goes (a new number at Tab, a name when it is left), so the
    // tables are kept whole for "Отказ" to put back.
    const auto* rights = dynamic_cast<const ttable*>(own_);
    // Taken from tFizIUridLica and not from persons_, as that is the dataset EgnLeft appends new
    // persons to.
    const auto* persons = dynamic_cast<const ttable*>(&data_.tFizIUridLica);
    // When either dataset is not a plain table nothing is kept. before_ stays null, and reject
    // then falls back to RemoveAppended.
    if (!rights || !persons) return;
    const std::filesystem::path a(rights->TablePath()), b(persons->TablePath());
    std::vector<std::string> tables = {a.filename().string()};
    // Begin takes one folder and the file names in it, so the persons table is named only when it
    // lies beside the rights table and is a different file.
    if (b.parent_path() == a.parent_path() && b.filename() != a.filename()) tables.push_back(b.filename().string());
    auto before = std::make_unique<ttablesbefore>();
    if (const Status begun = before->Begin(a.parent_path().string(), W1251("Собственост/Права"), tables); !begun.ok()) {
        // Without a way back nothing is written: the form only shows the right.
        readOnly_ = true;
        // Told apart from an ordinary read-only document because it reverses which closing button
        // MakeROFields leaves enabled.
        unkept_ = true;
        ShowMessageBg(begun.message());
        return;
    }
    before_ = std::move(before);
}

// Creates one labelled edit for a field. A width of 0 sets no length limit, and beside is an
// optional lookup box for the same field, placed to the right. The field property set here is what
// the key filters and RefusedEdit later search by.
QLineEdit* TfPerson::Bind(QFormLayout* form, const QString& caption, tdataset* ds, const char* field, int width,
                          QWidget* beside) {
    auto* edit = new QLineEdit(this);
    edit->setProperty("field", QString::fromLatin1(field));
    if (width > 0) edit->setMaxLength(width);
    // A read-only document gets the texts without binders: nothing can be typed into a row.
    if (readOnly_) {
        if (ds) edit->setText(FromAnsi(CardFieldText(*ds, field)));
        // Set here as well as in MakeROFields, so the edit refuses typing from the moment it
        // exists.
        edit->setReadOnly(true);
    } else if (ds && ds->Active()) {
        new DataEditBinder(edit, ds, field);
        LabelBoundField(ds, field, caption);
    }
    if (beside) {
        // With a lookup box beside it the edit holds just the code, so the space goes to the name.
        edit->setMaximumWidth(80);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(beside, 1);
        form->addRow(caption, row);
    } else {
        form->addRow(caption, edit);
    }
    Editors.push_back(edit);
    return edit;
}

// The object name is the field name, which is how Lookup finds the box. In a read-only form
// SetReadOnly takes the binding away again and leaves the field's code on show.
TCadLookupBox* TfPerson::LookupBox(tdataset* ds, const char* field, const tnomlink& list) {
    auto* box = new TCadLookupBox(this, list.dataSet, list.keyField, list.nameField);
    box->setObjectName(QString::fromLatin1(field));
    box->BindField(ds, field);
    box->SetReadOnly(readOnly_);
    Editors.push_back(box);
    lookups_.push_back(box);
    return box;
}

// Gives null for a field without a box. The constructor connects to the VID box without a test, so
// that box has to be created before the connection is made.
TCadLookupBox* TfPerson::Lookup(const char* field) const {
    for (TCadLookupBox* box : lookups_)
        if (box->objectName() == QLatin1String(field)) return box;
    return nullptr;
}

void TfPerson::BuildAddress(QFormLayout* form) {
    const tcadnomenclature& lists = data_.Nomenclature();
    CountryEdit =
        Bind(form, QStringLiteral("Държава"), persons_, "KODSTR", 2, LookupBox(persons_, "KODSTR", lists.countries));
    // Created ahead of the call to Bind because the member is needed afterwards to connect its
    // signal.
    SettlementBox = LookupBox(persons_, "EKNM", lists.settlements);
    SettlementEdit = Bind(form, QStringLiteral("Населено място"), persons_, "EKNM", 5, SettlementBox);
    PostCodeEdit = Bind(form, QStringLiteral("Пощ.код"), persons_, "PCOD", 4);
    Bind(form, QStringLiteral("Улица"), persons_, "NOMUL", 5,
         LookupBox(persons_, "NOMUL", {&data_.tNomUl, "NOMUL", "ulime1"}));
    for (const auto& [caption, field] :
         {std::pair{"Номер", "NOM"}, std::pair{"Блок", "BLOK"}, std::pair{"Вход", "VHOD"}, std::pair{"Етаж", "ETAJ"},
          std::pair{"ап.", "NOMAP"}})
        Bind(form, QString::fromUtf8(caption), persons_, field);
    // A typed code and a picked row lead to the same handler, so the post code follows the
    // settlement either way.
    connect(SettlementEdit, &QLineEdit::editingFinished, this, &TfPerson::SettlementLeft);
    connect(SettlementBox, &TCadLookupBox::chosen, this, &TfPerson::SettlementLeft);
}

// Makes a button open and close a list of earlier entries, and passes the clicked entry to take.
// The button's handler keeps a reference to history, so the history must outlive the form.
void TfPerson::HistoryDropDown(QPushButton* button, QListWidget* list, const thistorylist& history,
                               void (TfPerson::*take)(const std::string&)) {
    list->hide();
    connect(button, &QPushButton::clicked, this, [list, &history] {
        // A second click closes the list, and an empty history never opens it, so there is a row 0
        // to measure below.
        if (!list->isHidden() || history.Entries().empty()) {
            list->hide();
            return;
        }
        list->clear();
        for (const std::string& e : history.Entries())
            list->addItem(FromAnsi(e));
        // Room for all entries plus 4 pixels: five entries with rows 18 pixels high give 94. The
        // list must be filled first, as the row height is measured on its first item.
        list->setFixedHeight(static_cast<int>(history.Entries().size()) * list->sizeHintForRow(0) + 4);
        list->show();
    });
    connect(list, &QListWidget::itemClicked, this, [this, list, take](QListWidgetItem* item) {
        (this->*take)(ToAnsi(item->text()));
        list->hide();
    });
}

// Writes and stores one field of the person at once. If the row is already being edited, the post
// stores its other pending changes too, and a failure cancels those along with this one. False
// means the value was not stored.
bool TfPerson::PutPerson(const char* field, const std::string& value) {
    tfield* f = persons_->FindField(field);
    if (!f) return false;
    if (persons_->State() == tdatasetstate::Browse && !persons_->Edit().ok()) return false;
    if (!f->SetAsString(value).ok() || !persons_->Post().ok()) {
        persons_->Cancel();
        return false;
    }
    return true;
}

// Works in both directions: a person with a settlement sets the remembered one, and a person
// without a settlement receives it.
void TfPerson::CheckEKNM() {
    if (readOnly_ || !persons_->Active() || !persons_->HasRecord()) return;
    const std::string eknm = Text(*persons_, "EKNM");
    if (!eknm.empty())
        settlement_ = eknm;
    else if (!settlement_.empty())
        (void)PutPerson("EKNM", settlement_);
}

// Brings the person's post code into line with the settlement list. When the list gives no code,
// keepUnknown decides: true leaves the stored code alone, false clears it, since after a change of
// settlement the old code belongs to another place.
void TfPerson::CheckPCODE(bool keepUnknown) {
    if (readOnly_ || !persons_->Active() || !persons_->HasRecord()) return;
    const tnomlink& list = data_.Nomenclature().settlements;
    tdataset* settlements = list.dataSet;
    // Without the list nothing is known of any settlement.
    if (!settlements || !settlements->Active() || !settlements->FindField("EKNM") || !settlements->FindField("PCODE"))
        return;
    const std::string eknm = Text(*persons_, "EKNM");
    // The lookup can return text, a number or nothing. An empty settlement is not searched for and
    // counts as nothing found.
    const DbfValue found = eknm.empty() ? DbfValue{} : settlements->Lookup("EKNM", {eknm}, "PCODE");
    std::string code;
    if (const auto* text = std::get_if<std::string>(&found))
        code = TrimSpaces(*text);
    else if (const auto* number = std::get_if<double>(&found))
        code = DbfNumberText(*number);
    else if (keepUnknown)
        return;
    // Compared first, so a person whose code is already right is not edited and posted.
    if (code != Text(*persons_, "PCOD")) (void)PutPerson("PCOD", code);
}

void TfPerson::SettlementLeft() {
    if (readOnly_ || !persons_->Active() || !persons_->HasRecord()) return;
    // The typed settlement is stored before the post code is looked up. If the row is refused, the
    // handler stops and leaves it in edit with the text still there.
    if (persons_->State() != tdatasetstate::Browse && !persons_->Post().ok()) return;
    const std::string eknm = Text(*persons_, "EKNM");
    if (!eknm.empty()) settlement_ = eknm;
    CheckPCODE(false);
}

// Puts an earlier number into the right and stores it at once. enteredEgn_ moves along with it, so
// leaving the number edit afterwards does not start the search for a new person.
void TfPerson::TakeEgnEntry(const std::string& egn) {
    if (readOnly_ || !own_->Active() || !own_->HasRecord()) return;
    if (own_->State() == tdatasetstate::Browse && !own_->Edit().ok()) return;
    (void)own_->FieldByName("EGN").SetAsString(egn);
    const Status s = own_->Post();
    if (!s.ok()) {
        own_->Cancel();
        ShowMessageBg(W1251("Грешка ") + s.message());
        return;
    }
    enteredEgn_ = TrimSpaces(egn);
    if (persons_->Active()) (void)persons_->Refresh();
    check();
}

// DATATYPE 1 gives a green label and 5 a red one; any other value leaves the label without text.
void TfPerson::ColourText() {
    const std::string t = Text(*own_, "DATATYPE");
    QString text;
    QString colour = QStringLiteral("black");
    if (t == "1") {
        text = QStringLiteral("Проектен собственик");
        colour = QStringLiteral("green");
    } else if (t == "5") {
        text = QStringLiteral("Исторически собственик");
        colour = QStringLiteral("red");
    }
    KindLabel->setText(text);
    KindLabel->setStyleSheet(QStringLiteral("color: ") + colour);
}

void TfPerson::MakeROFields() {
    if (!readOnly_) return;
    for (QWidget* w : Editors)
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
    // This loop also disables the two closing buttons, so the lines that enable one of them again
    // must come after it.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setEnabled(false);
    IdealBox->setEnabled(false);
    ExtraDocBox->setEnabled(false);
    // On a read-only document "Запис" writes nothing: it keeps the document history and
    // closes. Tables that could not be kept leave nothing to save: "Отказ" is the way out.
    SaveButton->setEnabled(!unkept_);
    CancelButton->setEnabled(unkept_);
}

void TfPerson::ExtraDocClicked(bool checked) {
    if (readOnly_ || !own_->Active() || !own_->HasRecord()) {
        ExtraDocBox->setChecked(ExtraDocument(*own_));
        return;
    }
    // A row already in edit is used as it is, and the post then stores its other pending changes
    // as well.
    Status s = own_->State() == tdatasetstate::Browse ? own_->Edit() : Status();
    tfield* f = own_->FindField("DOPDOC");
    if (s.ok() && f) s = f->SetAsString(checked ? "1" : "0");
    if (s.ok()) s = own_->Post();
    if (!s.ok()) {
        own_->Cancel();
        ShowMessageBg(W1251("Грешка ") + s.message());
    }
    // Set from the row and not from the click, so after a failed write the box returns to what is
    // stored.
    ExtraDocBox->setChecked(ExtraDocument(*own_));
}

void TfPerson::OtherDataClick() {
    if (readOnly_) return;
    tdataset& all = data_.tFizIUridLica;
    // A person row still being entered is stored before persons_ is refreshed, so that the refresh
    // can read it.
    if (all.Active() && all.State() != tdatasetstate::Browse) {
        if (const Status s = all.Post(); !s.ok()) {
            all.Cancel();
            ShowMessageBg(W1251("Грешка ") + s.message());
        }
    }
    if (persons_->Active()) (void)persons_->Refresh();
    check();
}

// The box for a deceased person can be used for subject kinds 1 and 5 only. The kind is read from
// the edit and not from the row, so a typed code counts before it is stored.
void TfPerson::check() {
    const QString kind = VidEdit->text().trimmed();
    DeceasedBox->setEnabled(!readOnly_ && (kind == QLatin1String("1") || kind == QLatin1String("5")));
}

// Runs when the number edit is left. A number found among the persons is just stored in the right.
// An unknown one leads to a question: yes stores the number and appends a person with it, no
// brings back the number held in enteredEgn_.
void TfPerson::EgnLeft() {
    if (readOnly_) return;
    const std::string typed = TrimSpaces(ToAnsi(EgnEdit->text()));
    // An emptied edit asks nothing here; Save is where a missing number is refused.
    if (typed.empty() || typed == enteredEgn_) return;
    tdataset& all = data_.tFizIUridLica;
    bool found = false;
    if (all.Active()) {
        // The search moves the table's cursor, so the place is marked and returned to, and the
        // bound controls are held still meanwhile. The loop steps once more after a match, which
        // does no harm because the bookmark restores the row.
        const tbookmark at = all.GetBookmark();
        all.DisableControls();
        for (all.First(); !all.Eof() && !found; all.Next())
            found = TrimSpaces(all.FieldByName("EGN").AsString()) == typed;
        all.EnableControls();
        if (at) (void)all.GotoBookmark(at);
    }
    if (found) {
        if (own_->State() != tdatasetstate::Browse) (void)own_->Post();
        enteredEgn_ = typed;
        return;
    }
    const int32_t answer =
        MessageBoxBg(W1251("Желаете ли да добавите ново физ./ юрид. лице с ЕГН/Булстат  ") + typed + "?",
                     mtConfirmation, mbYesNo, 0);
    if (answer != mrYes) {
        // The number typed goes; the one on entry comes back.
        own_->Cancel();
        // Cancel is enough while the number is only pending. If the row already holds the new
        // number, the old one is written back and posted.
        if (own_->Active() && own_->HasRecord() && Text(*own_, "EGN") != enteredEgn_ && own_->Edit().ok()) {
            (void)own_->FieldByName("EGN").SetAsString(enteredEgn_);
            (void)own_->Post();
        }
        EgnEdit->setText(FromAnsi(enteredEgn_));
        (void)DeleteEmptyPersons(doc_, ekatte_, rememberedName_, &all);
        // The name went with the declined person. It is cleared so that a person added later does
        // not receive it, and the next call removes rows that have neither number nor name.
        rememberedName_.clear();
        (void)DeleteEmptyPersons(doc_, ekatte_, std::string(), &all);
        EgnEdit->setFocus();
        return;
    }
    if (own_->State() == tdatasetstate::Browse) (void)own_->Edit();
    (void)own_->FieldByName("EGN").SetAsString(typed);
    Status s = own_->Post();
    // The person is added only after the right has accepted the number, so a refused number leaves
    // no person behind.
    if (s.ok() && all.Active()) {
        s = all.Append();
        // The name comes from NameLeft, so a name typed before the number is carried into the new
        // person. The row starts as subject kind 1, country BG and not deceased.
        auto set = [&all, &s](const char* field, const DbfValue& v) {
            if (s.ok())
                if (tfield* f = all.FindField(field)) s = f->SetValue(v);
        };
        set("EGN", typed);
        set("IME", rememberedName_);
        set("VID", 1.0);
        set("KODSTR", std::string("BG"));
        set("NASLE", false);
        if (s.ok()) s = all.Post();
        if (s.ok())
            appendedPerson_ = true;
        else
            all.Cancel();
    }
    enteredEgn_ = typed;
    // The new person is read into persons_ before check runs, because the kind it tests may have
    // changed. The focus then moves to the name, the next thing to fill in.
    if (persons_->Active()) (void)persons_->Refresh();
    check();
    NameEdit->setFocus();
}

void TfPerson::NameLeft() {
    // Kept even when nothing is posted: EgnLeft uses it as the name of a new person and to find
    // nameless-number rows to delete.
    rememberedName_ = TrimSpaces(ToAnsi(NameEdit->text()));
    if (!readOnly_ && persons_->Active() && persons_->State() != tdatasetstate::Browse) (void)persons_->Post();
}

// 0 is a fraction, 1 percent and 2 area, in the order of the box's entries; no selection counts as
// a fraction.
int TfPerson::IdealMode() const {
    return IdealBox->currentIndex() < 0 ? 0 : IdealBox->currentIndex();
}

bool TfPerson::Idp2Left() {
    // An empty message means the value suits the chosen mode. Otherwise the message is shown and
    // the focus goes back to the edit.
    const std::string message = CheckIdealPart(IdealMode(), ToAnsi(Idp2Edit->text()));
    if (message.empty()) return true;
    ShowMessageBg(message);
    Idp2Edit->setFocus();
    return false;
}

// Lets the subject's kind adjust the kind of property: checkvs works out VIDS from the typed kind
// and the present value, and the right is written only when the result differs.
void TfPerson::SubjectKindChosen() {
    if (readOnly_ || !own_->Active() || !own_->HasRecord()) return;
    check();
    // The person's new kind is stored with the rule's result.
    if (persons_->Active() && persons_->State() != tdatasetstate::Browse && !persons_->Post().ok()) persons_->Cancel();
    const tfield* vids = own_->FindField("VIDS");
    // A null kind of property goes into the rule as 0, and a result of 0 then leaves the field
    // null.
    const int32_t before = vids && !vids->IsNull() ? vids->AsInteger() : 0;
    const int32_t after = checkvs(ToAnsi(VidEdit->text()), before);
    if (after == before) return;
    if (own_->State() == tdatasetstate::Browse && !own_->Edit().ok()) return;
    (void)own_->FieldByName("VIDS").SetValue(static_cast<double>(after));
    (void)own_->Post();
}

// Fills the twelve document fields from one history entry by position, so the third part goes to
// VIDDOK. SplitDocEntry has to return at least twelve parts. The fields are stored together by a
// single post.
void TfPerson::TakeDocEntry(const std::string& entry) {
    if (readOnly_ || !own_->Active() || !own_->HasRecord()) return;
    if (own_->State() == tdatasetstate::Browse && !own_->Edit().ok()) return;
    const std::vector<std::string> fields = SplitDocEntry(entry);
    for (size_t i = 0; i < 12; ++i)
        if (tfield* f = own_->FindField(kDocFields[i])) (void)f->SetAsString(fields[i]);
    const Status s = own_->Post();
    if (!s.ok()) {
        own_->Cancel();
        ShowMessageBg(W1251("Грешка ") + s.message());
    }
}

// Pending rows are posted first, then number and name are required, then the tables are made
// final, and only after that does the entry join the histories. Each failure returns false with
// the form still open, so "Запис" can be pressed again.
bool TfPerson::Save() {
    if (!readOnly_) {
        // What was typed is written before the form closes; a row that cannot be written
        // keeps the form open on what was typed, at the field that refused it.
        for (tdataset* ds : {own_, persons_}) {
            // Only rows being edited or inserted need a post; a row in browse state has nothing
            // pending.
            if (!ds->Active() || ds->State() == tdatasetstate::Browse) continue;
            if (const Status posted = ds->Post(); !posted.ok()) {
                ShowMessageBg(W1251("Грешка ") + posted.message());
                if (QLineEdit* refused = RefusedEdit(*ds)) refused->setFocus();
                return false;
            }
        }
        const std::string egn = TrimSpaces(ToAnsi(EgnEdit->text()));
        const std::string name = TrimSpaces(ToAnsi(NameEdit->text()));
        if (egn.empty() || name.empty()) {
            ShowMessageBg(W1251("Моля въведете информация в полетата ИМЕ и ЕГН/ЕИК... "));
            EgnEdit->setFocus();
            return false;
        }
        // Null when the datasets were not plain tables; what was posted then simply stands.
        if (before_) {
            // Until the tables are kept nothing stands: the form stays on what was typed, for
            // "Запис" to try again or "Отказ" to put the tables back.
            if (const Status kept = before_->Keep(); !kept.ok()) {
                ShowMessageBg(kept.message() + W1251("\nНищо не е записано."));
                return false;
            }
            // Once the tables are final the way back is dropped, so the destructor finds nothing
            // to undo.
            before_.reset();
        }
    }
    // Reached for a read-only document too, which is how viewing a right adds its number and
    // document to the histories.
    EgnHistory().addelement(TrimSpaces(ToAnsi(EgnEdit->text())));
    std::vector<std::string> fields;
    for (QLineEdit* e : DocEdits)
        fields.push_back(TrimSpaces(ToAnsi(e->text())));
    DocHistory().addelement(JoinDocEntry(fields));
    accept();
    return true;
}

// Finds which edit made a post fail by parsing each text again with its own field. The first text
// that does not parse wins, in the order the edits were created; when all parse the result is null
// and Save leaves the focus alone.
QLineEdit* TfPerson::RefusedEdit(tdataset& ds) const {
    for (QWidget* w : Editors) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        const tfield* f = edit ? ds.FindField(edit->property("field").toString().toStdString()) : nullptr;
        if (f && f->FieldKind() == tfieldkind::Data && !f->ParseText(ToAnsi(edit->text())).ok()) return edit;
    }
    return nullptr;
}

// The way back when no tables were kept: it deletes the person this form added, then the right.
// The flag is cleared at once, so a second call does nothing.
void TfPerson::RemoveAppended() {
    if (!appendedRow_) return;
    appendedRow_ = false;
    own_->Cancel();
    if (appendedPerson_ && data_.tFizIUridLica.Active()) {
        tdataset& all = data_.tFizIUridLica;
        // The person has no bookmark and is found by the number in the edit. The first match is
        // deleted and the search stops.
        const std::string egn = TrimSpaces(ToAnsi(EgnEdit->text()));
        for (all.First(); !all.Eof(); all.Next())
            if (TrimSpaces(all.FieldByName("EGN").AsString()) == egn) {
                (void)all.Delete();
                break;
            }
    }
    if (own_->Active() && own_->GotoBookmark(appendedAt_)) (void)own_->Delete();
}

void TfPerson::reject() {
    // "Отказ" writes nothing: what was typed since the last write goes, and no text a field
    // refused is offered to the row once the form has gone.
    for (tdataset* ds : {own_, persons_, static_cast<tdataset*>(&data_.tFizIUridLica)})
        if (ds->Active() && ds->State() != tdatasetstate::Browse) ds->Cancel();
    if (before_) {
        // What was written since the form opened goes with the tables put back.
        appendedRow_ = false;
        // The tables go back before the datasets are refreshed, otherwise the old rows would be
        // read again. An error is shown last, when the datasets have been reread.
        const Status back = before_->PutBack();
        before_.reset();
        for (tdataset* ds : {own_, persons_, static_cast<tdataset*>(&data_.tFizIUridLica)})
            if (ds->Active()) (void)ds->Refresh();
        if (!back.ok()) ShowMessageBg(back.message());
    } else {
        RemoveAppended();
    }
    QDialog::reject();
}

// Stores the window's placement under the name the constructor reads it from. This happens before
// the base call, as QDialog rejects a dialog that is still visible and so brings the window's
// close button to reject as well.
void TfPerson::closeEvent(QCloseEvent* event) {
    if (auto* p = FindStateItemAs<twinstate>(Engine().FormPlacements, "fPerson")) {
        QtPlacementForm placement(this);
        p->ReadFromForm(placement);
    }
    QDialog::closeEvent(event);
}

void ShowPersonForm(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& nomke,
                    const std::string& egn, int kind, const std::string& datatype) {
    // Acquisition kind -1 goes into PTYPE of a new right, and apartment 0 leaves NOMAP unset. The
    // result of exec is not passed on, so the caller is not told whether the user saved.
    TfPerson form(owner, data, document, nomke, egn, kind, datatype, -1, 0);
    form.exec();
}

} // namespace qm
