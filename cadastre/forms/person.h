// The ownership and rights form `TfPerson`: one ownership row (OT) of a parcel or building
// and the person (SO) it names, edited in place when the cadastral document is writable.
// Typing an unknown person number offers to add the person. The rights and persons tables
// are kept as they were when the form opened: "Отказ" puts them back, "Запис" keeps what
// was written, and a form that goes otherwise (an exception) puts them back. Main thread
// only.
#pragma once

#include "core/result.h"
#include "platform/dataset/dataset.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QFormLayout;
class QPushButton;

namespace qm {

class T_dmCadData;
class TCadLookupBox;
class thistorylist;
struct tnomlink;
class tafilec;
class tdataset;
class ttablesbefore;

// Removes the persons without a number and with the name (empty: without a name) from the
// territory's persons table, the name bound as a parameter; then refreshes the persons
// dataset. The failure is returned.
[[nodiscard]] Status DeleteEmptyPersons(tafilec& document, const std::string& ekatte, const std::string& name,
                                        tdataset* persons);

class TfPerson : public QDialog {
    Q_OBJECT
public:
    // kind 1 parcel, 2 building, 4 old parcel; apartment 0 for none.
    TfPerson(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& nomke, const std::string& egn,
             int kind, const std::string& datatype, int acquisitionKind, int apartment);
    ~TfPerson() override;

    bool ReadOnly() const { return readOnly_; }
    bool AppendedRow() const { return appendedRow_; }
    // The person number field was left.
    void EgnLeft();
    // The name field was left.
    void NameLeft();
    // IDP2 was left: false (with the message, focus back) for a value outside the mode.
    bool Idp2Left();
    // The subject kind was chosen: "Починал" and the ownership-kind rule.
    void SubjectKindChosen();
    // "Запис": false (with the message, the form open on what was typed) when a row cannot
    // be written, naming the field that refused its text, when the number or the name is
    // empty, or when the tables cannot be kept (nothing is saved then).
    bool Save();
    // Fills the twelve document fields from a history entry.
    void TakeDocEntry(const std::string& entry);
    // Writes a person number of the history into the ownership row.
    void TakeEgnEntry(const std::string& egn);
    // An empty settlement of the person becomes the one remembered (at first the
    // territory's); a filled one is remembered.
    void CheckEKNM();
    // The post code of the person's settlement from the settlements list. A settlement the
    // list lacks empties the code when keepUnknown is false and keeps it otherwise.
    void CheckPCODE(bool keepUnknown);
    // The settlement was left or chosen: the person row is posted and its post code set.
    void SettlementLeft();
    // "Доп. документ" clicked: DOPDOC of the ownership row becomes "1" or "0".
    void ExtraDocClicked(bool checked);
    // "Други данни": the persons table is posted and the person shown again.
    void OtherDataClick();
    // The modes of the ideal parts: 0 "Дроб", 1 "%", 2 "Площ".
    int IdealMode() const;
    tdataset& Ownership() { return *own_; }
    tdataset& Persons() { return *persons_; }

    QLineEdit* EgnEdit = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* VidEdit = nullptr;
    QLineEdit* Idp1Edit = nullptr;
    QLineEdit* Idp2Edit = nullptr;
    QComboBox* IdealBox = nullptr;
    QCheckBox* DeceasedBox = nullptr;       // "Починал"
    QCheckBox* ExtraDocBox = nullptr;       // "Доп. документ": DOPDOC "1" or "0"
    QLineEdit* ParcelEdit = nullptr;        // "Парцел", shown for a parcel number only
    QPushButton* OtherDataButton = nullptr; // "Други данни"
    QLabel* KindLabel = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* DocHistoryButton = nullptr;
    QListWidget* DocList = nullptr;
    QPushButton* EgnHistoryButton = nullptr;
    QListWidget* EgnList = nullptr;
    QLineEdit* CountryEdit = nullptr;    // "Държава"
    QLineEdit* SettlementEdit = nullptr; // "Населено място"
    TCadLookupBox* SettlementBox = nullptr;
    QLineEdit* PostCodeEdit = nullptr; // "Пощ.код"
    std::vector<QLineEdit*> DocEdits;  // the twelve fields of a document entry, in entry order
    std::vector<QWidget*> Editors;     // every field the user may change
    // The lookup box of a code field by the field's name ("VID", "VPR", "EKNM" ...).
    TCadLookupBox* Lookup(const char* field) const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A field's edit on the form, with a widget beside it when one is given.
    QLineEdit* Bind(QFormLayout* form, const QString& caption, tdataset* ds, const char* field, int width = 0,
                    QWidget* beside = nullptr);
    // The button shows the entries of the history in the list under it, or hides the list;
    // a clicked entry goes to take.
    void HistoryDropDown(QPushButton* button, QListWidget* list, const thistorylist& history,
                         void (TfPerson::*take)(const std::string&));
    // Writes a text into a field of the person row and posts it; false (row as it was) when
    // that fails.
    bool PutPerson(const char* field, const std::string& value);
    void BuildAddress(QFormLayout* form);
    // The lookup box of a code field, read-only on a read-only document.
    TCadLookupBox* LookupBox(tdataset* ds, const char* field, const tnomlink& list);
    void ColourText();
    void MakeROFields();

public:
    // "Починал" is enabled for subject kinds 1 and 5 only.
    void check();

private:
    // Keeps the rights and persons tables for "Отказ"; a form that cannot keep them is
    // read-only, with the reason shown.
    void KeepTables();
    void RemoveAppended();
    // The edit of the dataset's field whose text the field refuses; none when all are taken.
    QLineEdit* RefusedEdit(tdataset& ds) const;

    T_dmCadData& data_;
    tafilec& doc_;
    std::string ekatte_;
    int kind_;
    std::string datatype_;
    bool readOnly_ = false;
    bool unkept_ = false; // writable, but the tables could not be kept: read-only all the same
    bool appendedRow_ = false;
    bool appendedPerson_ = false;
    tbookmark appendedAt_;
    std::string enteredEgn_;
    std::string settlement_; // the settlement remembered for a person without one
    std::string rememberedName_;
    tdataset* own_ = nullptr;
    tdataset* persons_ = nullptr;
    std::vector<TCadLookupBox*> lookups_;
    // The rights and persons tables as they were when the form opened (writable only).
    std::unique_ptr<ttablesbefore> before_;
};

// The last kind of right chosen (0 at start) and the acquisition kind of appended rows.
int32_t& LastVpr();

} // namespace qm
