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
class ttemrec1;

// What a class editor shows of a legend class, as the class stores it.
struct tclassfields {
    std::string Name; // Windows-1251
    uint32_t Color = 0;
    int32_t FillKind = 2;  // 0 hatch, 1 cross-hatch, 2 solid
    int32_t Percent = 100; // lightening, 0..100
    float Width = 0;
    float Spacing = 0;
    float Angle = 0;
    uint8_t FillStyle = 0; // brush style 0..7
    uint8_t PenMode = 4;   // 0..15
    uint8_t Shown = 1;
    int32_t From = 0; // range classes only
    int32_t To = 0;
};

// "Редакция на тематична карта": one legend class of a thematic map. Each field writes
// the class when it is left or chosen; "OK" stores the name and the visible flag; "Отказ"
// leaves what was applied. A number that does not convert keeps its value.
class tclasseditor : public QDialog {
    Q_OBJECT
public:
    QLineEdit* Edit(const QString& caption) const;
    QComboBox* List(const QString& caption) const;
    QCheckBox* VisibleBox() const { return visible_; }
    QWidget* Swatch() const { return swatch_; }
    // The swatch's colour: the class colour lightened by its percentage.
    static uint32_t SwatchColor(uint32_t colour, int32_t percent);
    void PickColor();
    // The up-down control beside "%": ten up or down within 0..100.
    void StepPercent(int32_t step);
    void accept() override;

protected:
    // row: the grid row (the class index + 1); range: the fields "от" and "до" are shown.
    tclasseditor(QWidget* parent, int32_t row, bool range);
    virtual tclassfields Read() const = 0;
    virtual void Write(const tclassfields& fields) = 0;
    // Shows the class; the derived editor calls it once it is made.
    void Fill();

private:
    void ApplyField(const QString& caption);

    bool range_;
    std::vector<std::pair<QString, QLineEdit*>> edits_;
    std::vector<std::pair<QString, QComboBox*>> lists_;
    QCheckBox* visible_ = nullptr;
    QSlider* slider_ = nullptr;
    QWidget* swatch_ = nullptr;
    bool filling_ = false;
};

// `Tfeditmap`: a class of a forest thematic map (a range class shows "от" and "до").
class Tfeditmap : public tclasseditor {
    Q_OBJECT
public:
    Tfeditmap(QWidget* parent, int32_t row, tordinalclass& klass);
    static uint32_t SwatchColor(const tmapclass& klass);

protected:
    tclassfields Read() const override;
    void Write(const tclassfields& fields) override;

private:
    tordinalclass& class_;
};

// `Tfeditmapc`: a class of a cadastral thematic map. Its classes draw with the pen mode of
// their map, so "Режим на писеца" shows that mode and cannot be changed here.
class Tfeditmapc : public tclasseditor {
    Q_OBJECT
public:
    Tfeditmapc(QWidget* parent, int32_t row, ttemrec1& klass, uint8_t mapPenMode = 4);

protected:
    tclassfields Read() const override;
    void Write(const tclassfields& fields) override;

private:
    ttemrec1& class_;
    uint8_t penMode_;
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
