// `TfMifExport` ("Експорт на графика в MIF и SHP"): exports the sub-compartments of a
// forest map as MIF/MID (all inventory data) or as Shapefiles (all inventory data and/or
// stand type), all or only the selected ones, in projected or geographic coordinates.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace qm {

class tafile;

class TfMifExport : public QDialog {
    Q_OBJECT
public:
    TfMifExport(QWidget* owner, tafile* document);

    // Asks for the output file: (initial folder, proposed path, filter, default suffix) ->
    // the chosen path, empty on cancel. A save dialog with overwrite prompt unless replaced.
    using tasksave = std::function<QString(const QString& folder, const QString& proposed, const QString& filter,
                                           const QString& suffix)>;
    tasksave AskSave;

    void Button1Click();
    void Button2Click(); // "Експорт MIF"
    void Button5Click(); // "Експорт SHP"

    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1; // "Подотдели всички данни"
    QCheckBox* CheckBox2; // "Подотдели тип насаждение"
    QGroupBox* GroupBox2;
    QCheckBox* CheckBox9; // "Само на избраното"
    QCheckBox* CheckBox7; // "Географски координати"
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button5;

private:
    QString Ask(const QString& filter, const QString& suffix);
    tafile* document_; // not owned
};

// The main window's "MIF/MID && SHP": the dialog for the document, modal.
void ShowVectorExport(QWidget* parent, tafile& document);

} // namespace qm
