// The main window's reports, imports and exports of whole maps, the transformation dialog and
// the cadastre imports.
#include "app/forms/mainform.h"

#include "forest/forms/allsearch.h"
#include "forest/forms/errlist.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/searchdv.h"

#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/cadastrewiring.h"
#include "app/forms/editwiring.h"
#include "app/forms/mainformhelpers.h"
#include "app/forms/mapimports.h"
#include "app/forms/maprasters.h"
#include "app/forms/mapwindow.h"
#include "app/forms/operationprogress.h"
#include "app/forms/optionsdlg.h"
#include "app/forms/palettes.h"
#include "app/forms/printwiring.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/options.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "db/projects/projectarchive.h"
#include "forest/forms/forestforms.h"
#include "georef/forms/transdialog.h"
#include "georef/transform/maptrans.h"
#include "map/cadastre/cadmaps.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forms/mifexport.h"
#include "mapio/forms/shpread.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/shp/shpreader.h"
#include "mapio/wholemap/coordconv.h"
#include "mapio/wholemap/podimoti.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemwriter.h"
#include "platform/shell/runtemp.h"
#include "reports/forms/reportwindows.h"
#include "reports/runreport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

namespace qm {

using namespace mainformhelpers;

namespace {

// The import's questions with the program's dialogs: the choice dialog, and the settings
// dialog on its page "Файл" for the enterprise code.
class tdialogzemprompts : public tzemprompts {
public:
    explicit tdialogzemprompts(TMainForm& form) : form_(form) {}
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        return MapDialogs().GetAnswer(question, answers, preselected);
    }
    bool EditDocumentSettings(tafile& doc) override { return form_.ShowDocumentOptions(doc); }

private:
    TMainForm& form_;
};

} // namespace

void TMainForm::RunMenuReport(const QString& caption) {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    // Reports read the forest enterprise's tables: a map without them has none.
    if (!HasEnterprise(doc)) return;
    const int number = ReportNumberOfMenu(W(caption));
    if (number < 0) return;
    w->RunWhenIdle([this, doc, number] {
        if (ReportHook)
            ReportHook(uint8_t(number), doc);
        else
            RunReportWindows(uint8_t(number), doc, {}, 0, this);
    });
}

void TMainForm::ImportZemFile() {
    const QStringList chosen = ChooseFiles(QStringLiteral("Zem файл (*.zem *.ZEM)"), false);
    if (chosen.isEmpty()) return;
    const QString file = QFileInfo(chosen.first()).absoluteFilePath();
    TMapWindow* w = NewMapWindow();
    tdialogzemprompts dialogs(*this);
    tzemprompts& prompts = ZemPromptsHook ? *ZemPromptsHook : static_cast<tzemprompts&>(dialogs);
    QPointer<TMapWindow> window(w);
    if (w->Child().FormOpenZem(file.toStdString(), prompts)) {
        addlastfile(QString::fromStdString(w->Child().CurFile()->FileName));
        Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
    } else if (window) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->close();
    }
    UpdateMenuItems();
}

void TMainForm::ImportShp() {
    TMapWindow* w = ActiveMapWindow();
    if (!w || !w->Child().CurFile()) return;
    if (Shell().LastFolder.empty())
        Shell().LastFolder =
            QFileInfo(QString::fromStdString(w->Child().CurFile()->FileName)).absolutePath().toStdString() + "/";
    const QStringList chosen = ChooseFiles(QStringLiteral("SHP (*.SHP *.shp)"), false);
    if (chosen.isEmpty()) return;
    const std::string file = chosen.first().toStdString();
    w->RunWhenIdle([this, w, file] {
        tafile* doc = w->Child().CurFile();
        // Shapes read into a window that holds no map give it its reference point.
        const bool first = w->Child().HoldsNoMap();
        if (!doc || !RunShpReadDialog(this, file, *doc)) return;
        if (first) w->Child().TakeReferenceOf(*doc);
        w->Child().ZoomToRect(doc->Bounds);
        w->Child().Redraw();
        UpdateMenuItems();
    });
}

void TMainForm::ExportKml(bool all) {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    const QString name = ChooseSaveFile(QStringLiteral("KML (*.kml)"), WithSuffix(doc->FileName, ".kml"));
    if (name.isEmpty() || RefuseHeldFiles({name.toStdString()}) || !MayOverwrite(name)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)ShowKmlOfMap(*doc, name.toStdString(), all);
    QApplication::restoreOverrideCursor();
}

void TMainForm::ViewSelectedInKml() {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    if (!doc->AnySelected()) {
        ShowMsgOk(W(QStringLiteral("Нямате избрани елементи.")));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty name: a new file in the run's temporary folder, deleted at the end.
    (void)ShowKmlOfMap(*doc, std::string(), false);
    QApplication::restoreOverrideCursor();
}

void TMainForm::ExportVector() {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!HasEnterprise(doc)) return;
    PointInventoryAtMap(*doc);
    if (!OpenFilesHook) {
        ShowVectorExport(this, *doc);
        return;
    }
    TfMifExport dialog(this, doc);
    dialog.AskSave = [this](const QString&, const QString& proposed, const QString& filter, const QString&) {
        return ChooseSaveFile(filter, proposed);
    };
    dialog.exec();
}

void TMainForm::IntersectPodsAndParcels(TMapWindow& window) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status status;
    {
        Tformprogressbar progress(this);
        progress.setWindowTitle(QStringLiteral("Пресичане на подотдели с имоти"));
        progress.show();
        status = IntersectPodImoti(*doc, &progress);
    }
    QApplication::restoreOverrideCursor();
    if (!status.ok()) ShowMsgOk(status.message());
}

void TMainForm::ShowTransformDialog(TMapWindow& window, int page) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    ttranshooks hooks;
    QPointer<TMapWindow> alive(&window);
    hooks.ConvertDocument = [this, alive](tafile& d, const tcoordtrans& record, int source, int target) {
        // A map open under a name the conversion writes would be shown, and saved, over the
        // new file; nothing is converted then.
        for (const std::string& name : ConvertedFileNames(d, source, target))
            if (AmongOpenMaps(OpenMapFiles(), name))
                return Status(1,
                              W1251("Картата ") + MessageName(name) +
                                  W1251(" е отворена. Затворете я, преди трансформацията да запише на нейно място."));
        // The converted map takes the window's place under its new name: what the source
        // holds unsaved is asked about first, as a close would. Cancel converts nothing.
        if (alive && ConvertParts().Forest && d.CoordSystem == source) {
            // Its save writes the rasters' list beside it too.
            if (alive->Child().AskSaveChanges(&d) == TMDIChild::tsaveanswer::Cancelled) return Status();
        }
        std::vector<std::string> notes;
        Status converted;
        {
            // The conversion names its steps in the caption; its gauge is not shown.
            const std::unique_ptr<Tformprogressbar> progress = ShowOperationProgress(this, W1251("Четене"));
            progress->Gauge->hide();
            converted = ConvertCoordSys(d, record, source, target, progress.get(), &notes);
        }
        for (const std::string& note : notes)
            ShowMsgOk(note);
        return converted;
    };
    hooks.Ask = [](std::string_view question, const std::vector<std::string>& answers, int preselected) {
        return GetAnswer(question, answers, preselected);
    };
    if (OpenFilesHook) {
        hooks.OpenFile = [this](const std::string&, const std::string& filter, int& filterIndex) {
            const QStringList chosen = ChooseFiles(QtFilter(filter), false);
            if (filterIndex < 1) filterIndex = 1;
            return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
        };
        hooks.SaveFile = [this](const std::string& proposed, const std::string& filter, int& filterIndex) {
            if (filterIndex < 1) filterIndex = 1;
            return ChooseSaveFile(QtFilter(filter), QString::fromStdString(proposed)).toStdString();
        };
    }
    for (;;) {
        int result = 0;
        {
            Tfedittrans dialog(*doc, window.Trans(), hooks, page, this);
            result = dialog.exec();
            page = dialog.Pages()->currentIndex();
        }
        if (!alive) return;
        if (result == TransResultRun) {
            // A conversion into another coordinate system renames the document.
            window.Child().Renamed(doc);
            window.Child().ZoomToRect(doc->Bounds);
            window.Child().Redraw();
            UpdateMenuItems();
            return;
        }
        if (result == TransResultPickControl) continue;
        if (result != TransResultPointAtMap) return;
        // A control point where the user points, its old and new positions alike.
        float x = 0, y = 0;
        if (!window.Child().GetPoint(x, y, 4) || !alive) {
            if (!alive) return;
            continue;
        }
        tmaptrans& trans = window.Trans();
        trans.points.emplace_back(std::to_string(trans.points.size() + 1), x, y, x, y);
    }
}

std::vector<std::string> TMainForm::OpenMapFiles() const {
    std::vector<std::string> open;
    for (TMapWindow* each : MapWindows())
        for (std::string& name : each->Child().OpenFileNames())
            open.push_back(std::move(name));
    return open;
}

void TMainForm::CadastreImport(const QString& caption) {
    const bool zem = caption == QStringLiteral("ZEM кадастър");
    auto needProject = [this, zem] {
        TMapWindow* w = ActiveMapWindow();
        if (zem && (!w || !w->Child().CurFile())) {
            ShowMsgOk(W(QStringLiteral("Прочетете данни за лесоустройствен проект")));
            return false;
        }
        return true;
    };
    // The cadastre of a ZEM file belongs to the project read before it.
    if (!needProject()) return;
    const QString filter = zem                                         ? QStringLiteral("Zem файл (*.zem *.ZEM)")
                           : caption == QStringLiteral("CAD кадастър") ? QStringLiteral("CAD файл (*.cad *.CAD)")
                                                                       : QStringLiteral("*.a (*.a *.A)");
    const QStringList chosen = ChooseFiles(filter, true);
    if (chosen.isEmpty() || !needProject()) return;
    TMapWindow* w = ActiveMapWindow();
    const bool created = !w;
    if (!w) w = NewMapWindow();
    QPointer<TMapWindow> window(w);
    bool attached = false;
    for (const QString& file : chosen) {
        if (!window || !window->Child().CurFile()) break;
        const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
        // A map of its own: the imported map is saved beside the current one; a new map,
        // never read nor saved, has no folder, so it goes beside the file read.
        const tafile& current = *window->Child().CurFile();
        std::string target;
        if (caption != QStringLiteral("*.a")) {
            // The territory's own map, attached under the name of an updated file, is what
            // the reading replaces or merges.
            const auto readAgain = [&](const std::string& map) { return ReadAgainIntoItsMap(*window, map, path, zem); };
            const Result<std::string> named =
                CadastreImportTarget(current.Untitled ? path : current.FileName, path, OpenMapFiles(), readAgain);
            if (!named.ok()) continue;
            target = named.value();
        }
        attached = ImportCadastre(*window, caption, path, target) || attached;
    }
    // A window made for the import goes again when nothing could be attached.
    if (created && !attached && window)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->close();
    UpdateMenuItems();
}

} // namespace qm
