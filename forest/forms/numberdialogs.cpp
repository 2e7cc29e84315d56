/*
 * Two small modal dialogs ask for a compartment number, alone or together with a sub-compartment.
 * The constructors build the fields, the key filters and the buttons; InputOtdelPod and InputOtdel
 * put in the starting text, run the dialog and read the fields back. The caller's strings are
 * written after acceptance, so a cancelled dialog leaves them as they were.
 */
#include "forest/forms/numberdialogs.h"

#include "db/forest/keys.h"
#include "map/elements/contour.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/uitext.h"
#include "core/textutil.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The OK button has the action role, so the box sends no accepted signal for it. The caller must
// connect the returned ok itself, which lets TfNewOtdel check the text before it accepts.
QDialogButtonBox* Buttons(QDialog* d, QPushButton*& ok) {
    auto* box = new QDialogButtonBox;
    ok = box->addButton(Q("ОК"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto* cancel = box->addButton(Q("Изход"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bCancel"));
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

std::string Trimmed(const QLineEdit* e) {
    return std::string(Trim(ToAnsi(e->text())));
}

} // namespace

TfNewPod::TfNewPod(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fNewPod"));
    auto* grid = new QGridLayout;
    eOtdel = new QLineEdit;
    eOtdel->setObjectName(QStringLiteral("eOtdel"));
    ePod = new QLineEdit;
    ePod->setObjectName(QStringLiteral("ePod"));
    lPod = new QLabel(Q("Подотдел"));
    grid->addWidget(new QLabel(Q("Отдел")), 0, 0);
    grid->addWidget(eOtdel, 0, 1);
    grid->addWidget(lPod, 1, 0);
    grid->addWidget(ePod, 1, 1);
    InstallKeyFilter(eOtdel, KeyFilterKind::DigitsStar);
    InstallKeyFilter(ePod, KeyFilterKind::EnterNext);
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Buttons(this, ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TfNewOtdel::TfNewOtdel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fNewOtdel"));
    setWindowTitle(Q("Номер на отдел"));
    auto* grid = new QGridLayout;
    eOtdel = new QLineEdit;
    eOtdel->setObjectName(QStringLiteral("eOtdel"));
    grid->addWidget(new QLabel(Q("Отдел")), 0, 0);
    grid->addWidget(eOtdel, 0, 1);
    InstallKeyFilter(eOtdel, KeyFilterKind::DigitsStar);
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Buttons(this, ok));
    connect(ok, &QPushButton::clicked, this, &TfNewOtdel::OkClick);
}

void TfNewOtdel::OkClick() {
    // The text is trimmed before the test, so a field holding just blanks counts as empty and
    // accept() is not reached.
    if (Trimmed(eOtdel).empty()) {
        ShowMessageBg(W1251("Моля въведете валиден номер за отдел или натиснете бутона \"ОТКАЗ\"."));
        return;
    }
    accept();
}

// The cases are tested in order: a contour wins over otdelOnly, and otdelOnly over a given pod.
// With otdelOnly the hidden field stays empty, so pod comes back as the key of an empty text
// whatever it held before.
bool InputOtdelPod(QWidget* parent, std::string& otdel, std::string& pod, bool otdelOnly, const tcontour* contour) {
    TfNewPod d(parent);
    if (contour) {
        const QString caption = Q("Номер на външен за ") + FromAnsi(OemToAnsiStr(contour->Name));
        d.setWindowTitle(caption);
        // A window does not grow to fit its title. A caption 300 pixels wide asks for 400; a
        // dialog already that wide keeps its size.
        const int need = QFontMetrics(d.font()).horizontalAdvance(caption) + 100;
        if (need > d.width()) d.resize(need, d.height());
        d.ePod->setText(FromAnsi(pod));
    } else if (otdelOnly) {
        d.setWindowTitle(Q("Нов номер на отдел."));
        d.ePod->hide();
        d.lPod->hide();
    } else if (!Trim(pod).empty()) {
        d.setWindowTitle(Q("Редакция на номер на подотдел."));
        d.ePod->setText(FromAnsi(pod));
    } else {
        d.setWindowTitle(Q("Нов номер на подотдел."));
    }
    d.eOtdel->setText(FromAnsi(otdel));
    if (d.exec() != QDialog::Accepted) return false;
    if (contour) {
        otdel = Trimmed(d.eOtdel);
        pod = Trimmed(d.ePod);
    } else {
        pod = PodKey(Trimmed(d.ePod));
        otdel = OtdelKey(Trimmed(d.eOtdel));
    }
    return true;
}

bool InputOtdel(QWidget* parent, std::string& otdel) {
    TfNewOtdel d(parent);
    d.eOtdel->setText(FromAnsi(otdel));
    if (d.exec() != QDialog::Accepted) return false;
    otdel = OtdelKey(Trimmed(d.eOtdel));
    return true;
}

} // namespace qm
