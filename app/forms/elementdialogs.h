// The element dialogs: text (`Ttextdialog`), line (`TLineDlg`), fraction label (`TDrobDlg`)
// and sign (`TznakDlg`). The program makes each once and reuses it; the map window's
// commands hand them a copy of an element and read it back after OK. Each keeps the current
// type of its kind (EditState(), Nom().CurLineType) in step with the choice.
//
// Prepare fills the dialog and Apply takes it over into the element, so that tests drive
// both without the modal loop. Main thread only.
#pragma once

#include "map/elements/text.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qm {

class tdrob;
class tline;
class tuz;

class TLineDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLineDlg(QWidget* parent = nullptr);
    bool Execute(tline& line, bool readOnly, bool fromCad);
    void Prepare(tline& line, bool readOnly, bool fromCad);
    void Apply();

    QLineEdit* Length = nullptr;
    QLineEdit* TypeNo = nullptr;
    QComboBox* Types = nullptr;
    QLineEdit* Number = nullptr;
    QLineEdit* Height = nullptr;
    QCheckBox* VisibleBox = nullptr;
    QCheckBox* DoubleRoadBox = nullptr;
    QLineEdit* ContourNames = nullptr;

private:
    tline* line_ = nullptr;
    bool readOnly_ = false;
};

class Ttextdialog : public QDialog {
    Q_OBJECT
public:
    explicit Ttextdialog(QWidget* parent = nullptr);
    bool execute(ttext& text, double refX, double refY) { return Run(text, refX, refY, false); }
    bool Edit(ttext& text, double refX, double refY) { return Run(text, refX, refY, true); }
    void Prepare(ttext& text, double refX, double refY, bool edit);
    void Apply();
    // The number field left: a value above 250 is refused (message, focus kept).
    bool TypeNoLeft();

    QComboBox* String = nullptr;
    QLineEdit* TypeNo = nullptr;
    QComboBox* Types = nullptr;
    QLineEdit* Spacing = nullptr;
    QLineEdit* Angle = nullptr;
    QLineEdit* X = nullptr;
    QLineEdit* Y = nullptr;
    QRadioButton* Align[3] = {};
    QLineEdit* HeightField = nullptr;
    QLineEdit* WidthField = nullptr;
    QLineEdit* Slant = nullptr;
    QLineEdit* Rotation = nullptr;
    QSpinBox* Font = nullptr;
    QPushButton* Colour = nullptr;

    // The own type values of the last confirmed text of type 0.
    static ttextstyle& LastOwnStyle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Run(ttext& text, double refX, double refY, bool edit);
    void ShowType(int type);
    ttext* text_ = nullptr;
    double refX_ = 0, refY_ = 0;
    QString lastX_, lastY_;
    QString shownString_; // the string as Prepare showed it
    uint32_t colour_ = 0;
};

class TDrobDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDrobDlg(QWidget* parent = nullptr);
    bool Execute(tdrob& fraction, double refX, double refY) { return Run(fraction, refX, refY, false); }
    bool edit(tdrob& fraction, double refX, double refY) { return Run(fraction, refX, refY, true); }
    void Prepare(tdrob& fraction, double refX, double refY, bool editMode);
    void Apply();
    bool TypeNoLeft();

    QLineEdit* Numerator = nullptr;
    QLineEdit* Denominator = nullptr;
    QLineEdit* TypeNo = nullptr;
    QComboBox* Types = nullptr;
    QLineEdit* X = nullptr;
    QLineEdit* Y = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Run(tdrob& fraction, double refX, double refY, bool editMode);
    tdrob* fraction_ = nullptr;
    double refX_ = 0, refY_ = 0;
};

class TznakDlg : public QDialog {
    Q_OBJECT
public:
    explicit TznakDlg(QWidget* parent = nullptr);
    bool Execute(tuz& sign, double refX, double refY);
    void Prepare(tuz& sign, double refX, double refY);
    void Apply();

    QLineEdit* X = nullptr;
    QLineEdit* Y = nullptr;
    QLineEdit* Direction = nullptr;
    QComboBox* Types = nullptr;

private:
    tuz* sign_ = nullptr;
    double refX_ = 0, refY_ = 0;
};

} // namespace qm
