// Small dialogs of the settings: `Tfvidimost` ("Определяне на видимостите"), the largest
// scale of each of the ten kinds of content, and `Tfnewmap` with `InputFieldMap`, the field
// and name of a thematic map by a chosen field.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm {

class tafile;

class Tfvidimost : public QDialog {
    Q_OBJECT
public:
    // doc may be none: "Направи" then stores the ranges and recomputes nothing.
    explicit Tfvidimost(tafile* doc, QWidget* parent = nullptr);
    // Item k of every list: "1:" + MapScales[k + 1] right-aligned in ten characters.
    static QString ItemText(int32_t k);
    void getmasvi();
    void setmasvi();
    QComboBox* List(int32_t kind) const { return lists_[size_t(kind)]; }
    void Make();
    void Standard();

private:
    tafile* doc_;
    std::array<QComboBox*, 10> lists_{};
    QPushButton* make_ = nullptr;
    QCheckBox* onlySelected_ = nullptr;
};

// A field of the sub-compartment record offered for thematic maps.
struct tmapfield {
    std::string Name;    // "VG"
    std::string Caption; // UTF-8, "вид гора"
};

class Tfnewmap : public QDialog {
    Q_OBJECT
public:
    Tfnewmap(const std::vector<tmapfield>& fields, QWidget* parent = nullptr);
    QComboBox* FieldList() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    QPushButton* OkButton() const { return ok_; }
    // The chosen entry's field name; empty while none is chosen.
    std::string ChosenField() const;

private:
    std::vector<tmapfield> fields_;
    QComboBox* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Shows Tfnewmap; true after "ОК" with the chosen field and the name (UTF-8); the
// variables are unchanged otherwise. "ОК" stays disabled until a field is chosen.
bool InputFieldMap(const std::vector<tmapfield>& fields, std::string& fieldName, std::string& mapName, bool edit,
                   QWidget* parent = nullptr);
// Tests may answer the dialog in place of the user (called once it is made).
void SetNewMapHook(std::function<void(Tfnewmap&)> hook);

} // namespace qm
