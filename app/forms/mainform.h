// The program's main window `TMainForm`: the MDI frame of the map windows with the menus,
// tool bars and tool windows, the status bar, the recent files and the settings file. Every
// menu and tool bar is built from its table (mainmenus.cpp), whose rows name their handler or
// say that the item has no action, and one refresh (UpdateMenuItems) follows the active map
// window. Main thread only.
#pragma once

#include "app/forms/menutable.h"
#include "app/settings.h"

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace qm {

class TMDIChild;
class TMapWindow;
class tafile;
class tramka;
class tzemprompts;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* mdiArea() const { return mdiArea_; }

    // The map file named on the command line; opened when the window is first shown.
    void setStartFile(const QString& path) { startFile_ = path; }
    const QString& startFile() const { return startFile_; }

    // Applies a settings file (full: at start, with position and recent files).
    void readini(const QString& fileName, bool full);
    // Writes a settings file and, when full, the tool-bar layout.
    void saveini(const QString& fileName, bool full);
    void addlastfile(const QString& fileName);
    const trecentfiles& RecentFiles() const { return recent_; }

    // Opens a map file in a new window unless a window shows it already.
    void openfile(const QString& fileName);
    // Opens a file into the active map window by its extension.
    void openany(const QString& fileName);
    // Brings forward the window that shows the file; false when none does.
    bool ShowIfOpen(const QString& fileName);
    // Whether a map window holds the file as a document other than `self` (one read from it
    // or saved to it): a map is not saved over another that is open, as the two copies, saved
    // in turn, would write over each other. Says so when it does.
    bool RefuseHeldMap(const QString& fileName, const tafile* self);
    // Whether an export would write one of the files over what a map window holds (its maps,
    // their settings files, rasters and project tables, TMDIChild::HeldFileNames): the
    // window would go on with its own copy, or its project with a table it no longer
    // recognises. Says so, naming the file, when it would.
    bool RefuseHeldFiles(const std::vector<std::string>& fileNames);
    // A new map window (empty document).
    TMapWindow* NewMapWindow();
    // "Нов прозорец": a new map window whose map is named NONAME + a number, a name no open
    // map and no file of the folder it is proposed in has.
    void NewNamedWindow();
    // The save dialog of a map file ("Запис като") over the proposed path, with the
    // overwrite question: the path chosen (UTF-8), empty when cancelled.
    std::string AskMapFileName(const std::string& proposed);

    TMapWindow* ActiveMapWindow() const;
    QList<TMapWindow*> MapWindows() const;
    // The files every map window holds open, attached cadastral maps included.
    std::vector<std::string> OpenMapFiles() const;
    // The first document a map window holds under the file (a whole path), with its window,
    // passing over those passOver names; none when no window holds it.
    struct theld {
        TMapWindow* window = nullptr;
        tafile* doc = nullptr;
    };
    theld HeldDocument(const std::string& fileName,
                       const std::function<bool(const TMapWindow*, const tafile*)>& passOver = {}) const;

    void Setcommand(uint8_t code);
    void setbuttons(uint8_t code);
    void UpdateCommands(uint8_t code);
    void UpdateMenuItems();
    void updatepointmethod(uint8_t method);

    bool InfoPanelVisible() const;
    // Panel 2 of the status bar.
    void ShowStatusText(const QString& text);
    // "&Параметри", "Печат", "Принт във файл", "&About" (mainform_options.cpp).
    void ShowOptions();
    // The settings dialog on its page "Файл" for a document (the ZEM import's question for
    // the enterprise code); true after OK.
    bool ShowDocumentOptions(tafile& doc);
    // The scale display and the maps after the scale changed (mainform_options.cpp).
    void RefreshScale();
    void PrintActive();
    void PrintSetupActive();
    void PrintPreviewActive();
    void PlotActive();
    void ShowAbout();
    // "Добавяне на файл", the text imports, the two JPEG items (mainform_options.cpp).
    void AddMapFiles();
    tmenurows TextImportRows();
    void JpegOfScreen();
    // The print window as a JPEG: the active window's frame at BmpPpi, or the frame and the
    // pixels per inch (0: BmpPpi) the print set-up shows.
    void JpegOfPrint(const tramka* shown = nullptr, int32_t ppi = 0);
    // Prints to this PDF file instead of asking for a printer (tests); empty: the dialog.
    void SetPrintTarget(const QString& pdf) { printTarget_ = pdf; }
    QString StatusPanelText(int panel) const;

    QAction* Action(const QString& name) const { return actions_.value(name); }
    QToolBar* ToolBar(const QString& name) const { return toolBars_.value(name); }
    QDockWidget* ToolWindow(const QString& name) const { return docks_.value(name); }
    QMenu* Menu(const QString& caption) const { return menus_.value(caption); }

    // Tests choose files through this instead of the file dialog: (filter, several) ->
    // chosen paths, none when cancelled.
    std::function<QStringList(const QString& filter, bool several)> OpenFilesHook;
    // Tests see the reports the menus start instead of their windows: (number, document).
    std::function<void(uint8_t number, tafile* document)> ReportHook;
    // Tests answer the ZEM import's questions; the dialogs of the program otherwise.
    tzemprompts* ZemPromptsHook = nullptr;

    // The menu operations other windows and tests start.
    void RunMenuReport(const QString& caption);
    void ImportZemFile();
    // "*.a", "ZEM кадастър", "CAD кадастър": cadastral maps attached to the current document.
    void CadastreImport(const QString& caption);
    void ImportShp();
    void ExportKml(bool all);
    void ViewSelectedInKml();
    void ExportVector();
    void ShowTransformDialog(TMapWindow& window, int page);
    // "пресичане на подотдели и имоти": the parcel shares of the window's map.
    void IntersectPodsAndParcels(TMapWindow& window);
    // "&Copy": the active window's picture to the clipboard.
    void CopyPicture();
    // "Генерация на кръстове": the plan-square grid as lines of the current document.
    void GenerateCrosses();
    // "Корекция на данните за дървесни видове" of the current document's project.
    void CorrectTreeSpecies();
    // "Тест на данните" with its progress window, then what it found.
    void TestData(TMDIChild& child);
    // "&Помощ": the program has no help file, which it says.
    void ShowHelp();
    // Alt+F6: the tool bar of the documents, its list dropped down.
    void DropDownDocuments();
    // The layer and display switches "К", "Л", "подробни точки" and "Смяна на видимост".
    void TBcadasterClick();
    void TBlesoClick();
    void TBdrawpointClick();
    void doVidimostExecute();
    // The sign grid of the sign tool window shown or hidden.
    void tbuzexpandClick();
    // Every action of the menus, the sub-menus and the tool bars (tests walk them).
    QList<QAction*> MenuAndToolActions() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Watches the program's windows: when one closes and leaves none active (a dialog
    // without an owner), the open modal dialog or this window is made active again, so that
    // the keys typed next (F2 "Запис") reach the program without a click.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows that start a command, run an operation on the active window (then refresh
    // the menus), or on the window's controller.
    tmenuitem Command(const QString& caption, uint8_t code);
    tmenuitem OnActive(const QString& caption, std::function<void(TMapWindow&)> operation);
    tmenuitem OnChild(const QString& caption, std::function<void(TMDIChild&)> operation);
    // Keeps an item made from a table under its name and caption (the first of a caption).
    void Register(const tmenuitem& row, QAction* action, QMenu* subMenu);
    tmenumade Registrar();
    QToolBar* NewToolBar(const QString& name, const QString& caption, bool visible,
                         Qt::ToolBarArea area = Qt::TopToolBarArea);
    // mainmenus.cpp: the tables.
    void BuildMenus();
    void BuildToolBars();
    tmenurows FileRows();
    tmenurows EditRows();
    tmenurows WindowRows();
    tmenurows ObjectRows();
    tmenurows ToolBarRows(const QString& bar);
    void BuildStatusBar();
    void RebuildRecentMenu();
    void RebuildWindowList();
    void OnWindow(const std::function<void(TMapWindow&)>& operation);
    // A change of the active window's view, which runs even while a point is awaited.
    void OnView(const std::function<void(TMDIChild&)>& operation);
    // The query builder on its page (0 sub-compartments, 1 compartments) for the active window.
    void OpenInventorySearch(int page);
    QStringList ChooseFiles(const QString& filter, bool several);
    // A file name to write: the hook, or the save dialog without its own overwrite question.
    QString ChooseSaveFile(const QString& filter, const QString& proposed);
    void OpenExecute();
    void OpenIntoActive();
    void FileSaveAs(int filterIndex);
    void FirstActivation();
    QString ToolbarsFile() const;

    QMdiArea* mdiArea_ = nullptr;
    QString startFile_;
    QString fileToOpen_;
    bool activated_ = false;
    trecentfiles recent_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentStart_ = nullptr;
    QAction* recentEnd_ = nullptr;
    QList<QAction*> recentActions_;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowActions_;
    QMap<QString, QAction*> actions_;
    QMap<QString, QToolBar*> toolBars_;
    QMap<QString, QDockWidget*> docks_;
    QMap<QString, QMenu*> menus_;
    QMultiMap<int, QAction*> commandItems_;
    QActionGroup* pointMethods_ = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    QLabel* podPanel_ = nullptr;   // on the contour tool bar
    QLabel* otdelPanel_ = nullptr; // on the compartment tool bar
    QString printTarget_;
};

} // namespace qm
