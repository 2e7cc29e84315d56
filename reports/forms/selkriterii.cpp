/*
 * Runs a modal dialog in which a code is typed or chosen by name, and hands the number back. The
 * text of Edit1 is the only source of the result: choosing a name writes its code there, and
 * leaving the edit moves the combo box to the typed number. The picker function writes the
 * caller's variable only after acceptance, so a cancelled dialog leaves it as it was.
 */
#include "reports/forms/selkriterii.h"

#include "reports/codenames.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/uitext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

Tfselkriterii::Tfselkriterii(QWidget* owner, int kind, const std::string& programFolder) : QDialog(owner) {
    setWindowTitle(kind == 0 ? QStringLiteral("Избор на вид собственост") : QStringLiteral("Избор на вид територия"));
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(kind == 0 ? QStringLiteral("Вид собств.") : QStringLiteral("Вид терит."), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setMaximumWidth(70);
    DBLookupComboBox2 = new QComboBox(this);
    DBLookupComboBox2->setObjectName("DBLookupComboBox2");
    DBLookupComboBox2->setMaxVisibleItems(13);
    DBLookupComboBox2->setMinimumWidth(220);
    // Each item carries its code as a qlonglong. Edit1Exit searches with the same type, so change
    // both together or findData may stop matching.
    for (const auto& [code, name] : CriterionList(kind, programFolder))
        DBLookupComboBox2->addItem(FromAnsi(name), QVariant::fromValue<qlonglong>(code));
    DBLookupComboBox2->setCurrentIndex(-1);
    Button1 = new QPushButton(QStringLiteral("ОК"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Изход"), this);
    Button2->setObjectName("Button2");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(DBLookupComboBox2, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 1, 0, 1, 3);

    InstallKeyFilter(Edit1, KeyFilterKind::Digits);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from a choice by the user. Edit1Exit can therefore move the
    // index without this slot rewriting the typed text.
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] { DBLookupComboBox2Click(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
}

void Tfselkriterii::DBLookupComboBox2Click() {
    const QVariant code = DBLookupComboBox2->currentData();
    if (code.isValid()) Edit1->setText(QString::number(code.toLongLong()));
}

void Tfselkriterii::Edit1Exit() {
    const QString text = Edit1->text().trimmed();
    bool ok = false;
    const qlonglong code = text.toLongLong(&ok);
    // An unknown code makes findData return -1, which clears the shown name while the typed number
    // stays.
    DBLookupComboBox2->setCurrentIndex(ok ? DBLookupComboBox2->findData(QVariant::fromValue(code)) : -1);
}

void Tfselkriterii::Button1Click() {
    // Only an empty text is refused; a code missing from the list is accepted.
    if (Edit1->text().trimmed().isEmpty()) {
        ShowPlainMessage(W1251("Моля въведете стойност или натиснете бутона изход"));
        Edit1->setFocus();
        return;
    }
    accept();
}

int32_t Tfselkriterii::Code() const {
    return ValIntTrim(ToAnsi(Edit1->text()));
}

bool PickReportCriterion(int kind, int32_t& code, QWidget* owner) {
    Tfselkriterii dialog(owner, kind, Engine().ProgramFolder);
    if (dialog.exec() != QDialog::Accepted) return false;
    code = dialog.Code();
    return true;
}

} // namespace qm
