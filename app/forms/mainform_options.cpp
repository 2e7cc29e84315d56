// The main window's settings, print, plot and about commands.
#include "app/forms/aboutbox.h"
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/optionsdlg.h"
#include "app/forms/printmap.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/undo.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"

#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPageSize>
#include <QPrinter>

namespace qm {

void TMainForm::ShowOptions() {
    TMapWindow* active = ActiveMapWindow();
    tafile* doc = active ? active->Child().CurFile() : nullptr;
    int32_t page = Shell().ParaPage;
    (void)ShowOptionPages(doc, page, this, [this](TOptionPagesDlg& dialog) {
        dialog.LoadIni = [](const std::string& file) {
            tsettingsio io;
            return ReadSettings(file, false, io);
        };
        dialog.SaveIni = [](const std::string& file) {
            tsettingsio io;
            return SaveSettings(file, false, io);
        };
        dialog.AfterApply = [this] {
            for (TMapWindow* w : MapWindows())
                if (tafile* d = w->Child().CurFile(); d && d->Undo) d->Undo->SetDepth(Nom().MaxUndo);
        };
        dialog.ColorsChanged = [this] {
            for (TMapWindow* w : MapWindows())
                w->Child().Redraw();
        };
    });
    Shell().ParaPage = page;
    if (!Nom().CurNom.empty()) {
        const Status written = WriteNomenclature(Nom().CurNom);
        if (!written.ok()) ShowStatusText(QString::fromStdString(Win1251ToUtf8(written.message())));
    }
    panels_[1]->setText(QStringLiteral("1:%1").arg(double(Engine().CurrentScale), 0, 'f', 0));
    for (TMapWindow* w : MapWindows())
        w->Child().Redraw();
    UpdateMenuItems();
}

void TMainForm::PrintActive() {
    TMapWindow* w = ActiveMapWindow();
    if (!w) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!printTarget_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTarget_);
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    const Status printed = PrintMapWindow(*w, printer);
    if (!printed.ok()) ShowMsgOk(printed.message());
    w->Child().Redraw();
}

void TMainForm::PlotActive() {
    if (TMapWindow* w = ActiveMapWindow()) PlotToFile(*w, this);
}

void TMainForm::ShowAbout() {
    TAboutBox box(this);
    box.exec();
}

} // namespace qm
