// Edit boxes, combo boxes and check boxes bound to a field of a dataset (platform/dataset/dataset.h): the
// control shows the field of the dataset's current row and follows the cursor; when the
// user changes the control, the dataset is put into edit and the field set (what was typed
// into an edit box goes into the field when the box is left, on Enter, or when the row is
// posted). A value the field refuses is shown through DbReport (platform/dbase/dbreport.h) and the
// typed text stays; when the row is about to be posted, the refusal stops the post.
//
// A lookup combo shows the rows of a list dataset (its list fields side by side, one of
// them in the box) and stands for the key field of the chosen row; bound to a field, it
// writes that key into the field.
//
// Each binder is owned by its control. Texts are converted from and to Windows-1251 here.
// Main thread only.
#pragma once

#include "platform/dataset/dataset.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;

namespace qm {

// The part every binder shares: the dataset and field it shows, kept up to date.
class DataFieldLink : public QObject, protected tdatasetobserver {
    Q_OBJECT
public:
    DataFieldLink(QObject* owner, tdataset* dataSet, std::string fieldName);
    ~DataFieldLink() override;

    tdataset* DataSet() const { return ds_; }
    // The field, or null while the dataset is closed or has no such field.
    tfield* Field() const;
    // Whether the user may change the value now.
    bool CanWrite() const;

protected:
    // Shows the field of the current row.
    virtual void Refresh() = 0;
    // Writes what the user typed (UpdateRecord); nothing by default.
    virtual void Flush() {}
    // Puts the dataset into edit; false (reported) when it cannot.
    bool StartEdit();
    static void Report(const Status& status);

private:
    void DataSetEvent(tdataset& dataSet, tdatasetevent event, const tfield* field) override;

    tdataset* ds_;
    std::string fieldName_;
};

// Names the field by the label the form shows beside its control ("&" and a closing ":"
// dropped), so that a value the field refuses is reported as the user reads the form; a
// label the field has already stays.
void LabelBoundField(tdataset* dataSet, const std::string& fieldName, const QString& label);

class DataEditBinder : public DataFieldLink {
    Q_OBJECT
public:
    DataEditBinder(QLineEdit* edit, tdataset* dataSet, std::string fieldName);
    // A text still being typed when the box goes away (its form closed) goes into the field.
    ~DataEditBinder() override;
    // Writes the typed text into the field now; false (reported) when the field refused it.
    bool Commit();
    // A box that only shows its field (a value other steps compute): never editable.
    void SetReadOnly(bool readOnly);

protected:
    void Refresh() override;
    // A refused text stops the post: the row stays in edit with the text in the box.
    void Flush() override;

private:
    // Writes the typed text into the field; the field's refusal.
    Status Store();

    QLineEdit* edit_; // null once the box is going away
    bool typed_ = false;
    bool readOnly_ = false;
    QString typedText_; // what was typed, kept for when the box is gone
};

class DataCheckBinder : public DataFieldLink {
    Q_OBJECT
public:
    DataCheckBinder(QCheckBox* box, tdataset* dataSet, std::string fieldName);

protected:
    void Refresh() override;

private:
    void Clicked(bool checked);
    QCheckBox* box_;
};

// A combo box whose items the form gives; the field holds the chosen item's text.
class DataComboBinder : public DataFieldLink {
    Q_OBJECT
public:
    DataComboBinder(QComboBox* combo, tdataset* dataSet, std::string fieldName);

protected:
    void Refresh() override;

private:
    void Chosen(const QString& text);
    QComboBox* combo_;
};

class DataLookupCombo : public QObject, private tdatasetobserver {
    Q_OBJECT
public:
    // listFields: ';'-separated fields of the list dataset shown in the drop-down
    // ("DV;NAME"); shownField: the place among them of the one shown in the box.
    DataLookupCombo(QComboBox* combo, tdataset* listDataSet, std::string keyField, std::string listFields,
                    int shownField = 0);
    ~DataLookupCombo() override;

    // Binds the combo to a field whose value is the key (null dataset: unbound).
    void BindField(tdataset* dataSet, std::string fieldName);
    // The key of the item shown; none when nothing is chosen.
    DbfValue KeyValue() const;
    // Shows the item of that key (nothing when no row has it).
    void SetKeyValue(const DbfValue& key);
    // Reads the list dataset's rows again.
    void Fill();

signals:
    // The user chose an item (after the bound field was written).
    void keyChosen();

private:
    class FieldLink;
    void DataSetEvent(tdataset& dataSet, tdatasetevent event, const tfield* field) override;
    void Chosen(int index);

    QComboBox* combo_;
    tdataset* list_;
    std::string keyField_;
    std::vector<std::string> listFields_;
    int shownField_;
    QStandardItemModel* items_;
    std::vector<DbfValue> keys_;
    FieldLink* link_ = nullptr;
    bool filling_ = false;
};

} // namespace qm
