// The program entry: one optional argument, the path of a map file to open.
#include "app/forms/mainform.h"
#include "app/startup.h"
#include "cadastre/cadfile/cadimport.h"
#include "cadastre/cadfile/cadreader.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"
#include "core/qt/engineservices.h"
#include "core/runerror.h"
#include "core/stateitem.h"
#include "core/strokefont.h"
#include "db/projects/dbstartup.h"
#include "forest/forms/forestforms.h"
#include "geo/coordtrans.h"
#include "georef/forms/rasterqt.h"
#include "map/forest/mapstartup.h"
#include "map/nomenclature/nomfile.h"
#include "mapio/cadmap/cadmap.h"
#include "platform/shell/launcher.h"
#include "reports/protocol.h"
#include "reports/sketchsettings.h"

#include <QApplication>
#include <QDir>

namespace {

// A start-up problem in the program's standard message box, which speaks Bulgarian whether
// Qt's translation is installed or not; the folders it names are shown whole.
void Tell(qm::TMsgDlgType type, const QString& text) {
    (void)qm::MessageBoxStd(qm::MessageName(text.toStdString()), type, qm::mbOK, 0);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    qm::UseFullStopNumbers();
    // Qt's own dialogs speak Bulgarian like the rest of the program.
    (void)qm::LoadQtTranslation();
    qm::InstallQtEngineServices();
    qm::InstallFatalErrorHandler();
    qm::RegisterFormPlacements(qm::Engine().FormPlacements);
    qm::RegisterProtFirmSettings(qm::Engine().FormPlacements);

    // Taken before the working folder changes, so that a relative path still names the file.
    const QString startFile = qm::StartFileFromArguments(QCoreApplication::arguments());
    const qm::StartupFolders folders = qm::PrepareFolders(QCoreApplication::applicationDirPath());
    if (folders.programFolder.isEmpty()) {
        Tell(qm::mtError, folders.problems.join('\n'));
        return 1;
    }
    QDir::setCurrent(folders.programFolder);
    qm::InitCodePages();
    qm::Engine().ProgramFolder = folders.programFolder.toStdString();
    qm::Engine().DataFolder = folders.dataFolder.toStdString();
    // The nomenclature the build installs: the exchange codes a program folder's older copy
    // lacks are taken from it whenever a nomenclature is read.
    if (const std::filesystem::path seed = qm::FindSeedFolder(QCoreApplication::applicationDirPath().toStdString());
        !seed.empty())
        qm::Nom().ShippedNom = (seed / qm::DefaultNomFileName).string();
    // The sketch settings join the form placements before the settings file is read.
    qm::SkicaSettings();

    // From here on every way out with a non-zero code, an orderly stop as well as an error,
    // is shown and appended with its date to "Pryx.err", and the process still ends with it.
    return qm::RunWithErrorLog([&]() -> int32_t {
        const qm::DatabaseSession database(qm::Engine().ProgramFolder);
        const qm::ForestDataSession inventory;

        // The stroked fonts: without them no map can be drawn, so a missing or damaged font
        // file ends the program.
        if (const qm::Status fonts = qm::LoadStrokeFonts(); !fonts.ok()) {
            qm::MessageBoxStd(fonts.message(), qm::mtError, qm::mbOK, 0);
            return 1;
        }

        // The coordinate systems and their conversion records, before any map is opened.
        QStringList problems = folders.problems;
        const qm::CoordInitReport coords =
            qm::InitCoordSystems(std::filesystem::path(folders.programFolder.toStdString()) / qm::CoordTransFileName);
        for (const std::string& line : coords.problems)
            problems << QString::fromStdString(qm::Win1251ToUtf8(line));

        // The nomenclature of types, read from the program folder at 1:10000 (without a readable
        // file the built-in defaults stand), and the thematic maps; the main window reads the
        // cadastral maps' settings from "maps.ini".
        if (const std::string nomProblem = qm::InitMapModel(); !nomProblem.empty())
            problems << QString::fromStdString(qm::Win1251ToUtf8(nomProblem));
        // Cadastral map documents read and save their binary files through the map-file layer.
        qm::InstallCadMapFile();
        // Cadastral exchange files (".CAD", ".ZEM") open as cadastral maps; the reading
        // protocol opens in the desktop's program for text files.
        qm::InstallCadImport();
        qm::CadProtocolOpener = [](const std::string& path) { (void)qm::LaunchAssociated(path); };

        qm::TMainForm mainForm;
        // Rasters in formats other than TIFF, JPEG and BMP are read by Qt's image reader.
        qm::InstallRasterQtHooks(&mainForm);
        mainForm.readini(folders.programFolder + QStringLiteral("quillmarsh.ini"), true);
        mainForm.setStartFile(startFile);
        mainForm.show();
        if (!problems.isEmpty()) Tell(qm::mtWarning, problems.join('\n'));
        return QApplication::exec();
    });
}
