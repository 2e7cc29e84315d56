/*
 * Connects the map print's dialogs to one shared printer and to the hooks that the print loop and
 * plot-to-file call. Installing replaces the plain default dialogs, so it must come before the
 * first print command that should show the full ones. Set-up and preview both describe the same
 * printer, so a page set-up made in one is what the other sees later.
 */
#include "app/forms/printwiring.h"

#include "app/forms/mapwindow.h"
#include "app/forms/printmap.h"
#include "app/mdichild.h"
#include "map/sheet/ramka.h"
#include "reports/forms/printdlg.h"
#include "reports/forms/printpreview.h"
#include "reports/forms/printtofile.h"

#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

#include <utility>

namespace qm {

QPrinter& ProgramPrinter() {
    // Built on the first call and kept until exit, so that call needs a running Qt application.
    static QPrinter printer(QPrinter::HighResolution);
    // A4 until the user's page set-up says otherwise, whatever the locale's default.
    static const bool a4 = printer.setPageSize(QPageSize(QPageSize::A4));
    (void)a4;
    return printer;
}

void InstallPrintDialogs(std::function<void(const tramka& frame, int32_t ppi)> printToJpeg) {
    TprintDlg::thooks hooks;
    hooks.PrinterSetup = [] {
        QPageSetupDialog dialog(&ProgramPrinter());
        dialog.exec();
    };
    hooks.PrintToJpeg = std::move(printToJpeg);
    // The hook keeps its own copy of the callbacks, since it outlives this call. Each round of the
    // print loop builds a new dialog; with the frame buttons, results 100 to 102 bring it back
    // after their action.
    SetPrintSetupDialog([hooks](QWidget* parent, TMapWindow& window, tramka& frame, bool withButtons) {
        tqtprintsetupprinter printer(ProgramPrinter());
        TprintDlg dialog(parent, window.Child().CurFile(), withButtons, frame, printer, hooks);
        return dialog.exec();
    });
    // The hook gets no window: the proposal already carries the document's file name, and the
    // dialog's "centre" goes back through the request.
    SetPlotFileDialog([](QWidget* parent, tplotfileask& ask) {
        // A scratch frame that only carries the centre flag in and out, so the window's own frame
        // stays unchanged.
        tramka frame;
        frame.center = ask.Centred ? 1 : 0;
        TFprinttofile dialog(parent, nullptr, frame, static_cast<float>(ask.WidthCm), static_cast<float>(ask.LengthCm),
                             ask.FileName.toStdString());
        // Cancelling or an empty name leaves the request untouched, and PlotToFile then stops
        // before writing.
        if (dialog.exec() != 1 || dialog.FileName.empty()) return false;
        ask.FileName = QString::fromStdString(dialog.FileName);
        ask.WidthCm = dialog.Width;
        ask.LengthCm = dialog.Length;
        ask.Centred = frame.center != 0;
        return true;
    });
}

void ShowPrintPreview(TMapWindow& window, QWidget* parent, std::function<void()> setup, std::function<void()> print) {
    tqtprintsetupprinter printer(ProgramPrinter());
    TPrintpreview preview(parent, std::move(setup), std::move(print), window.Child().Files(), WindowFrame(window),
                          printer);
    preview.exec();
}

} // namespace qm
