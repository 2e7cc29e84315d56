// Small dialogs of the settings: `Tfvidimost` ("Определяне на видимостите"), the largest
// scale of each of the ten kinds of content, and `Tfnewmap` with `InputFieldMap`, the field
// and name of a thematic map by a chosen field.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace qm {

class tafile;
class tmapclass;
class tordinalclass;

// `Tfeditmap`, "Редакция на тематична карта": one legend class of a thematic map. Each
// field writes the class when it is left or chosen; "OK" stores the name and the visible
// flag; "Отказ" leaves what was applied. A number that does not convert keeps its value.
class Tfeditmap : public QDialog {
    Q_OBJECT
public:
    // row: the grid row (the class index + 1).
    Tfeditmap(QWidget* parent, int32_t row, tordinalclass& klass);
    QLineEdit* Edit(const QString& caption) const;
    QComboBox* List(const QString& caption) const;
    QCheckBox* VisibleBox() const { return visible_; }
    QWidget* Swatch() const { return swatch_; }
    // The swatch's colour: the class colour lightened by its percentage.
    static uint32_t SwatchColor(const tmapclass& klass);
    void PickColor();
    void accept() override;

private:
    void Fill();
    void ApplyField(const QString& caption);

    tordinalclass& class_;
    std::vector<std::pair<QString, QLineEdit*>> edits_;
    std::vector<std::pair<QString, QComboBox*>> lists_;
    QCheckBox* visible_ = nullptr;
    QSlider* slider_ = nullptr;
    QWidget* swatch_ = nullptr;
    bool filling_ = false;
};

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
