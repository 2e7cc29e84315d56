/*
 * Gives the report engine its windows: the set-up dialogs, the status window, the preview, the
 * printing and the messages. RunReportWindows installs the sketch and busy-window helpers and then
 * starts the report with a treportwindows object, through which the run calls back. That object
 * holds the status window between StatusBegin and StatusEnd, while the preview zoom of some
 * reports outlives it in a static variable.
 */
#include "reports/forms/reportwindows.h"

#include "reports/forms/ogfbusy.h"

#include "reports/equalize.h"
#include "reports/forms/bgsetup.h"
#include "reports/forms/bgsetupskica.h"
#include "reports/forms/mypreview.h"
#include "reports/forms/nastrprot.h"
#include "reports/forms/selkriterii.h"
#include "reports/forms/sketchpicture.h"
#include "reports/reportcontext.h"
#include "reports/runreport.h"
#include "reports/sketch.h"

#include "platform/report/forms/pageview.h"
#include "platform/report/forms/qtprinter.h"
#include "platform/report/forms/statusform.h"
#include "platform/report/printjob.h"

#include "core/messagedialogs.h"
#include "core/qt/printerpage.h"
#include "core/qt/progressform.h"
#include "core/qt/uitext.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace qm {

treportwindows::treportwindows(QWidget* parent) : parent_(parent) {
    // The management sheet's equalisation shows its progress window.
    QPointer<QWidget> owner(parent);
    // The function captures a guarded pointer and not this object, so it does not depend on the
    // object's lifetime. If the parent widget has been destroyed, the pointer is null and the
    // progress window is made without an owner.
    SetEqualizeProgressMaker([owner]() -> std::unique_ptr<tfeedback> {
        auto form = std::make_unique<Tformprogressbar>(owner.data());
        form->show();
        return form;
    });
}

treportwindows::~treportwindows() = default;

bool treportwindows::OutputSetup(treportcontext& context, treportsetup& setup) {
    // The acceptance protocol's and the sketch's dialogs add their parameters.
    std::unique_ptr<TBGSetup> owned = context.CurrentReportNumber == 1    ? std::make_unique<TfBGSetupProtFirm>()
                                      : context.CurrentReportNumber == 12 ? std::make_unique<TfBGSetupskica>()
                                                                          : std::make_unique<TBGSetup>();
    TBGSetup& dialog = *owned;
    dialog.setWindowTitle(FromAnsi(setup.caption));
    // The dialog works on the caller's set-up and context by address; both outlive it, as it is
    // destroyed at the end of this function.
    dialog.ReportEngine = &setup;
    dialog.Context = &context;
    dialog.FromPreview = false;
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The outcome is stored in the set-up as well as returned, with the opposite sense: a
    // cancelled dialog gives aborted true and a result of false.
    setup.aborted = !ok;
    return ok;
}

bool treportwindows::PickCriterion(int kind, int32_t& code) {
    return PickReportCriterion(kind, code, nullptr);
}

void treportwindows::StatusBegin(std::string_view) {
    status_ = std::make_unique<treportstatusform>(parent_);
    status_->show();
    // The report then keeps the main thread busy, so pending events are handled here to let the
    // window appear first.
    QApplication::processEvents();
}

bool treportwindows::StatusPage(int page) {
    // Without a status window the answer is true, so a run that shows none is not stopped.
    return !status_ || status_->Page(page);
}

void treportwindows::StatusEnd() {
    status_.reset();
}

// One value for the whole run of the program, starting at 100. It is returned by reference so that
// Preview can both read and store it.
double& OgfPreviewZoom() {
    static double zoom = 100;
    return zoom;
}

void treportwindows::Preview(treportcontext& context, const tpagestream& pages, const treportsetup& setup) {
    TfMyPreview preview(parent_);
    // The preview needs a set-up it can change, while the caller's is const; changes made in the
    // preview end with this copy.
    treportsetup copy = setup;
    preview.ReportEngine = &copy;
    preview.Context = &context;
    preview.InitPreview(pages);
    // The statistical forms open at the zoom their last preview was closed with.
    const uint8_t number = context.CurrentReportNumber;
    const bool ogf = number == 15 || number == 16 || number == 17;
    // The stored zoom is applied after InitPreview has received the pages, and read back when the
    // modal window has closed. Other report numbers neither use nor change it.
    if (ogf) preview.PageView->SetZoom(OgfPreviewZoom());
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
    if (ogf) OgfPreviewZoom() = preview.PageView->Zoom();
}

Status treportwindows::Print(const tpagestream& pages, const tprintjob& job) {
    QString printer = QString::fromStdString(job.printerName);
    // The default may itself be the PDF printer, so the name is resolved before the comparison
    // below.
    if (printer.isEmpty()) printer = DefaultReportPrinter();
    QString pdf;
    if (printer == kPdfPrinterName) {
        pdf = QFileDialog::getSaveFileName(parent_, QStringLiteral("PDF"), QString(), QStringLiteral("PDF (*.pdf)"),
                                           nullptr, QFileDialog::DontUseNativeDialog);
        // Cancelling the file dialog returns a default Status, and nothing is sent to a device.
        if (pdf.isEmpty()) return Status();
        // The extension is added just when the file name has no dot: "report" becomes
        // "report.pdf", "report.v1" stays. Dots in folder names do not count.
        if (!QFileInfo(pdf).fileName().contains('.')) pdf += QStringLiteral(".pdf");
    }
    tqtprintdevice device(printer, pdf);
    device.duplex = job.duplex;
    return SendToDevice(device, pages, job.pages, job.copies, job.collate);
}

tpageedges treportwindows::UnprintableEdges(const std::string& printerName, bool landscape) {
    QString name = QString::fromStdString(printerName);
    if (name.isEmpty()) name = DefaultReportPrinter();
    // The PDF file takes the whole sheet.
    if (name == kPdfPrinterName) return {};
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // A name the system does not know gives zero edges, as the PDF printer does.
    if (info.isNull()) return {};
    QPrinter printer(info, QPrinter::HighResolution);
    // Paper and orientation are set before measuring, because the printable area depends on them.
    // The edges are those of an A4 sheet.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    tprinterinfo page;
    GetPrinterPageInfo(page, printer);
    return PrinterEdges(page);
}

void treportwindows::Message(std::string_view text) {
    ShowPlainMessage(text);
}

void RunReportWindows(uint8_t number, tafile* document, std::string_view text, int32_t value, QWidget* parent) {
    // The object lives on the stack for the whole of RunReport, which is handed a reference to it.
    // The two helpers below are installed before the run starts, so that they are in place when it
    // needs them.
    treportwindows windows(parent);
    SetSketchPicture(MakeSketchPicture);
    InstallOgfBusyWindow(parent);
    RunReport(number, document, text, value, ReportContext(), windows);
}

} // namespace qm
