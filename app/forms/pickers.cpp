/*
 * Runs the dialog that picks or creates a compartment and, if asked, a sub-compartment in one of
 * the map window's documents. Choosing a document or a compartment takes effect at once in the
 * window and the document, while the sub-compartment is stored by Confirm. Leaving an edited field
 * checks its text against the list and, in new mode, may create the compartment. The way out runs
 * through done, which puts the old selection back when a pick is cancelled and uses mayClose_ to
 * hold the dialog open.
 */
#include "app/forms/pickers.h"

#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace qm {

namespace {

// Map numbers are stored in the OEM code page and go through Windows-1251 and UTF-8 to reach Qt;
// ToMik takes the same steps backwards.
QString FromMik(const std::string& mik) {
    return QString::fromStdString(Win1251ToUtf8(OemToAnsiStr(mik)));
}

std::string ToMik(const QString& text) {
    return AnsiToOemStr(Utf8ToWin1251(text.toStdString()));
}

// The list texts and the search keys both pass through here, so typed "12" becomes three spaces
// and "12" and equals the list's entry. Texts of five or more characters are just trimmed.
QString Right5(const QString& text) {
    const QString t = text.trimmed();
    return t.size() >= 5 ? t : QString(5 - t.size(), QLatin1Char(' ')) + t;
}

void Say(const char* utf8) {
    MessageBoxBg(Utf8ToWin1251(utf8), mtInformation, mbOK, 0);
}

} // namespace

tpicker::tpicker(TMDIChild& window, bool newMode, bool withPods)
    : QDialog(nullptr), window_(window), newMode_(newMode), withPods_(withPods) {
    setWindowTitle(withPods ? (newMode ? QStringLiteral("Нов подотдел") : QStringLiteral("Избор на подотдел"))
                            : (newMode ? QStringLiteral("Нов отдел") : QStringLiteral("Избор на отдел")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Files = new QComboBox(this);
    form->addRow(QStringLiteral("Файл"), Files);
    OtdelField = new QLineEdit(this);
    // The compartment picker accepts digits, spaces and asterisks; with sub-compartments the field
    // takes free text.
    if (!withPods)
        OtdelField->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 *]*")), OtdelField));
    form->addRow(QStringLiteral("Отдел"), OtdelField);
    if (withPods) {
        PodField = new QLineEdit(this);
        form->addRow(QStringLiteral("/ Подотдел"), PodField);
    }
    layout->addLayout(form);
    auto* lists = new QHBoxLayout;
    Otdels = new QListWidget(this);
    lists->addWidget(Otdels);
    if (withPods) {
        Pods = new QListWidget(this);
        lists->addWidget(Pods);
    }
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    ExitButton = new QPushButton(QStringLiteral("Изход"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);

    doc_ = window.CurFile();
    if (doc_) {
        // Kept so that done can undo the selection, which OtdelClicked changes while the dialog is
        // still open.
        oldOtdel_ = doc_->CurOtdel;
        oldPod_ = doc_->CurPod;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{OtdelField, PodField})
        if (w) w->installEventFilter(this);
    // Enter in a number box moves on and presses nothing, as in the number dialog of a new
    // sub-compartment: from the last box it goes to "ОК", which a further Enter presses.
    InstallEnterAction(
        OtdelField, [this] { (PodField ? static_cast<QWidget*>(PodField) : OkButton)->setFocus(Qt::TabFocusReason); });
    if (PodField) InstallEnterAction(PodField, [this] { OkButton->setFocus(Qt::TabFocusReason); });
    connect(OkButton, &QPushButton::clicked, this, &tpicker::Confirm);
    connect(ExitButton, &QPushButton::clicked, this, &tpicker::reject);
    // Follows the current row, so the arrow keys and setCurrentRow count as well as the mouse. Row
    // -1 comes from an emptied list.
    connect(Otdels, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) OtdelClicked(row);
    });
    // With a sub-compartment still to choose, a double click on the compartment does not confirm.
    if (!withPods) connect(Otdels, &QListWidget::itemDoubleClicked, this, [this] { Confirm(); });
    if (Pods) {
        connect(Pods, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            // A second click within 100 ms confirms like a double click.
            const bool quick = lastPodClick_.isValid() && lastPodClick_.elapsed() <= 100;
            lastPodClick_.start();
            PodClicked(Pods->row(item));
            if (quick) Confirm();
        });
        connect(Pods, &QListWidget::itemDoubleClicked, this, [this] { Confirm(); });
    }
    connect(Files, &QComboBox::currentIndexChanged, this, [this](int i) {
        auto* doc = static_cast<tafile*>(Files->itemData(i).value<void*>());
        if (!doc || doc == doc_) return;
        window_.SetCurFile(doc);
        doc_ = doc;
        // The undo values now belong to the new document, so cancelling restores the selection of
        // the document chosen last.
        oldOtdel_ = doc->CurOtdel;
        oldPod_ = doc->CurPod;
        FillAll();
    });
    FillAll();
}

// Rebuilds the lists from the window's documents and the document's current compartment, then
// copies the selected rows into the fields.
void tpicker::FillAll() {
    // Stays in force to the end of the method; otherwise setting the current document could run
    // the handler that calls FillAll again.
    const QSignalBlocker blockFiles(Files);
    Files->clear();
    tafilecollection& files = window_.Files();
    for (int32_t i = 0; i < files.Count(); ++i) {
        tafile* d = files.Doc(i);
        Files->addItem(QString::fromStdString(std::filesystem::path(d->FileName).filename().string()),
                       QVariant::fromValue<void*>(d));
        if (d == doc_) Files->setCurrentIndex(int(i));
    }
    {
        // Keeps OtdelClicked from running during the fill, where it would overwrite CurOtdel.
        const QSignalBlocker blockOtdels(Otdels);
        Otdels->clear();
        if (doc_ && doc_->Otdels)
            for (int32_t i = 0; i < doc_->Otdels->Count(); ++i) {
                totdel* o = doc_->Otdels->At(i);
                auto* item = new QListWidgetItem(Right5(FromMik(o->Number)), Otdels);
                item->setData(Qt::UserRole, QVariant::fromValue<void*>(o));
                if (o == doc_->CurOtdel) Otdels->setCurrentRow(int(i));
            }
        // Without a current compartment the first row is shown as selected, but the document's
        // CurOtdel is left alone.
        if (Otdels->currentRow() < 0 && Otdels->count() > 0) Otdels->setCurrentRow(0);
    }
    FillPods();
    if (QListWidgetItem* o = Otdels->currentItem()) OtdelField->setText(o->text().trimmed());
    if (Pods)
        if (QListWidgetItem* p = Pods->currentItem()) PodField->setText(p->text().trimmed());
}

// Needs the row in Otdels to be set first, since it lists the sub-compartments of that item.
void tpicker::FillPods() {
    if (!Pods) return;
    const QSignalBlocker block(Pods);
    Pods->clear();
    QListWidgetItem* o = Otdels->currentItem();
    if (!o) return;
    auto* otdel = static_cast<totdel*>(o->data(Qt::UserRole).value<void*>());
    for (tcontour* c = otdel->Pods; c; c = c->Next) {
        // The text is the normalised key of the name, in the form PodKey gives for typed text, so
        // PodRow can compare the two exactly.
        auto* item = new QListWidgetItem(QString::fromStdString(Win1251ToUtf8(PodKeyOfMap(c->Name))), Pods);
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(c));
        // Prefers the sub-compartment that was current when the document was taken up; the first
        // row serves when the compartment does not contain it.
        if (c == oldPod_) Pods->setCurrentItem(item);
    }
    if (!Pods->currentItem() && Pods->count() > 0) Pods->setCurrentRow(0);
}

void tpicker::OtdelClicked(int row) {
    auto* otdel = static_cast<totdel*>(Otdels->item(row)->data(Qt::UserRole).value<void*>());
    // Written at once, so the document follows the list before anything is confirmed.
    if (doc_) doc_->CurOtdel = otdel;
    FillPods();
    OtdelField->setText(Otdels->item(row)->text().trimmed());
    if (PodField) PodField->setText(otdel->Pods ? FromMik(otdel->Pods->Name).trimmed() : QString());
    mayClose_ = true;
}

void tpicker::PodClicked(int row) {
    if (row >= 0 && PodField) PodField->setText(Pods->item(row)->text().trimmed());
}

// An exact comparison, so the caller must pass the key through Right5 first.
int tpicker::OtdelRow(const QString& key) const {
    for (int i = 0; i < Otdels->count(); ++i)
        if (Otdels->item(i)->text() == key) return i;
    return -1;
}

int tpicker::PodRow(const QString& key) const {
    if (!Pods) return -1;
    for (int i = 0; i < Pods->count(); ++i)
        if (Pods->item(i)->text() == key) return i;
    return -1;
}

bool tpicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // One string serves both fields, because just one of them can have the focus.
        if (watched == OtdelField) entryText_ = OtdelField->text();
        if (watched == PodField) entryText_ = PodField->text();
    } else if (event->type() == QEvent::FocusOut && !ExitButton->hasFocus()) {
        // Qt has already moved the focus when this event arrives, so the test on the exit button
        // sees where it went. Leaving for that button skips the check, and an unchanged text is
        // not checked again.
        if (watched == OtdelField && OtdelField->text() != entryText_) OtdelLeft();
        if (watched == PodField && PodField->text() != entryText_) PodLeft();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the text is empty, found or handled by the creation step, and false when the
// focus is sent back to the field.
bool tpicker::OtdelLeft() {
    const QString text = OtdelField->text().trimmed();
    if (text.isEmpty()) return true;
    const int row = OtdelRow(Right5(text));
    if (row >= 0) {
        Otdels->setCurrentRow(row);
        // Called directly as well, because selecting the row that is already current emits no
        // signal.
        OtdelClicked(row);
        return true;
    }
    if (newMode_) {
        const std::string question =
            "Не е намерен отдел с номер " + text.toStdString() + ". Желаете ли да го създадете?";
        if (MessageBoxBg(Utf8ToWin1251(question), mtConfirmation, mbYesNo, 0) == mrYes && doc_) {
            if (totdel* made = doc_->NewOtdel(ToMik(text))) {
                // A refused compartment still belongs to this method and is deleted. The lookup
                // after it then finds whatever the document really holds under the number, so
                // CurOtdel does not point at the deleted one.
                if (!doc_->AddOtdel(made)) delete made;
                totdel* found = nullptr;
                doc_->FindOtdelTrimmed(ToMik(text), found);
                doc_->CurOtdel = found;
                doc_->Saved = 0;
            }
            FillAll();
            // FillAll has put the current row's text in the field, so the typed number is put
            // back.
            OtdelField->setText(text);
            if (!withPods_) {
                mayClose_ = true;
                accept();
            }
            return true;
        }
    } else {
        Say("Не е намерен такъв отдел.");
    }
    // Reached after a refusal or an unknown number. The focus is set from the event loop, once the
    // current focus change is over.
    QTimer::singleShot(0, OtdelField, [this] { OtdelField->setFocus(); });
    return false;
}

bool tpicker::PodLeft() {
    if (!PodField) return true;
    const QString text = PodField->text().trimmed();
    if (text.isEmpty()) return true;
    const int row = PodRow(QString::fromStdString(Win1251ToUtf8(PodKey(Utf8ToWin1251(text.toStdString())))));
    if (row >= 0) {
        Pods->setCurrentRow(row);
        return true;
    }
    // In new mode an unknown name is the expected case, so it passes without a message.
    if (newMode_) return true;
    Say("Не е намерен такъв подотдел. Моля въведете валиден номер.");
    QTimer::singleShot(0, PodField, [this] { PodField->setFocus(); });
    return false;
}

// Compares the fields with the lists and lets the mode decide: picking needs a match, creating
// needs a number not yet taken. Typing an existing number when picking accepts it; the same number
// in the new compartment dialog ends in reject.
void tpicker::Confirm() {
    const int otdelRow = OtdelRow(Right5(OtdelField->text()));
    if (!withPods_) {
        if (Otdels->currentItem() && otdelRow >= 0) {
            if (doc_) doc_->CurOtdel = static_cast<totdel*>(Otdels->item(otdelRow)->data(Qt::UserRole).value<void*>());
            mayClose_ = !newMode_;
        } else {
            mayClose_ = newMode_;
        }
        if (mayClose_) {
            accept();
        } else if (newMode_) {
            mayClose_ = true;
            reject();
        } else {
            // Picking with no match leaves the dialog open for another try.
            Say("Моля изберете номер на отдел");
        }
        return;
    }
    const int podRow =
        PodRow(QString::fromStdString(Win1251ToUtf8(PodKey(Utf8ToWin1251(PodField->text().toStdString())))));
    // Both parts must match a row before either pointer is written, so CurOtdel and CurPod change
    // together.
    if (Pods->currentItem() && otdelRow >= 0 && podRow >= 0) {
        if (doc_) {
            doc_->CurOtdel = static_cast<totdel*>(Otdels->item(otdelRow)->data(Qt::UserRole).value<void*>());
            doc_->CurPod = static_cast<tcontour*>(Pods->item(podRow)->data(Qt::UserRole).value<void*>());
        }
        mayClose_ = !newMode_;
    } else {
        mayClose_ = newMode_;
    }
    if (mayClose_) {
        accept();
        return;
    }
    if (!newMode_) {
        Say("Моля изберете номер на подотдел");
        PodField->setFocus();
        return;
    }
    Say("Номерът съществува");
    mayClose_ = true;
    accept();
}

void tpicker::reject() {
    // Raised before the base call, which goes through done; in the new sub-compartment dialog done
    // would otherwise ignore the request.
    mayClose_ = true;
    QDialog::reject();
}

void tpicker::done(int result) {
    if (newMode_ && withPods_ && !mayClose_ && result != QDialog::Accepted) return;
    // Just a cancelled pick is undone. In new mode a compartment created on the way stays current.
    if (result != QDialog::Accepted && !newMode_ && doc_) {
        doc_->CurOtdel = oldOtdel_;
        doc_->CurPod = oldPod_;
    }
    QDialog::done(result);
}

// Gives the caller the name as typed, trimmed and in the map's code page; empty when the dialog
// has no sub-compartment field.
std::string tpicker::TypedPod() const {
    if (!PodField) return {};
    return ToMik(PodField->text().trimmed());
}

} // namespace qm
