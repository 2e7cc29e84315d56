#include "platform/dataset/forms/lostrowguard.h"

#include "core/messagedialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace qm {

tlostrowguard::tlostrowguard(QDialog& form, tdataset& rows, std::function<std::string()> shown)
    : form_(form), rows_(&rows) {
    rows_->LostRowText = [shown](bool went) { return went ? RowGoneText(shown()) : RowNotFoundText(shown()); };
    rows_->ChangedRowText = [shown] { return RowChangedWhileEditedText(shown()) + "."; };
    rows_->AddObserver(this);
}

tlostrowguard::~tlostrowguard() {
    if (!rows_) return;
    rows_->RemoveObserver(this);
    rows_->LostRowText = nullptr;
    rows_->ChangedRowText = nullptr;
}

bool tlostrowguard::CloseIfGone() {
    if (!rows_ || !rows_->Active() || !rows_->RowLost()) return false;
    if (closing_) return true;
    closing_ = true;
    if (!rows_->RowLostTold()) {
        // An edit begun before the row went is given up: it has no row to go into, and the
        // refusal below is told only outside an edit.
        rows_->Cancel();
        const Status st = rows_->Edit(); // the refusal in the form's words
        if (!st.ok()) MessageBoxBg(st.message(), mtError, mbOK, 0);
    }
    form_.done(QDialog::Rejected);
    return true;
}

void tlostrowguard::DataSetEvent(tdataset& dataSet, tdatasetevent event, const tfield*) {
    if (event == tdatasetevent::Destroying) {
        rows_ = nullptr;
        return;
    }
    // A field's typing or a post was refused because the row went: the form closes, not
    // from inside the data set's own call (the control that typed is still in it).
    if (dataSet.RowLostTold()) CloseLater();
}

void tlostrowguard::CloseLater() {
    // Only once the message that told it has been read, so that it stands over the form
    // it speaks of.
    QTimer::singleShot(20, &form_, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &form_)
            CloseLater();
        else
            (void)CloseIfGone();
    });
}

} // namespace qm
