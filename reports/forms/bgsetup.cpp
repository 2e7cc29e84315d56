/*
 * A print set-up dialog that works in two modes. Before a run it chooses the destination, printer,
 * copies and file for `ReportEngine`; from a preview it chooses the pages and copies for
 * `PagePrinter`. The constructor builds the widgets and wires their signals, and the first show
 * fills them through `FormShow`, so `FromPreview`, `Context` and the two set-up objects have to be
 * in place before that. The radio button handlers keep the dependent fields enabled or greyed.
 * `bbtnOKClick` checks the input on a copy and writes the copy back when everything has passed;
 * Cancel merely rejects the dialog.
 */
#include "reports/forms/bgsetup.h"

#include "reports/reportcontext.h"
#include "reports/runreport.h"

#include "platform/report/forms/qtprinter.h"
#include "platform/report/pagerender.h"
#include "platform/report/printjob.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/uitext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace qm {

namespace {

// Lets only the given characters and Backspace through; every other key is dropped.
class tcharfilter : public QObject {
public:
    tcharfilter(QObject* parent, QString allowed) : QObject(parent), allowed_(std::move(allowed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Arrow and function keys carry no text and pass, as do Ctrl combinations such as copy
            // and paste. Pasted text is therefore not filtered here, which is why the OK handler
            // still parses the fields.
            if (key->key() == Qt::Key_Backspace || text.isEmpty() || key->modifiers() & Qt::ControlModifier)
                return QObject::eventFilter(watched, event);
            // Returning true ends the event here, so the edit never sees the key.
            if (text.size() != 1 || !allowed_.contains(text[0])) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString allowed_;
};

// The filter is a child of the edit it watches, so Qt deletes both together and nobody has to keep
// the pointer.
void FilterChars(QLineEdit* edit, const QString& allowed) {
    edit->installEventFilter(new tcharfilter(edit, allowed));
}

// Blanks around the number are ignored. On failure (empty text, letters, a number too big for int)
// `value` keeps what the caller put in; `CheckCopies` and the page fields start from 0 and test
// the result.
bool ParseInt(const QString& text, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

} // namespace

// Used both as the combo box entry and as part of the file dialog's filter. The name must not
// contain ";;", because `FileNameSBClick` splits the filter list there.
QString TBGSetup::NdrFormatName() {
    return QStringLiteral("Report Snapshot File (NDR)");
}

QString TBGSetup::PrnFormatName() {
    return QStringLiteral("Native Printer Output (PRN)");
}

// Index 1 is the printer's own output, any other index the snapshot: "out" becomes "out.prn" for 1
// and "out.ndr" for 0. A name that already has a dot, such as "out.txt", stays as typed whatever
// the format.
std::string TBGSetup::WithExtension(const std::string& path, int formatIndex) {
    // Only the file's own name decides: a folder with a "." (~/.local/share/...) must not.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.find('.') != std::string::npos) return path;
    return path + (formatIndex == 1 ? ".prn" : ".ndr");
}

// Only builds and connects; nothing is read from `ReportEngine` or `PagePrinter` here, that waits
// for `FormShow`. Every widget gets a parent, directly or through its layout, so the dialog owns
// them all and no destructor work is needed for them.
TBGSetup::TBGSetup(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Настройки за печата"));
    auto* main = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("Избор на принтер"), this);
    auto* pl = new QHBoxLayout(printerBox);
    PrinterLabel = new QLabel(QStringLiteral("(не е избран)"), printerBox);
    PrinterLabel->setObjectName("PrinterLabel");
    SetupBB = new QPushButton(QStringLiteral("Настройка"), printerBox);
    SetupBB->setObjectName("SetupBB");
    pl->addWidget(PrinterLabel, 1);
    pl->addWidget(SetupBB);
    main->addWidget(printerBox);

    // One of the two pages is visible at a time: `FormShow` picks `TabSheet1` (destination) before
    // a run and `TabSheet2` (pages) from a preview. The widgets of the other page still exist, so
    // handlers may touch them in either mode.
    PageControl1 = new QStackedWidget(this);
    TabSheet1 = new QWidget(PageControl1);
    TabSheet2 = new QWidget(PageControl1);
    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(TabSheet2);
    main->addWidget(PageControl1);

    // TabSheet1: the destination.
    auto* destBox = new QGroupBox(QStringLiteral("Изход за отчета"), TabSheet1);
    auto* dl = new QGridLayout(destBox);
    // Radio buttons exclude each other within one parent. These three share `destBox` and the page
    // buttons share `pageBox`, so the two choices stay independent.
    PrinterRB = new QRadioButton(QStringLiteral("На принтер"), destBox);
    PreviewRB = new QRadioButton(QStringLiteral("На екран"), destBox);
    FileRB = new QRadioButton(QStringLiteral("Файл"), destBox);
    PrinterRB->setObjectName("PrinterRB");
    PreviewRB->setObjectName("PreviewRB");
    FileRB->setObjectName("FileRB");
    editFileName = new QLineEdit(destBox);
    editFileName->setObjectName("editFileName");
    FileNameSB = new QToolButton(destBox);
    FileNameSB->setText(QStringLiteral("..."));
    FileNameSB->setObjectName("FileNameSB");
    cboxFormat = new QComboBox(destBox);
    cboxFormat->setObjectName("cboxFormat");
    dl->addWidget(PrinterRB, 0, 0);
    dl->addWidget(PreviewRB, 1, 0);
    dl->addWidget(FileRB, 2, 0);
    dl->addWidget(editFileName, 2, 1);
    dl->addWidget(FileNameSB, 2, 2);
    dl->addWidget(new QLabel(QStringLiteral("Формат:"), destBox), 3, 0);
    dl->addWidget(cboxFormat, 3, 1, 1, 2);
    (new QVBoxLayout(TabSheet1))->addWidget(destBox);

    // TabSheet2: the pages.
    auto* pageBox = new QGroupBox(QStringLiteral("Избор на страница"), TabSheet2);
    auto* gl = new QGridLayout(pageBox);
    AllRB = new QRadioButton(QStringLiteral("Всички"), pageBox);
    SelectionRB = new QRadioButton(QStringLiteral("Страница"), pageBox);
    PagesRB = new QRadioButton(QStringLiteral("От..до.."), pageBox);
    AllRB->setObjectName("AllRB");
    SelectionRB->setObjectName("SelectionRB");
    PagesRB->setObjectName("PagesRB");
    AllRB->setChecked(true);
    SelectionLabel = new QLabel(QStringLiteral("Стр."), pageBox);
    SelectionED = new QLineEdit(pageBox);
    SelectionED->setObjectName("SelectionED");
    FromLabel = new QLabel(QStringLiteral("От..до.."), pageBox);
    FromED = new QLineEdit(pageBox);
    FromED->setObjectName("FromED");
    ToLabel = new QLabel(QStringLiteral("to"), pageBox);
    ToED = new QLineEdit(pageBox);
    ToED->setObjectName("ToED");
    gl->addWidget(AllRB, 0, 0);
    gl->addWidget(SelectionRB, 1, 0);
    gl->addWidget(PagesRB, 2, 0);
    gl->addWidget(SelectionLabel, 1, 1);
    gl->addWidget(SelectionED, 1, 2, 1, 3);
    gl->addWidget(FromLabel, 2, 1);
    gl->addWidget(FromED, 2, 2);
    gl->addWidget(ToLabel, 2, 3);
    gl->addWidget(ToED, 2, 4);
    (new QVBoxLayout(TabSheet2))->addWidget(pageBox);

    auto* optBox = new QGroupBox(QStringLiteral("Опции"), this);
    auto* ol = new QHBoxLayout(optBox);
    CopiesLabel = new QLabel(QStringLiteral("Бр.копия"), optBox);
    CopiesED = new QLineEdit(QStringLiteral("1"), optBox);
    CopiesED->setObjectName("CopiesED");
    CopiesED->setMaximumWidth(60);
    CollateCK = new QCheckBox(QStringLiteral("Подреждане"), optBox);
    DuplexCK = new QCheckBox(QStringLiteral("Двустранно"), optBox);
    CollateCK->setObjectName("CollateCK");
    DuplexCK->setObjectName("DuplexCK");
    ol->addWidget(CopiesLabel);
    ol->addWidget(CopiesED);
    ol->addWidget(CollateCK);
    ol->addWidget(DuplexCK);
    main->addWidget(optBox);

    auto* sheet = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Номер на стопански лист"), this);
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName("Edit1");
    sheet->addWidget(Label2);
    sheet->addWidget(Edit1);
    main->addLayout(sheet);

    auto* buttons = new QHBoxLayout;
    bbtnOK = new QPushButton(QStringLiteral("   Да  "), this);
    bbtnOK->setObjectName("bbtnOK");
    bbtnOK->setDefault(true);
    CancelBB = new QPushButton(QStringLiteral("Не"), this);
    CancelBB->setObjectName("CancelBB");
    Button2 = new QPushButton(QStringLiteral("към WORD"), this);
    Button2->setObjectName("Button2");
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(bbtnOK);
    buttons->addWidget(CancelBB);
    main->addLayout(buttons);

    // Copies and the page bounds take digits only; the selection also takes "-" and ",", so that a
    // list such as 1-3,7 can be typed.
    FilterChars(CopiesED, QStringLiteral("0123456789"));
    FilterChars(FromED, QStringLiteral("0123456789"));
    FilterChars(ToED, QStringLiteral("0123456789"));
    FilterChars(SelectionED, QStringLiteral("0123456789-,"));
    InstallKeyFilter(Edit1, KeyFilterKind::Digits);

    // `clicked` comes from the user and is not sent by `setChecked`, so code that checks a button
    // itself has to call the handler too, as `FormShow` does. `textChanged`, by contrast, also
    // fires on `setText`.
    connect(PrinterRB, &QRadioButton::clicked, this, [this] { PrinterRBClick(); });
    connect(PreviewRB, &QRadioButton::clicked, this, [this] { PrinterRBClick(); });
    connect(FileRB, &QRadioButton::clicked, this, [this] { FileRBClick(); });
    connect(AllRB, &QRadioButton::clicked, this, [this] { AllRBClick(); });
    connect(SelectionRB, &QRadioButton::clicked, this, [this] { SelectionRBClick(); });
    connect(PagesRB, &QRadioButton::clicked, this, [this] { PagesRBClick(); });
    connect(editFileName, &QLineEdit::textChanged, this, [this] { editFileNameChange(); });
    connect(FileNameSB, &QToolButton::clicked, this, [this] { FileNameSBClick(); });
    connect(SetupBB, &QPushButton::clicked, this, [this] { SetupBBClick(); });
    connect(bbtnOK, &QPushButton::clicked, this, [this] { bbtnOKClick(); });
    connect(CancelBB, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // FormCreate.
    FromLabel->hide();
    FromED->hide();
    ToLabel->hide();
    ToED->hide();
    // The starting state matches `AllRB` being checked: the selection field is visible but grey
    // and the from/to fields are hidden until their button is clicked. The file fields likewise
    // wait for `FileRB`.
    SelectionLabel->setEnabled(false);
    SelectionED->setEnabled(false);
    editFileName->setEnabled(false);
    FileNameSB->setEnabled(false);
}

// Runs the filling once per dialog object, before the base class handles the event. A later hide
// and show keeps what the user entered instead of resetting it.
void TBGSetup::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// Also repairs `printer_`: an empty name, or one no longer in the list, is replaced by the first
// printer, and OK then stores that one. With no printers the name is left alone and only the label
// changes.
void TBGSetup::ShowPrinterName() {
    const QStringList printers = ReportPrinterNames();
    if (printers.isEmpty()) {
        PrinterLabel->setText(QStringLiteral("Липсва инсталиран принтер!"));
        return;
    }
    if (printer_.isEmpty() || !printers.contains(printer_)) printer_ = printers.front();
    PrinterLabel->setText(printer_);
}

void TBGSetup::FormShow() {
    // The format list: the snapshot and the printer's own output (no renderers).
    cboxFormat->clear();
    cboxFormat->addItem(NdrFormatName());
    cboxFormat->addItem(PrnFormatName());
    // Without an engine every option is allowed. Each bit of `ss` enables one control below, and
    // `bbtnOKClick` tests the same bits again before it takes a value.
    const tsystemsetups ss = ReportEngine ? ReportEngine->SystemSetups : ssAllowAll;
    if (ReportEngine && !ReportEngine->printerName.empty())
        printer_ = QString::fromStdString(ReportEngine->printerName);
    // Comes after the engine's name on purpose of precedence: when both are set, the printer of
    // `PagePrinter` wins.
    if (PagePrinter && !PagePrinter->printerName.empty()) printer_ = QString::fromStdString(PagePrinter->printerName);
    ShowPrinterName();
    const bool printer = !ReportPrinterNames().isEmpty();

    if (FromPreview) {
        PageControl1->setCurrentWidget(TabSheet2);
        // With 12 pages the fields start as 1 to 12 and "1-12", the whole report. Without a
        // `PagePrinter` the count is 0, and OK then rejects the dialog.
        const int count = PagePrinter ? PagePrinter->PageCount : 0;
        FromED->setText(QStringLiteral("1"));
        ToED->setText(QString::number(count));
        SelectionED->setText(QStringLiteral("1-") + QString::number(count));
    } else {
        PageControl1->setCurrentWidget(TabSheet1);
        if (cboxFormat->currentIndex() < 0) cboxFormat->setCurrentIndex(0);
        // Without a printer both the printer and the file destination are closed, which leaves the
        // preview if the set-up allows it.
        if (!printer) {
            PrinterRB->setEnabled(false);
            FileRB->setEnabled(false);
            if (ss & ssAllowDestPreview) {
                PreviewRB->setChecked(true);
                PrinterRBClick();
            } else {
                PreviewRB->setEnabled(false);
            }
        } else {
            PrinterRB->setEnabled(ss & ssAllowDestPrinter);
            PreviewRB->setEnabled(ss & ssAllowDestPreview);
            FileRB->setEnabled(ss & ssAllowDestFile);
            // The preview is the fallback, both without an engine and for a default that is
            // neither printer nor file.
            const treportdest dest = ReportEngine ? ReportEngine->DefaultDest : rdPreview;
            if (dest == rdPrinter) {
                PrinterRB->setChecked(true);
                PrinterRBClick();
            } else if (dest == rdFile) {
                FileRB->setChecked(true);
                FileRBClick();
            } else {
                PreviewRB->setChecked(true);
                PrinterRBClick();
            }
        }
    }
    // Has to follow the destination code above: `PrinterRBClick` sets `SetupBB` and the copy
    // fields from the set-up bits alone and knows nothing of a missing printer, so its result is
    // overruled here.
    if (!printer) {
        CollateCK->setEnabled(false);
        CopiesED->setEnabled(false);
        CopiesLabel->setEnabled(false);
        DuplexCK->setEnabled(false);
        SetupBB->setEnabled(false);
    } else {
        CollateCK->setEnabled(ss & ssAllowCollate);
        CopiesED->setEnabled(ss & ssAllowCopies);
        CopiesLabel->setEnabled(ss & ssAllowCopies);
        DuplexCK->setEnabled(ss & ssAllowDuplex);
        SetupBB->setEnabled(ss & ssAllowPrinterSetup);
        // The lines just above enabled these by the set-up bits only; a run to the screen takes no
        // copies, collation or duplex, so they are greyed again.
        if (!FromPreview && PreviewRB->isChecked()) {
            CopiesED->setEnabled(false);
            CollateCK->setEnabled(false);
            DuplexCK->setEnabled(false);
        }
    }
    // The copies come from `PagePrinter` in a preview, otherwise from the engine, and are 1 when
    // there is neither.
    const int copies = FromPreview && PagePrinter ? PagePrinter->Copies : ReportEngine ? ReportEngine->copies : 1;
    CopiesED->setText(QString::number(copies));
    const uint8_t number = Context ? Context->CurrentReportNumber : 0;
    // Report 13 is the management sheet, the one report that asks for a sheet number. For the
    // others the field is hidden but OK still reads it, and it then holds its initial "0".
    Label2->setVisible(number == 13);
    Edit1->setVisible(number == 13);
    Button2->setVisible(Context && Context->WordExport && !FromPreview);
}

// Serves both the printer and the screen button; `printer` below tells them apart. OK is enabled
// outright because an empty file name may have disabled it while `FileRB` was chosen.
void TBGSetup::PrinterRBClick() {
    editFileName->setEnabled(false);
    FileNameSB->setEnabled(false);
    cboxFormat->setEnabled(false);
    bbtnOK->setEnabled(true);
    const tsystemsetups ss = ReportEngine ? ReportEngine->SystemSetups : ssAllowAll;
    SetupBB->setEnabled(ss & ssAllowPrinterSetup);
    const bool printer = PrinterRB->isChecked();
    CopiesED->setEnabled(printer && (ss & ssAllowCopies));
    CollateCK->setEnabled(printer && (ss & ssAllowCollate));
    DuplexCK->setEnabled(printer && (ss & ssAllowDuplex));
}

void TBGSetup::FileRBClick() {
    editFileName->setEnabled(true);
    FileNameSB->setEnabled(true);
    cboxFormat->setEnabled(true);
    SetupBB->setEnabled(false);
    // Brings OK in line with the name at once: choosing the file destination with an empty name
    // disables it before anything is typed.
    editFileNameChange();
}

// The test of `FileRB` matters because the text can also change from code; an empty file name must
// not block OK for the printer or the screen.
void TBGSetup::editFileNameChange() {
    if (FileRB->isChecked()) bbtnOK->setEnabled(!editFileName->text().trimmed().isEmpty());
}

// Greys both groups but hides neither, so whichever was on show last stays in view.
void TBGSetup::AllRBClick() {
    SelectionLabel->setEnabled(false);
    SelectionED->setEnabled(false);
    FromLabel->setEnabled(false);
    FromED->setEnabled(false);
    ToLabel->setEnabled(false);
    ToED->setEnabled(false);
}

// The selection and the from/to fields take turns: this handler and `PagesRBClick` each hide the
// other's group and show and enable their own, which undoes the greying by `AllRBClick`.
void TBGSetup::SelectionRBClick() {
    if (!SelectionRB->isChecked()) return;
    FromLabel->hide();
    FromED->hide();
    ToLabel->hide();
    ToED->hide();
    SelectionLabel->show();
    SelectionED->show();
    SelectionLabel->setEnabled(true);
    SelectionED->setEnabled(true);
}

void TBGSetup::PagesRBClick() {
    if (!PagesRB->isChecked()) return;
    SelectionLabel->hide();
    SelectionED->hide();
    FromLabel->show();
    FromED->show();
    ToLabel->show();
    ToED->show();
    FromLabel->setEnabled(true);
    FromED->setEnabled(true);
    ToLabel->setEnabled(true);
    ToED->setEnabled(true);
}

void TBGSetup::FileNameSBClick() {
    // The order, snapshot then printer output, must match the combo box filled in `FormShow`,
    // since positions are carried over both ways: combo index 1 preselects the PRN filter, and a
    // PRN filter picked in the dialog sets index 1. The `std::max` calls turn "not found" (-1)
    // into the first entry.
    const QString filter =
        NdrFormatName() + QStringLiteral(" (*.ndr);;") + PrnFormatName() + QStringLiteral(" (*.prn)");
    QFileDialog dlg(this, QString(), editFileName->text(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("ndr"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = filter.split(QStringLiteral(";;"));
    dlg.selectNameFilter(filters.value(std::max(0, cboxFormat->currentIndex())));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    editFileName->setText(dlg.selectedFiles().front());
    cboxFormat->setCurrentIndex(std::max(0, int(filters.indexOf(dlg.selectedNameFilter()))));
}

// Changes only the dialog's own `printer_`; the set-up objects get it on OK. Cancelling keeps the
// earlier choice, and the label is refreshed in either case.
void TBGSetup::SetupBBClick() {
    // The printer set-up: the choice of the printer.
    const QStringList printers = ReportPrinterNames();
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Настройка"), QStringLiteral("Принтер:"),
                                                 printers, std::max(0, int(printers.indexOf(printer_))), false, &ok);
    if (ok) printer_ = chosen;
    ShowPrinterName();
}

// Returns false only for a number outside 1 to `kMaxCopies`, after telling the user and moving the
// focus back; "0" is refused. `copies` is written only when the number is accepted.
bool TBGSetup::CheckCopies(int& copies) {
    int value = 0;
    if (!ParseInt(CopiesED->text(), value)) return true; // a text that is no number keeps the copies
    if (value < 1 || value > kMaxCopies) {
        ShowPlainMessage(W1251("Броят копия трябва да е от 1 до ") + std::to_string(kMaxCopies) + ".");
        CopiesED->setFocus();
        return false;
    }
    copies = value;
    return true;
}

// Both branches edit a copy and assign it as their last step, so an early return leaves the dialog
// open and the shared set-up as it was.
void TBGSetup::bbtnOKClick() {
    const tsystemsetups ss = ReportEngine ? ReportEngine->SystemSetups : ssAllowAll;
    if (FromPreview) {
        if (!PagePrinter) return reject();
        tpageprinter pp = *PagePrinter;
        // The copy may carry the pages of an earlier print, so they are reset first. If "all" is
        // chosen these values stay.
        pp.FirstPage = 1;
        pp.LastPage = 9999;
        pp.Selection.clear();
        // Pages the report does not have are refused here, before anything prints.
        if (SelectionRB->isChecked()) {
            pp.Selection = SelectionED->text().toStdString();
            // The parsed list serves only as a check; what is handed on is the typed text in
            // `Selection`.
            Result<std::vector<int>> pages = ParsePageRange(pp.Selection, pp.PageCount);
            if (!pages.ok()) {
                ShowPlainMessage(pages.status().message());
                SelectionED->setFocus();
                return;
            }
        } else if (PagesRB->isChecked()) {
            int from = 0, to = 0;
            const bool okFrom = ParseInt(FromED->text(), from), okTo = ParseInt(ToED->text(), to);
            // A bound that is no number is passed as 0. As above, the result is used only to
            // accept or refuse the span.
            Result<std::vector<int>> pages = PageSpan(okFrom ? from : 0, okTo ? to : 0, pp.PageCount);
            if (!pages.ok()) {
                ShowPlainMessage(pages.status().message());
                FromED->setFocus();
                return;
            }
            pp.FirstPage = from;
            pp.LastPage = to;
        }
        // `&` binds tighter than `&&`, so this reads as (allowed) and (check failed). When copies
        // are not allowed, the field is not looked at and the earlier number stays.
        if (ss & ssAllowCopies && !CheckCopies(pp.Copies)) return;
        if (ss & ssAllowCollate) pp.Collate = CollateCK->isChecked();
        // A ticked box keeps a two-sided mode that is already set and turns simplex into
        // `dupVertical`; an unticked box gives simplex.
        if (ss & ssAllowDuplex)
            pp.Duplex = DuplexCK->isChecked() ? (pp.Duplex == dupSimplex ? dupVertical : pp.Duplex) : dupSimplex;
        pp.printerName = printer_.toStdString();
        *PagePrinter = pp;
    } else if (ReportEngine) {
        treportsetup s = *ReportEngine;
        // Clears the file name and the native flag as well, so that a file destination from an
        // earlier run does not linger in the set-up.
        if (PrinterRB->isChecked() || PreviewRB->isChecked()) {
            s.ReportDest = PrinterRB->isChecked() ? rdPrinter : rdPreview;
            s.OutputFileName.clear();
            s.NativeOutput = false;
        } else {
            s.ReportDest = rdFile;
            // The format comes from the combo box, not from the name's extension; it decides both
            // the extension added to a bare name and `NativeOutput`.
            const int format = std::max(0, cboxFormat->currentIndex());
            s.OutputFileName = WithExtension(editFileName->text().trimmed().toStdString(), format);
            s.NativeOutput = format == 1;
            // The folder must be there and take new files; nothing is written otherwise.
            const QFileInfo folder(QFileInfo(QString::fromStdString(s.OutputFileName)).absolutePath());
            if (!folder.isDir() || !folder.isWritable()) {
                ShowPlainMessage(W1251("Папката ") + ToAnsi(folder.filePath()) +
                                 W1251(" не съществува или в нея не може да се пише."));
                editFileName->setFocus();
                return;
            }
        }
        if (ss & ssAllowCopies && !CheckCopies(s.copies)) return;
        if (ss & ssAllowCollate) s.collate = CollateCK->isChecked();
        if (ss & ssAllowDuplex)
            s.duplex = DuplexCK->isChecked() ? (s.duplex == dupSimplex ? dupVertical : s.duplex) : dupSimplex;
        s.printerName = printer_.toStdString();
        *ReportEngine = s;
    }
    // Reached only after all checks have passed, and in both modes, so a refused input does not
    // change the sheet number either.
    if (Context) Context->ManagementSheetNumber = ValIntTrim4(ToAnsi(Edit1->text()));
    accept();
}

} // namespace qm
