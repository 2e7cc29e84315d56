/*
 * Builds the two group-edit dialogs and runs their edits on the project's sub-compartment or
 * compartment table. The derived constructors add their value rows in a fixed order and then call
 * Finish; from there on, a value is known by its row index alone. Edit validates the boxes and the
 * range, then either changes the whole table with one SQL statement or goes row by row and keeps
 * the rows found in the open map document.
 */
#include "forest/forms/groupedit.h"

#include "forest/forms/forestforms.h"
#include "forest/forms/formhooks.h"
#include "forest/forms/searchresults.h"
#include "forest/groupedits.h"

#include "db/codes/dmnom.h"
#include "db/forest/keys.h"
#include "forest/forms/dmdataqt.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

namespace {

std::string W(const char* utf8) {
    return W1251(utf8);
}

// The partly checked state means "leave this field alone" and becomes an empty optional, distinct
// from an explicit false.
std::optional<bool> TriState(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return true;
    case Qt::Unchecked:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace

tgroupeditdialog::tgroupeditdialog(QWidget* owner, tafile& document, bool pods)
    : QDialog(owner), document_(document), folder_(ProjectFolderOf(document)), code_(OrganisationCodeOf(document)),
      pods_(pods) {
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QGridLayout;
    all_ = new QRadioButton(QStringLiteral("За всички"), this);
    range_ = new QRadioButton(QStringLiteral("От отдел"), this);
    from_ = new QLineEdit(this);
    to_ = new QLineEdit(this);
    InstallKeyFilter(from_, KeyFilterKind::Digits);
    InstallKeyFilter(to_, KeyFilterKind::Digits);
    all_->setChecked(true);
    choice->addWidget(all_, 0, 0);
    choice->addWidget(range_, 1, 0);
    choice->addWidget(from_, 1, 1);
    choice->addWidget(new QLabel(QStringLiteral("до отдел"), this), 1, 2);
    choice->addWidget(to_, 1, 3);
    currentOnly_ = new QCheckBox(QStringLiteral("Само за текущия файл"), this);
    currentOnly_->setChecked(true);
    choice->addWidget(currentOnly_, 2, 0, 1, 4);
    layout->addLayout(choice);
    // Watching one button is enough, because the two radio buttons share a parent and exclude each
    // other. The direct call below sets the initial state, as all_ was checked before this
    // connection existed.
    connect(all_, &QRadioButton::toggled, this, &tgroupeditdialog::RangeChanged);
    RangeChanged();
    grid_ = new QGridLayout;
    layout->addLayout(grid_);
}

tgroupeditdialog::~tgroupeditdialog() {
    StorePlacement(pods_ ? "fgreditpod" : "fgreditotdel", this);
}

// Call this last in a derived constructor: the stored placement is applied when all the widgets
// are in place.
void tgroupeditdialog::Finish(QLayout* extra) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (extra) layout->addLayout(extra);
    auto* buttons = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("Редактирай"), this);
    auto* exit = new QPushButton(QStringLiteral("Изход"), this);
    buttons->addStretch();
    buttons->addWidget(edit);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    // The result of Edit is dropped, so the dialog stays open after an edit and the user can make
    // another.
    connect(edit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    ApplyPlacement(pods_ ? "fgreditpod" : "fgreditotdel", this);
}

// The order of calls fixes the index in values_ that Values and EditCurrentFile read.
QLineEdit* tgroupeditdialog::AddValue(const QString& caption, tdataset* table, const char* key) {
    auto* box = new QLineEdit(this);
    InstallKeyFilter(box, KeyFilterKind::Digits);
    grid_->addWidget(new QLabel(caption, this), row_, 0);
    grid_->addWidget(box, row_, 1);
    QComboBox* list = nullptr;
    if (table) {
        list = new QComboBox(this);
        MirrorCodeList(list, box, table, key);
        grid_->addWidget(list, row_, 2);
    }
    ++row_;
    values_.push_back(box);
    // A null is stored for a row without a list, so that lists_ and values_ keep the same indexes.
    lists_.push_back(list);
    return box;
}

void tgroupeditdialog::AddBeside(QWidget* widget) {
    // AddValue has already moved row_ on, so the last row is row_ - 1; at least one row must
    // exist.
    grid_->addWidget(widget, row_ - 1, 3);
}

void tgroupeditdialog::RangeChanged() {
    const bool on = range_->isChecked();
    from_->setEnabled(on);
    to_->setEnabled(on);
}

// With the code 123 this gives 123po.dbf for sub-compartments and 123o.dbf for compartments.
std::string tgroupeditdialog::TableFile() const {
    return code_ + (pods_ ? "po.dbf" : "o.dbf");
}

bool tgroupeditdialog::Edit() {
    // pods_ decides the cast, so each derived constructor must pass the flag that matches its own
    // class.
    Result<std::string> assignments = pods_ ? GroupEditAssignments(static_cast<Tfgreditpod*>(this)->Values())
                                            : GroupEditAssignments(static_cast<Tfgreditotdel*>(this)->Values());
    if (!assignments.ok()) {
        ShowMessageBg(assignments.status().message());
        return false;
    }
    if (assignments.value().empty()) {
        ShowMessageBg(W("Моля попълнете поне една стойност или натиснете бутона \"Изход\"."));
        return false;
    }
    Result<tgrouprange> range = GroupRange(range_->isChecked(), ToAnsi(from_->text()), ToAnsi(to_->text()));
    if (!range.ok()) {
        ShowMessageBg(range.status().message());
        return false;
    }
    // The assignments text serves the whole-table edit; the current-file edit collects its values
    // from the boxes again.
    Result<int64_t> edited =
        currentOnly_->isChecked() ? EditCurrentFile(range.value()) : EditAll(assignments.value(), range.value());
    if (!edited.ok()) {
        ShowMessageBg(edited.status().message());
        return false;
    }
    // A count of zero is announced only for the whole-table edit.
    if (edited.value() > 0 || !currentOnly_->isChecked())
        ShowMessageBg(W("Бяха редактирани ") + std::to_string(edited.value()) + W(" записа."));
    return edited.value() > 0;
}

Result<int64_t> tgroupeditdialog::EditAll(const std::string& assignments, const tgrouprange& range) {
    return GroupEditAll(folder_, TableFile(), pods_, GroupEditSql(TableFile(), assignments, range));
}

// Decides whether a table row belongs to the edit: it must lie in the range, if one is on, and be
// found in the map document. The found object itself is not used.
bool tgroupeditdialog::Passes(std::string_view otdel, std::string_view pod, const tgrouprange& range) {
    if (range.On && !range.Contains(otdel)) return false;
    if (pods_) {
        tcontour* contour = nullptr;
        // The table text is ANSI, so the sub-compartment is converted to OEM for the map lookup.
        return document_.FindPod(TrimSpaces(otdel), AnsiToOemStr(TrimSpaces(pod)), contour);
    }
    // A range over several compartments leaves out numbers with an asterisk: 12* is skipped for 10
    // to 20, but can pass when all compartments are edited or both bounds give the same key.
    if (range.On && range.LowerKey != range.UpperKey && otdel.find('*') != std::string_view::npos) return false;
    totdel* found = nullptr;
    return document_.FindOtdel(AnsiToOemStr(TrimSpaces(otdel)), found);
}

Result<int64_t> tgroupeditdialog::EditCurrentFile(const tgrouprange& range) {
    tgroupwrite write;
    // These names must follow the order of the AddValue calls in the derived constructors, since
    // fields[i] is paired with values_[i].
    const std::vector<const char*> fields =
        pods_ ? std::vector<const char*>{"VT", "VS", "ZEML", "VG"} : std::vector<const char*>{"TU", "VT", "PO", "SL"};
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string text = TrimSpaces(ToAnsi(values_[i]->text()));
        // A blank box adds no entry, so its field is not among the values to write.
        if (!text.empty()) write.Values.emplace_back(fields[i], text);
    }
    if (pods_) {
        write.NaturaB = TriState(naturaB_);
        write.NaturaH = TriState(naturaH_);
    }
    return GroupEditRows(folder_, TableFile(), pods_, write,
                         [&](const std::string& otdel, const std::string& pod) { return Passes(otdel, pod, range); });
}

Tfgreditpod::Tfgreditpod(QWidget* owner, tafile& document) : tgroupeditdialog(owner, document, true) {
    setWindowTitle(QStringLiteral("Групова редакция на параметри за подотдел"));
    T_dmNom* nom = _dmNom.get();
    // Without the nomenclature or data module the table is null, and the row is a plain number box
    // without a list.
    AddValue(QStringLiteral("Вид територия"), nom ? nom->Table("tNVT") : nullptr, "VT");
    AddValue(QStringLiteral("Вид собств."), nom ? nom->Table("tNVS") : nullptr, "VS");
    AddValue(QStringLiteral("Землище"), _DMData ? &_DMData->tZE : nullptr, "ZEML");
    AddValue(QStringLiteral("Вид гори"), nom ? nom->Table("tNVG") : nullptr, "VG");
    auto* natura = new QHBoxLayout;
    naturaB_ = new QCheckBox(QStringLiteral("Натура 2000 за птици"), this);
    naturaH_ = new QCheckBox(QStringLiteral("Натура 2000 за местообитание"), this);
    for (QCheckBox* box : {naturaB_, naturaH_}) {
        box->setTristate(true);
        // Starts undecided, so a flag the user does not touch is left out of the edit.
        box->setCheckState(Qt::PartiallyChecked);
        natura->addWidget(box);
    }
    Finish(natura);
}

tgroupeditpod Tfgreditpod::Values() const {
    tgroupeditpod v;
    v.VT = ToAnsi(values_[0]->text());
    v.VS = ToAnsi(values_[1]->text());
    v.ZEML = ToAnsi(values_[2]->text());
    v.VG = ToAnsi(values_[3]->text());
    v.NaturaB = TriState(naturaB_);
    v.NaturaH = TriState(naturaH_);
    return v;
}

Tfgreditotdel::Tfgreditotdel(QWidget* owner, tafile& document) : tgroupeditdialog(owner, document, false) {
    setWindowTitle(QStringLiteral("Групова редакция на параметри за отдел"));
    T_dmNom* nom = _dmNom.get();
    QLineEdit* tu = AddValue(QStringLiteral("Горско-стопански участък"), _DMData ? &_DMData->tTU : nullptr, "TU");
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    pick->setObjectName(QStringLiteral("pickTU"));
    // The hook is tested here for the button's look and again on the click, because the hook table
    // can be reset while the dialog exists.
    pick->setEnabled(static_cast<bool>(InventoryHooks().PickNomCode));
    connect(pick, &QPushButton::clicked, this, [this, tu] {
        std::string code = TrimSpaces(ToAnsi(tu->text()));
        if (InventoryHooks().PickNomCode && InventoryHooks().PickNomCode(this, 1, code)) {
            tu->setText(FromAnsi(code));
            // setText does not raise editingFinished, so it is raised by hand for whatever listens
            // for a finished entry.
            emit tu->editingFinished();
        }
    });
    AddBeside(pick);
    AddValue(QStringLiteral("Вид територия"), nom ? nom->Table("tNVT") : nullptr, "VT");
    // OP is the key given to the code list; the value itself goes to the field PO.
    AddValue(QStringLiteral("Пож. опасност"), nom ? nom->Table("tNPOP") : nullptr, "OP");
    AddValue(QStringLiteral("Стоп. лист"), nullptr, "SL");
    Finish(nullptr);
}

tgroupeditotdel Tfgreditotdel::Values() const {
    tgroupeditotdel v;
    v.TU = ToAnsi(values_[0]->text());
    v.VT = ToAnsi(values_[1]->text());
    v.PO = ToAnsi(values_[2]->text());
    v.SL = ToAnsi(values_[3]->text());
    return v;
}

void GroupEditPod(tafile& document) {
    // Must come before the dialog is built, because its constructor binds code lists to the tables
    // of _DMData.
    PointInventoryAt(document);
    Tfgreditpod dialog(nullptr, document);
    dialog.exec();
}

void GroupEditOtdel(tafile& document) {
    PointInventoryAt(document);
    Tfgreditotdel dialog(nullptr, document);
    dialog.exec();
}

} // namespace qm
