/*
 * Two dialogs around one set of protocol settings. The parameters dialog builds its fields in
 * code, loads them from `ProtFirmSettings()` when it is shown and stores them back when `Button1`
 * is clicked, so the settings object is the state that outlives it. The output dialog adds a
 * button to the base dialog's row and runs the parameters dialog modally from it, passing on the
 * context's current document.
 */
#include "reports/forms/nastrprot.h"

#include "reports/protocol.h"
#include "reports/reportcontext.h"

#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace qm {

namespace {

// A `maxLength` of 0 sets no limit of its own and leaves Qt's default, as for `Edit5`.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TfNastrProt::TfNastrProt(tafile* document, QWidget* owner) : QDialog(owner), document_(document) {
    setObjectName("fNastrProt");
    setWindowTitle(QStringLiteral("Допълнителни настройки по протокола за прием  на данни от фирма"));
    auto* main = new QVBoxLayout(this);

    auto* given = new QGroupBox(QStringLiteral("Предал"), this);
    auto* givenForm = new QFormLayout(given);
    Edit3 = MakeEdit(given, "Edit3", 35);
    Edit4 = MakeEdit(given, "Edit4", 35);
    givenForm->addRow(QStringLiteral("Име на фирма:"), Edit3);
    givenForm->addRow(QStringLiteral("Представител на фирма"), Edit4);
    main->addWidget(given);

    auto* taken = new QGroupBox(QStringLiteral("Приел"), this);
    auto* takenForm = new QFormLayout(taken);
    Edit1 = MakeEdit(taken, "Edit1", 35);
    Edit2 = MakeEdit(taken, "Edit2", 35);
    takenForm->addRow(QStringLiteral("Приел "), Edit1);
    takenForm->addRow(QStringLiteral("Представител на ЦЛС"), Edit2);
    main->addWidget(taken);

    auto* rest = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // The last choice is blank, and since the box is editable a stored text outside this list can
    // still be shown and saved.
    ComboBox1->addItems(
        {QStringLiteral("второ лесоустройствено съвещание"), QStringLiteral("приемане на проекта от ТИС"), QString()});
    Edit5 = MakeEdit(this, "Edit5", 0);
    rest->addRow(QStringLiteral("Тестването е направено преди "), ComboBox1);
    rest->addRow(QStringLiteral("Дата на приемане:"), Edit5);
    main->addLayout(rest);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Запис"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("Изход"), this);
    Button2->setObjectName("Button2");
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    main->addLayout(buttons);

    // Enter moves on through the names.
    connect(Edit3, &QLineEdit::returnPressed, Edit4, [this] { Edit4->setFocus(); });
    // The receiving widget is also the connection's context object, so the connection ends with
    // it.
    connect(Edit4, &QLineEdit::returnPressed, Edit1, [this] { Edit1->setFocus(); });
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, ComboBox1, [this] { ComboBox1->setFocus(); });
    connect(Button1, &QPushButton::clicked, this, &TfNastrProt::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Filling at show time, not in the constructor, makes the fields follow the settings as they are
// when the dialog appears.
void TfNastrProt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfNastrProt::FormShow() {
    // An exception must not escape through Qt's event handling, so it ends here as a message;
    // fields set before it keep their new text.
    try {
        const tprotfirmstate& s = ProtFirmSettings();
        // With a document its firm name wins over the stored `Predal`, even when it is blank; the
        // stored name serves only when there is no document.
        Edit3->setText(document_ ? FromAnsi(OemToAnsiStr(document_->ZemFirm)) : FromAnsi(s.Predal));
        Edit4->setText(FromAnsi(s.PredalIme));
        Edit1->setText(FromAnsi(s.Priel));
        Edit2->setText(FromAnsi(s.PrielIme));
        ComboBox1->setEditText(FromAnsi(s.TestSTR));
        Edit5->setText(FromAnsi(s.AcceptDate));
    } catch (const std::exception& e) {
        ShowPlainMessage(e.what());
    }
}

// The one place where the fields reach the settings, including a firm name taken from the
// document; `Button2` rejects the dialog and leaves them as they were.
void TfNastrProt::Button1Click() {
    tprotfirmstate& s = ProtFirmSettings();
    s.Predal = ToAnsi(Edit3->text());
    s.PredalIme = ToAnsi(Edit4->text());
    s.Priel = ToAnsi(Edit1->text());
    s.PrielIme = ToAnsi(Edit2->text());
    s.TestSTR = ToAnsi(ComboBox1->currentText());
    s.AcceptDate = ToAnsi(Edit5->text());
    accept();
}

TfBGSetupProtFirm::TfBGSetupProtFirm(QWidget* owner) : TBGSetup(owner) {
    Button1 = new QPushButton(QStringLiteral("Параметри"), this);
    Button1->setObjectName("Button1");
    // Beside "към WORD", in the row of the dialog's buttons.
    for (QBoxLayout* row : findChildren<QBoxLayout*>())
        if (row->indexOf(Button2) >= 0) {
            // Inserting at the index of `Button2` puts the new button just before it; `indexOf`
            // gives -1 for a layout that does not hold `Button2` directly.
            row->insertWidget(row->indexOf(Button2), Button1);
            break;
        }
    connect(Button1, &QPushButton::clicked, this, &TfBGSetupProtFirm::Button1Click);
}

void TfBGSetupProtFirm::FormShow() {
    TBGSetup::FormShow();
    // Done after the base class has prepared the dialog, so that the hiding has the last word.
    Button2->setVisible(false);
}

void TfBGSetupProtFirm::Button1Click() {
    // Without a context the document is null, and the firm name then comes from the settings.
    TfNastrProt dialog(Context ? Context->CurrentReportDocument : nullptr, this);
    dialog.exec();
}

} // namespace qm
