// `TFprinttofile` ("Име на плотерски файл"): the name of the plotter file (".plt") and the
// sheet size in centimetres before the map window writes the file. A typed size selects
// the A-series entry it matches, portrait or landscape; "Custom" stays selected for any
// other. Main thread only.
#pragma once

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm {

class tafile;
class tramka;

struct tsheetsize {
    const char* Name;
    float Width; // cm
    float Length;
};
// "Custom" 10 x 10, then A5 .. A0.
extern const std::array<tsheetsize, 7> SheetSizes;

class TFprinttofile : public QDialog {
    Q_OBJECT
public:
    // The document proposes the file name of the browse dialog; the frame's `center` is
    // shown and set. Neither is owned. fileName: UTF-8.
    TFprinttofile(QWidget* owner, tafile* document, tramka& frame, float widthCm, float lengthCm,
                  const std::string& fileName);

    // After "OK" (result 1): the chosen file (UTF-8) and size.
    std::string FileName;
    float Width;
    float Length;

    // Reads both sizes (unreadable input keeps the previous value) and selects the entry
    // they match.
    void setcombo();

    QLineEdit* FileEdit;
    QToolButton* BrowseButton;
    QLineEdit *WidthEdit, *LengthEdit;
    QComboBox* SizeCombo;
    QCheckBox *CenterBox, *LandscapeBox;
    QPushButton *OKButton, *EscapeButton, *PreviewButton;

private:
    tafile* document_;
    tramka& frame_;

    void ShowSizes();
    void SizeChosen();
    bool ReadSizes(bool strict);
    void Browse();
    void OkClick();
};

} // namespace qm
