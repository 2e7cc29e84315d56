// `TprintDlg`: the print set-up of a map window. It edits a working copy of the window's
// frame (box, scale, style, title texts, margins, centring, sheet number), shows the sheet
// size the layout needs beside the printable size of the printer (red when it does not
// fit) and hands the frame back by its buttons. Every button acts on what the dialog
// shows: the fields are read and checked first, and one bad field changes nothing.
//   "Рамка", "Движение" and "Разглеждане" write the frame back as "OK" does and end with
//   100, 101, 102 so that the map window can pick a box, move it or open the preview and
//   show the dialog again (setr after a pick); "Принт в JPG" exports the print window as
//   shown without writing anything back; "Генерация" turns the frame into elements of the
//   document.
// Margins are entered in centimetres of paper and kept in the frame in map metres
// (cm x scale / 100). Main thread only.
#pragma once

#include "map/sheet/ramka.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qm {

class tafile;

// What the dialog and the print preview ask of the printer.
class tprintsetupprinter {
public:
    virtual ~tprintsetupprinter() = default;
    virtual QString Name() const = 0;
    // The printable size of the page in millimetres, in the current orientation.
    virtual double HorzSizeMm() const = 0;
    virtual double VertSizeMm() const = 0;
    virtual bool Landscape() const = 0;
    virtual void SetLandscape(bool landscape) = 0;
    // Dots per inch of the print.
    virtual int Resolution() const { return 600; }
};

// The printer of the program (not owned).
class tqtprintsetupprinter : public tprintsetupprinter {
public:
    explicit tqtprintsetupprinter(QPrinter& printer) : printer_(printer) {}
    QString Name() const override;
    double HorzSizeMm() const override;
    double VertSizeMm() const override;
    bool Landscape() const override;
    void SetLandscape(bool landscape) override;
    int Resolution() const override;

private:
    QPrinter& printer_;
};

// The modal results of the dialog beyond OK (1) and Cancel (2).
enum : int { prFrame = 100, prMove = 101, prPreview = 102 };

// Every own field and the bounds of one frame into another (the target document stays).
void AssignFrame(tramka& target, const tramka& source);

class TprintDlg : public QDialog {
    Q_OBJECT
public:
    // The main window's actions the dialog starts: its printer set-up dialog and the
    // export of the print window to JPEG, given the frame and the pixels per inch the
    // dialog shows. Either may be empty.
    struct thooks {
        std::function<void()> PrinterSetup;
        std::function<void(const tramka& frame, int32_t ppi)> PrintToJpeg;
    };

    // document: the window's current document, for "Генерация" (none disables it); frame:
    // the window's frame, written back only by "OK", "Рамка", "Движение" and
    // "Разглеждане". Neither the document, the frame nor the printer is owned.
    TprintDlg(QWidget* owner, tafile* document, bool frameButtonEnabled, tramka& frame, tprintsetupprinter& printer,
              thooks hooks = {});
    ~TprintDlg() override;

    // The map window's frame after a pick or a move: copied in and shown again.
    void setr(const tramka& frame);
    // The dialog's working copy.
    const tramka& Frame() const { return *copy_; }

    void RefreshSize();
    void FillEdits();

    QLineEdit *xminEdit, *yminEdit, *XmaxEdit, *ymaxEdit;
    QLineEdit *widthEdit, *LenEdit;
    QLineEdit* LabeledEdit2; // DPI
    QLineEdit *LabeledEdit5, *LabeledEdit6;
    QLabel *Label10, *Label11;
    QLineEdit *XIdentEdit, *YidentEdit;
    QCheckBox* CheckBox1;
    QRadioButton *RadioButton1, *RadioButton2;
    QComboBox* ComboBox2;
    QLineEdit* MastabEdit;
    QLineEdit* LabeledEdit1;
    QLineEdit* LabeledEdit11; // "Височина на сечението": shown, never read or filled
    // The sheet-name editor ("К-", the zone "3", "5", "7" or "9", the rest of the name): part
    // of the form but never shown, and nothing reads it.
    QWidget* SheetNameGroup;
    QComboBox* ZoneComboBox;
    QLineEdit* SheetNameEdit;
    QTableWidget* ValueListEditor1;
    QPushButton *OKButton, *CancelButton, *PrinterButton, *WholeButton, *FrameButton, *MoveButton, *PreviewButton,
        *JpegButton, *GenerateButton;

private:
    tafile* document_;
    tramka& frame_;
    std::unique_ptr<tramka> copy_;
    tprintsetupprinter& printer_;
    thooks hooks_;
    bool asking_ = false; // a message is up: exits that follow from it are ignored

    void Build(bool frameButtonEnabled);
    void FillTitles();
    void ShowRequired(double widthCm, double heightCm);
    bool ReadField(QLineEdit* edit, const char* caption, double& value);
    void Refuse(const std::string& text);

    void BoxEditExit(QLineEdit* edit, int side);
    void SizeEditExit(bool width);
    void ScaleExit();
    void SheetNumberExit();
    void StyleChanged(int index);
    void OrientationClick();
    void WriteBack();
    // Every field into the dialog's copy, checked first; ppi: the DPI field, 0 when it lies
    // outside 50..600.
    bool ReadFields(int32_t& ppi);
    bool Accept();
    void JpegClick();
    void GenerateClick();
};

} // namespace qm
