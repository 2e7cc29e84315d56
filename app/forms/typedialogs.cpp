/*
 * Deletes elements of the chosen types of a document, or moves them to another type; the kind
 * picks the tables, chains and document calls for lines, texts or signs. The constructor builds
 * the widgets, lists the types in use through Fill() and takes the current type as target.
 * UpdateButtons() follows the selection, and NewNumberLeft() turns a typed number into a target.
 * DeleteSelected() and ChangeSelected() ask first, then collect the work on all chosen types in
 * one undo group, which the document takes only if it has members.
 */
#include "app/forms/typedialogs.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"
#include "core/undo.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forms/typesampledelegate.h"
#include "map/nomenclature/nomenclature.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {

// Types are numbered from 0, so texts run 0..250. The number of sign types is read from the
// nomenclature at each call.
int TypeCount(ttypekind kind) {
    return kind == tkLines ? LineTypeCount : kind == tkTexts ? 251 : int(Nom().UzTypes.size());
}

// A type is in use when its chain has a first element. The document may hold fewer sign chains
// than the nomenclature has sign types; a type past their end counts as unused and is not indexed.
bool HasElements(const tafile& doc, ttypekind kind, int type) {
    switch (kind) {
    case tkLines:
        return doc.LineChains[size_t(type)].Head != nullptr;
    case tkTexts:
        return doc.TextChains[size_t(type)] != nullptr;
    default:
        return size_t(type) < doc.UzChains.size() && doc.UzChains[size_t(type)] != nullptr;
    }
}

QString TypeName(ttypekind kind, int type) {
    switch (kind) {
    case tkLines:
        return FromAnsi(Nom().LineTypes[size_t(type)].Name);
    case tkTexts:
        // The number is padded to three places, so type 7 starts with two blanks and lines up with
        // type 107. The name goes in last, so a percent sign in it is not taken for a placeholder.
        return QStringLiteral("%1 %2").arg(type, 3).arg(FromAnsi(Nom().TextTypes[size_t(type)].Name));
    default:
        return FromAnsi(Nom().UzTypes[size_t(type)].Name);
    }
}

} // namespace

TdelLineDlg::TdelLineDlg(QWidget* parent, tafile& doc, ttypekind kind) : QDialog(parent), doc_(doc), kind_(kind) {
    setWindowTitle(kind == tkLines   ? QStringLiteral("Изтриване/Смяна на тип линия")
                   : kind == tkTexts ? QStringLiteral("deltextDlg")
                                     : QStringLiteral("Изтриване/Смяна на тип условен знак"));
    auto* layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A view does not own its delegate, so List is also made the parent that deletes it.
    if (kind == tkSigns) List->setItemDelegate(new ttypesampledelegate(ttypesampledelegate::UzTypeList, List));
    layout->addWidget(List);
    auto* targetRow = new QHBoxLayout;
    Target = new QComboBox(this);
    if (kind == tkLines) Target->setItemDelegate(new ttypesampledelegate(ttypesampledelegate::LineTypeCombo, Target));
    if (kind == tkSigns) Target->setItemDelegate(new ttypesampledelegate(ttypesampledelegate::UzTypeCombo, Target));
    // Types without elements are offered as targets too. Each entry carries its type number as
    // data, which findData() and currentData() rely on.
    for (int t = 0; t < TypeCount(kind); ++t)
        Target->addItem(kind == tkTexts ? FromAnsi(Nom().TextTypes[size_t(t)].Name) : TypeName(kind, t), t);
    if (kind != tkSigns) {
        NewNumber = new QLineEdit(this);
        NewNumber->setValidator(new QIntValidator(0, 99999, NewNumber));
        connect(NewNumber, &QLineEdit::editingFinished, this, [this] { NewNumberLeft(); });
        targetRow->addWidget(NewNumber);
        // Connected only after the target list is filled: the first item added becomes current at
        // once, and UpdateButtons() would then use buttons that are not made yet.
        connect(Target, &QComboBox::currentIndexChanged, this, [this](int i) {
            NewNumber->setText(QStringLiteral("%1").arg(i >= 0 ? Target->itemData(i).toInt() : 0, 3));
            UpdateButtons();
        });
    }
    targetRow->addWidget(Target, 1);
    layout->addLayout(targetRow);
    auto* buttons = new QHBoxLayout;
    DeleteButton = new QPushButton(QStringLiteral("Изтриване"), this);
    ChangeButton = new QPushButton(QStringLiteral("Смяна тип"), this);
    buttons->addWidget(DeleteButton);
    buttons->addWidget(ChangeButton);
    if (kind == tkSigns) {
        auto* ok = new QPushButton(QStringLiteral("ОК"), this);
        auto* escape = new QPushButton(QStringLiteral("Escape"), this);
        buttons->addWidget(ok);
        buttons->addWidget(escape);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(escape, &QPushButton::clicked, this, &QDialog::reject);
    } else {
        auto* exit = new QPushButton(QStringLiteral("Изход"), this);
        buttons->addWidget(exit);
        connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addLayout(buttons);
    connect(List, &QListWidget::itemSelectionChanged, this, &TdelLineDlg::UpdateButtons);
    // The dialog closes only when the question was answered Yes; after any other answer it stays
    // open.
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        if (DeleteSelected()) accept();
    });
    connect(ChangeButton, &QPushButton::clicked, this, [this] {
        if (ChangeSelected()) accept();
    });
    Fill();
    // Set after the connections, so that a change of index here also fills the number field
    // through the handler above.
    Target->setCurrentIndex(kind == tkLines   ? Nom().CurLineType
                            : kind == tkTexts ? EditState().CurTextType
                                              : EditState().CurUzType);
    // An index that stays the same sends no signal, so the button states are set here in any case.
    // No row is selected yet, so both buttons start disabled.
    UpdateButtons();
}

// Types without elements are skipped, so a row is not a type number: with only types 3 and 7 in
// use, rows 0 and 1 carry 3 and 7 under Qt::UserRole, where SelectedTypes() reads them.
void TdelLineDlg::Fill() {
    List->clear();
    for (int t = 0; t < TypeCount(kind_); ++t) {
        if (!HasElements(doc_, kind_, t)) continue;
        auto* item = new QListWidgetItem(TypeName(kind_, t), List);
        item->setData(Qt::UserRole, t);
    }
}

std::vector<int> TdelLineDlg::SelectedTypes() const {
    std::vector<int> types;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected()) types.push_back(List->item(i)->data(Qt::UserRole).toInt());
    return types;
}

void TdelLineDlg::UpdateButtons() {
    const bool any = !SelectedTypes().empty();
    DeleteButton->setEnabled(any);
    // For lines and signs a change also needs a target past the first entry; deleting needs only a
    // selection.
    ChangeButton->setEnabled(any && (kind_ == tkTexts || Target->currentIndex() > 0));
}

bool TdelLineDlg::NewNumberLeft() {
    if (!NewNumber) return true;
    const QString text = NewNumber->text().trimmed();
    // An empty field keeps the target as it is and does not count as an error.
    if (text.isEmpty()) return true;
    const int n = text.toInt();
    // The validator lets numbers up to 99999 through, so the limit of the kind is checked here: a
    // line type of 255 passes and 256 is refused, a text type of 250 passes and 251 is refused.
    if ((kind_ == tkLines && n >= 256) || (kind_ == tkTexts && n > 250)) {
        MessageBoxBg(Utf8ToWin1251(kind_ == tkLines ? "Моля въведете по-малка стойност за тип линия."
                                                    : "Моля въведете по-малка стойност за тип текст."),
                     mtWarning, mbOK, 0);
        // Focus is set from the event loop, because a focus change still under way when
        // editingFinished arrives would take it away again.
        QTimer::singleShot(0, NewNumber, [this] { NewNumber->setFocus(); });
        return false;
    }
    // A number without an entry gives -1, which leaves no target chosen; ChangeSelected() then
    // refuses.
    Target->setCurrentIndex(Target->findData(n));
    return true;
}

bool TdelLineDlg::DeleteSelected() {
    const std::vector<int> types = SelectedTypes();
    if (types.empty()) return false;
    const std::string question = types.size() == 1
                                     ? "Да изтрия ли избрания тип ?"
                                     : "Да изтрия ли избраните " + std::to_string(types.size()) + " типа ?";
    if (MessageBoxBg(Utf8ToWin1251(question), mtConfirmation, mbYesNoCancel, 0, mbNo) != mrYes) return false;
    // One group takes the work on all the chosen types, so a single undo step covers them.
    auto* group = new tundogroup(200);
    for (int t : types) {
        if (kind_ == tkLines)
            doc_.DeleteFreeLinesOfType(uint8_t(t), group);
        else if (kind_ == tkTexts)
            doc_.DeleteTextsOfType(uint8_t(t), group);
        else
            doc_.DeleteUzOfType(t, group);
    }
    // An empty group is deleted here, so that no undo step without effect appears and Saved keeps
    // its value. Otherwise the group goes to the document's undo list and must not be deleted
    // here.
    if (group->Members().Count() == 0) {
        delete group;
    } else {
        doc_.Undo->Add(group);
        doc_.Saved = 0;
    }
    return true;
}

bool TdelLineDlg::ChangeSelected() {
    const std::vector<int> types = SelectedTypes();
    // Refused before the question is asked when nothing is selected, or the target is missing or
    // the first entry.
    if (types.empty() || Target->currentIndex() <= 0) return false;
    const int to = Target->currentData().toInt();
    const std::string which =
        types.size() == 1 ? "избрания тип" : "избраните " + std::to_string(types.size()) + " типа";
    const std::string question = "Да сменя ли " + which + " в " + Target->currentText().toStdString() + " ?";
    if (MessageBoxBg(Utf8ToWin1251(question), mtConfirmation, mbYesNo, 0, mbNo) != mrYes) return false;
    auto* group = new tundogroup(200);
    for (int t : types) {
        if (kind_ == tkLines)
            doc_.ChangeLineType(uint8_t(t), uint8_t(to), group);
        else if (kind_ == tkTexts)
            doc_.ChangeTextType(uint8_t(t), uint8_t(to), group);
        else
            doc_.ChangeUzType(t, to, group);
    }
    // The same rule as in DeleteSelected(): only a group with members reaches the undo list and
    // clears Saved.
    if (group->Members().Count() == 0) {
        delete group;
    } else {
        doc_.Undo->Add(group);
        doc_.Saved = 0;
    }
    return true;
}

} // namespace qm
