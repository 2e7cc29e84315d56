// The main window's settings, print, plot and about commands.
#include "app/forms/aboutbox.h"
#include "app/forms/doclists.h"
#include "app/forms/mainform.h"
#include "app/forms/mapimports.h"
#include "app/forms/mapwindow.h"
#include "app/forms/optionsdlg.h"
#include "app/forms/printmap.h"
#include "app/forms/printwiring.h"
#include "app/forms/thematicdlgs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/undo.h"
#include "forest/querycatalogue.h"
#include "georef/forms/rasterqt.h"
#include "georef/raster/jpegexport.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "map/sheet/ramka.h"
#include "map/sheet/sheetframes.h"
#include "reports/forms/bgsetupskica.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <filesystem>

namespace qm {

namespace {

// What the main window does for its settings dialog: the settings files, the fields of a
// new thematic map and the work after OK.
void WireOptions(TMainForm& form, TOptionPagesDlg& dialog) {
    // The tsettingsio is local to the call and dropped on return, so what is read into it never
    // reaches the main window from here.
    dialog.LoadIni = [](const std::string& file) {
        tsettingsio io;
        return ReadSettings(file, false, io);
    };
    dialog.SaveIni = [](const std::string& file) {
        tsettingsio io;
        return SaveSettings(file, false, io);
    };
    dialog.MapFields = [] { return ThematicMapFields(); };
    // An undo list keeps the depth it was last given, so a changed MaxUndo has to be handed to the
    // documents already open. Each window passes it to its current document only; a window without
    // a document, or a document without an undo list, is skipped.
    dialog.AfterApply = [&form] {
        for (TMapWindow* w : form.MapWindows())
            if (tafile* d = w->Child().CurFile(); d && d->Undo) d->Undo->SetDepth(Nom().MaxUndo);
    };
    dialog.ColorsChanged = [&form] {
        for (TMapWindow* w : form.MapWindows())
            w->Child().Redraw();
    };
}

} // namespace

// Builds the list by position and kind, in the order of PodFields. The caption is converted to
// UTF-8 for the dialog, while the name is passed on unchanged.
std::vector<tmapfield> ThematicMapFields() {
    // The whole-number fields of the sub-compartment record, past its first five (the
    // compartment and sub-compartment, the areas and the forest unit).
    std::vector<tmapfield> fields;
    const std::vector<tdefssql>& all = PodFields();
    // The skip goes by index, so reordering the first entries of PodFields changes what is
    // offered. With eight fields only indices 5, 6 and 7 are tested; with five or fewer the list
    // is empty.
    for (size_t i = 5; i < all.size(); ++i)
        if (all[i].Kind == tsqlkind::Integer) fields.push_back({all[i].Name, Win1251ToUtf8(all[i].Caption)});
    return fields;
}

namespace {

// Null stands for two cases, no active window and a window that holds no document; the settings
// dialogs are opened with either.
tafile* ActiveDocument(TMainForm& form) {
    TMapWindow* active = form.ActiveMapWindow();
    return active ? active->Child().CurFile() : nullptr;
}

} // namespace

void TMainForm::ShowOptions() {
    int32_t page = Shell().ParaPage;
    (void)ShowOptionPages(ActiveDocument(*this), page, this,
                          [this](TOptionPagesDlg& dialog) { WireOptions(*this, dialog); });
    // The dialog's result is not looked at, so this step and those below run after Cancel too: the
    // page last shown is remembered, the nomenclature is written and the maps are redrawn.
    Shell().ParaPage = page;
    // With no current nomenclature there is no file name to write to. A failed write is only shown
    // in the status bar and does not stop the refresh below.
    if (!Nom().CurNom.empty()) {
        const Status written = WriteNomenclature(Nom().CurNom);
        if (!written.ok()) ShowStatusText(QString::fromStdString(Win1251ToUtf8(written.message())));
    }
    RefreshScale();
}

// Works on the document it is given, which need not be the active one. Unlike ShowOptions it
// neither remembers the page nor writes the nomenclature nor refreshes the scale.
bool TMainForm::ShowDocumentOptions(tafile& doc) {
    TOptionPagesDlg dialog(&doc, this);
    WireOptions(*this, dialog);
    // The page is found by its caption, so this text has to match the one the dialog uses.
    dialog.ShowPage(dialog.PageIndex(QStringLiteral("Файл")));
    return dialog.exec() == QDialog::Accepted;
}

void TMainForm::RefreshScale() {
    // Fixed notation without decimals: a scale of 25000 reads 1:25000, and a large one is not
    // turned into an exponent.
    panels_[1]->setText(QStringLiteral("1:%1").arg(double(Engine().CurrentScale), 0, 'f', 0));
    if (auto* lists = findChild<tdoclists*>()) lists->maptoolmakebuttons();
    for (TMapWindow* w : MapWindows())
        w->Child().Redraw();
    UpdateMenuItems();
}

void InstallSchemeOptions(TMainForm& form) {
    // The handler is kept outside the window and may be called after it is gone. The guarded
    // pointer is null by then, and the dialog opens without a document and without the window's
    // hooks.
    QPointer<TMainForm> main(&form);
    TfBGSetupskica::ShowSchemeOptions() = [main](QWidget* parent) {
        TOptionPagesDlg dialog(main ? ActiveDocument(*main) : nullptr, parent);
        if (main) WireOptions(*main, dialog);
        dialog.ShowPage(dialog.PageIndex(QStringLiteral("Схема")));
        // Remembered before the dialog runs, because the dialog's result is not used: comparing
        // the scale before and after tells whether the maps need refreshing.
        const float scale = Engine().CurrentScale;
        dialog.exec();
        // A new scale reaches the maps as the settings command's does.
        if (main && Engine().CurrentScale != scale) main->RefreshScale();
    };
}

void TMainForm::PrintActive() {
    TMapWindow* w = ActiveMapWindow();
    if (!w) return;
    // A printer goes through the program's printer, whose page the print set-up edits; a
    // PDF, chosen in the dialog or given as the target, is printed on the sheet's own page.
    QPrinter pdf(QPrinter::HighResolution);
    // Both choices end in one pointer. The PDF printer is declared outside the branch so that it
    // still exists when PrintMapWindow uses it.
    QPrinter* printer = &ProgramPrinter();
    if (!printTarget_.isEmpty()) {
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(printTarget_);
        printer = &pdf;
    } else {
        // The dialog works directly on the program's shared printer, so what is chosen here also
        // holds for the next print.
        QPrintDialog dialog(printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    const Status printed = PrintMapWindow(*w, *printer);
    if (!printed.ok()) ShowMsgOk(printed.message());
    w->Child().Redraw();
}

void TMainForm::PrintSetupActive() {
    // The print preview belongs to the preview window; the loop shows it through its action.
    if (TMapWindow* w = ActiveMapWindow())
        PrintSetup(*w, true, [this] {
            if (QAction* preview = Action(QStringLiteral("doPrintPreview"))) preview->trigger();
        });
}

void TMainForm::PlotActive() {
    if (TMapWindow* w = ActiveMapWindow())
        PlotToFile(*w, this, [this](const std::vector<std::string>& files) { return RefuseHeldFiles(files); });
}

void TMainForm::ShowAbout() {
    TAboutBox box(this);
    box.exec();
}

void TMainForm::AddMapFiles() {
    TMapWindow* w = ActiveMapWindow();
    if (!w || !w->Child().CurFile()) return;
    const QStringList chosen = ChooseFiles(QStringLiteral("*.a (*.a *.A)"), true);
    for (const QString& file : chosen) {
        // Set for each file in turn, so the folder of the last one chosen remains. The slash is
        // added because absolutePath returns the folder without one.
        Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
        AddMapFile(*w, QFileInfo(file).absoluteFilePath().toStdString());
    }
    UpdateMenuItems();
}

tmenurows TMainForm::TextImportRows() {
    struct titem {
        const char* caption;
        const char* filter;
        ttextimport kind;
    };
    tmenurows rows;
    for (const titem& item :
         {titem{"Точки (*.txt)", "*.txt (*.txt *.TXT)", tiPoints},
          titem{"Лесоустройство", "*.txt (*.txt *.TXT)", tiForest}, titem{"Землища", "*.txt (*.txt *.TXT)", tiZemli},
          titem{"Площи (*.ar)", "*.ar (*.ar *.Ar *.AR)", tiAreas}}) {
        // The row is captured by value, since the list it comes from is gone when the item is
        // clicked; its texts are literals and stay valid. The active window is looked up at the
        // click, not when the menu is built.
        rows.push_back(Item(QString::fromUtf8(item.caption), [this, item] {
            TMapWindow* w = ActiveMapWindow();
            if (!w || !w->Child().CurFile()) return;
            const QStringList chosen = ChooseFiles(QString::fromUtf8(item.filter), false);
            if (chosen.isEmpty()) return;
            ReadTextImport(*w, item.kind, chosen.first().toStdString());
            UpdateMenuItems();
        }));
    }
    return rows;
}

void TMainForm::PrintPreviewActive() {
    if (TMapWindow* w = ActiveMapWindow())
        ShowPrintPreview(
            *w, this, [this] { PrintSetupActive(); }, [this] { PrintActive(); });
}

namespace {

// The JPEG's name: the save dialog proposes the map's name with ".jpg"; never a file a
// window holds (the picture or its world file), an existing file only after the overwrite
// question. Empty when the user gave up.
std::string JpegTarget(const std::function<QString(const QString&, const QString&)>& choose,
                       const std::function<bool(const std::vector<std::string>&)>& refuse, tafile& doc) {
    // Only the extension changes, so the folder stays too: maps/les.a proposes maps/les.jpg.
    const QString proposed =
        QString::fromStdString(std::filesystem::path(doc.FileName).replace_extension(".jpg").string());
    const QString file = choose(QStringLiteral("JPG (*.JPG *.jpg)"), proposed);
    if (file.isEmpty()) return {};
    const std::string path = file.toStdString();
    // The held files are checked before the overwrite question, so nobody is asked about a file
    // that would then be refused. For les.jpg the names tested are les.jpg and les.jpw.
    if (refuse({path, std::filesystem::path(path).replace_extension(".jpw").string()})) return {};
    if (std::filesystem::exists(path) && MessageBoxStd(W1251("Желаете ли да презапиша файла ") + MessageName(path),
                                                       mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return {};
    return path;
}

} // namespace

void TMainForm::JpegOfScreen() {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    const std::string path =
        JpegTarget([this](const QString& filter, const QString& proposed) { return ChooseSaveFile(filter, proposed); },
                   [this](const std::vector<std::string>& files) { return RefuseHeldFiles(files); }, *doc);
    // The picture and its world rectangle are read only after the questions are answered, together
    // and from the same window, as the one gives the position of the other.
    if (path.empty()) return;
    (void)ExportScreenToJpeg(*doc, path, w->Picture(), w->Child().WorldCanvas().WorldRect);
}

void TMainForm::JpegOfPrint(const tramka* shown, int32_t ppi) {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    const std::string path =
        JpegTarget([this](const QString& filter, const QString& proposed) { return ChooseSaveFile(filter, proposed); },
                   [this](const std::vector<std::string>& files) { return RefuseHeldFiles(files); }, *doc);
    if (path.empty()) return;
    // A copy, so that CalcBounds changes neither the caller's frame nor the window's. It has to
    // run before Bounds is read below.
    tramka frame(shown ? *shown : WindowFrame(*w));
    frame.CalcBounds();
    tprintframes frames;
    frames.Rect = frame.Bounds;
    frames.MapRect = frame.box;
    frames.PrintScale = float(frame.scale);
    frames.Ppi = ppi;
    // The frame is captured by reference, so frames must not be used after this method returns.
    // The sheet frames are drawn first and the print frame over them.
    frames.DrawFrames = [&frame, doc](bool& stop, trealcanvas& canvas) {
        DrawSheetFrames(Shell().Ramki, doc->SheetKind, doc->Origin.X, doc->Origin.Y, canvas);
        frame.Draw(stop, canvas);
    };
    // Qt stacks override cursors, so each one set needs its restore; a return added between the
    // two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)ExportPrintToJpeg(*doc, path, frames);
    QApplication::restoreOverrideCursor();
}

} // namespace qm
