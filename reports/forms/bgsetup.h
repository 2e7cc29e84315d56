// `TBGSetup`: the output dialog of every report: where the pages go (printer, screen,
// a snapshot ".ndr" or the printer's own output ".prn"), copies, collation and two-sided
// printing; opened from the preview it asks for the pages to print instead. It carries
// the number of the management sheet for report 13, and "към WORD" for the reports that
// armed a Word export (reports/wordreports.h).
#pragma once

#include "reports/reportui.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace qm {

struct treportcontext;

// What the preview's printing takes from the dialog (the page printer's settings).
struct tpageprinter {
    int PageCount = 0;
    int FirstPage = 1;
    int LastPage = 9999;
    std::string Selection;
    int Copies = 1;
    bool Collate = false;
    tduplex Duplex = dupSimplex;
    std::string printerName; // UTF-8
};

class TBGSetup : public QDialog {
    Q_OBJECT
public:
    explicit TBGSetup(QWidget* owner = nullptr);

    // Set by the caller before showing.
    treportsetup* ReportEngine = nullptr; // not owned
    tpageprinter* PagePrinter = nullptr;  // not owned; only from the preview
    treportcontext* Context = nullptr;    // not owned
    bool FromPreview = false;

    // The names of the formats (index 0 and 1 of the format list).
    static QString NdrFormatName();
    static QString PrnFormatName();

    // The file name with the format's extension when its file name has no extension.
    static std::string WithExtension(const std::string& path, int formatIndex);

    QLabel* PrinterLabel;
    QRadioButton *PrinterRB, *PreviewRB, *FileRB;
    QLineEdit* editFileName;
    QToolButton* FileNameSB;
    QComboBox* cboxFormat;
    QRadioButton *AllRB, *SelectionRB, *PagesRB;
    QLabel* SelectionLabel;
    QLineEdit* SelectionED;
    QLabel *FromLabel, *ToLabel;
    QLineEdit *FromED, *ToED;
    QLabel* CopiesLabel;
    QLineEdit* CopiesED;
    QCheckBox *CollateCK, *DuplexCK;
    QPushButton *bbtnOK, *CancelBB, *SetupBB, *Button2;
    QLabel* Label2;
    QLineEdit* Edit1;
    QStackedWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;

    // The showing; the protocol's and the sketch's dialogs add to it.
    virtual void FormShow();
    void bbtnOKClick();
    void PrinterRBClick();
    void FileRBClick();
    void AllRBClick();
    void SelectionRBClick();
    void PagesRBClick();
    void FileNameSBClick();
    void SetupBBClick();
    void editFileNameChange();
    // "към WORD" (bgsetupword.cpp): asks for the ".rtf" file, runs the report's Word export
    // and opens the file; a finished export closes the dialog as cancelled.
    void Button2Click();
    // The save dialog of the Word export (tests replace it): the suggested path in, the
    // chosen one out (empty: cancelled).
    static std::function<QString(QWidget* owner, const QString& suggested)> AskWordFile;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPrinterName();
    bool CheckCopies(int& copies);
    QString printer_;
    bool shown_ = false;
};

} // namespace qm
