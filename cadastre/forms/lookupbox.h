// The lookup box of a code field in the cadastre windows: a combo box listing the rows of a
// code list (code and name side by side in the drop-down, the name in the box) that shows
// the row of the field's code. Bound to a field, choosing a row writes its code there; a
// read-only box keeps showing the field's code whatever is chosen or typed and writes
// nothing. A code the list lacks shows an empty box. Main thread only.
#pragma once

#include "platform/dbase/dbfvalue.h"

#include <QComboBox>

#include <string>

namespace qm {

class DataLookupCombo;
class tdataset;

class TCadLookupBox : public QComboBox {
    Q_OBJECT
public:
    // list: the code list (none: an empty box); keyField and nameField: its code and name.
    TCadLookupBox(QWidget* parent, tdataset* list, const std::string& keyField, const std::string& nameField);

    // The box stands for the field of the dataset's current row: a box that is not
    // read-only follows the row and writes the chosen code into the field; a read-only box
    // shows the field's code when Refresh is called.
    void BindField(tdataset* dataSet, const std::string& field);
    void Refresh();
    // Shows the row of the code (none or a code the list lacks: empty).
    void ShowKey(const DbfValue& key);
    DbfValue Key() const;
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return readOnly_; }

signals:
    // A row was chosen in a box that is not read-only (after the bound field was written).
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Activated();
    void ApplyBinding();

    DataLookupCombo* lookup_;
    tdataset* dataSet_ = nullptr;
    std::string field_;
    DbfValue shown_;
    bool readOnly_ = false;
};

} // namespace qm
