// The small modal dialogs of the map window: the choice dialog (`TFgetans`, served by
// GetAnswer), the number dialog (`TSingleDlg`), the vertex dialog (`Tfeditpoint`), the typed
// point (`TFreadpoint`), the selection method (`Tfseltype`) and the comb parameters
// (`TFgrebenpara`). Each is made by its caller, shown modally and freed. Main thread only.
#pragma once

#include "app/mapdialogs.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qm {

class tafile;

// Reads the leading number of a text ("12.5abc" gives 12.5); false when none is readable.
bool ReadLeadingNumber(const QString& text, double& value);
// Reads the whole text as a number; false (value unchanged) when it is not one.
bool ReadNumber(const QString& text, double& value);

class TFgetans : public QDialog {
    Q_OBJECT
public:
    // question and answers as UTF-8.
    TFgetans(const QString& question, const QStringList& answers, int preselected, QWidget* parent = nullptr);
    // The index chosen, -1 when closed with "Escape".
    int Answer() const;
    QGroupBox* Group() const { return group_; }
    // The lines of the question before its last, above the group (none for one line).
    QLabel* Lead() const { return lead_; }

private:
    QLabel* lead_ = nullptr;
    QGroupBox* group_;
    QButtonGroup* buttons_;
};

class TSingleDlg : public QDialog {
    Q_OBJECT
public:
    TSingleDlg(const QString& caption, float value, QWidget* parent = nullptr);
    // The field read as far as it is a number; 0 when nothing is readable.
    float Value() const;
    QLineEdit* Field() const { return field_; }

private:
    QLineEdit* field_;
};

class Tfeditpoint : public QDialog {
    Q_OBJECT
public:
    // The point of the document's store; a negative number disables both fields.
    Tfeditpoint(tafile& doc, int32_t point, QWidget* parent = nullptr);
    QLineEdit* North() const { return north_; }
    QLineEdit* East() const { return east_; }
    QCheckBox* Full() const { return full_; }
    // "ОК": moves the point when a coordinate differs (the document then counts as changed).
    void Confirm();

private:
    void Show();
    void Read(double& x, double& y) const;
    tafile& doc_;
    int32_t point_;
    QLineEdit* north_;
    QLineEdit* east_;
    QCheckBox* full_;
};

class TFreadpoint : public QDialog {
    Q_OBJECT
public:
    // refX, refY the reference point; x, y the current point (stored coordinates).
    TFreadpoint(double refX, double refY, double x, double y, QWidget* parent = nullptr);
    ~TFreadpoint() override;
    double X() const { return x_; }
    double Y() const { return y_; }
    QLineEdit* East() const { return east_; }
    QLineEdit* North() const { return north_; }
    QCheckBox* Full() const { return full_; }
    void Confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show();
    void Read();
    double refX_, refY_, x_, y_;
    QLineEdit* east_;
    QLineEdit* north_;
    QCheckBox* full_;
};

class Tfseltype : public QDialog {
    Q_OBJECT
public:
    explicit Tfseltype(QWidget* parent = nullptr);
    int Method() const;
    bool Add() const;

private:
    QButtonGroup* methods_;
    QCheckBox* add_;
};

class TFgrebenpara : public QDialog {
    Q_OBJECT
public:
    TFgrebenpara(tcombparams& params, QWidget* parent = nullptr);
    // "ОК": the six fields into the parameters (unreadable text gives 0).
    void Store();
    QLineEdit* Field(int i) const { return fields_[size_t(i)]; }

private:
    tcombparams& params_;
    std::array<QLineEdit*, 6> fields_{};
};

} // namespace qm
