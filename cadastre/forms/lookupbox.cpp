/*
 * A combo box that shows the row of a code list matching the code in a dataset field. BindField
 * and SetReadOnly both go through ApplyBinding, which hands the inner lookup the dataset, or none
 * when read-only, and then shows the field's code again. The code last shown is kept so that a
 * pick in a read-only box can be undone.
 */
#include "cadastre/forms/lookupbox.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/forms/fieldbinders.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace qm {

TCadLookupBox::TCadLookupBox(QWidget* parent, tdataset* list, const std::string& keyField, const std::string& nameField)
    : QComboBox(parent), lookup_(new DataLookupCombo(this, list, keyField, keyField + ";" + nameField, 1)) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // Connected after the lookup's own handler: a bound box has written its field by now.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TCadLookupBox::Activated);
}

void TCadLookupBox::BindField(tdataset* dataSet, const std::string& field) {
    dataSet_ = dataSet;
    field_ = field;
    ApplyBinding();
}

void TCadLookupBox::SetReadOnly(bool on) {
    if (on == readOnly_) return;
    readOnly_ = on;
    ApplyBinding();
}

void TCadLookupBox::ApplyBinding() {
    // A read-only box is never bound: nothing it shows can reach the field.
    lookup_->BindField(readOnly_ ? nullptr : dataSet_, field_);
    Refresh();
}

void TCadLookupBox::Refresh() {
    if (!dataSet_) return;
    const tfield* f = dataSet_->Active() && dataSet_->HasRecord() ? dataSet_->FindField(field_) : nullptr;
    ShowKey(f ? f->Value() : DbfValue{});
}

void TCadLookupBox::ShowKey(const DbfValue& key) {
    shown_ = key;
    lookup_->SetKeyValue(key);
}

DbfValue TCadLookupBox::Key() const {
    return lookup_->KeyValue();
}

void TCadLookupBox::Activated() {
    if (readOnly_) {
        // The pick has already changed the combo box, so the kept code is put back and chosen is
        // not emitted.
        ShowKey(shown_);
        return;
    }
    shown_ = lookup_->KeyValue();
    emit chosen();
}

void TCadLookupBox::keyPressEvent(QKeyEvent* event) {
    // F4 and keys pressed with Alt still reach the combo box, so its list can be opened and read.
    if (readOnly_ && event->key() != Qt::Key_F4 && !(event->modifiers() & Qt::AltModifier)) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TCadLookupBox::wheelEvent(QWheelEvent* event) {
    if (readOnly_) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace qm
