/*
 * Prepares what the program needs before its first window. PrepareFolders collects failures as
 * lines of text and goes on; only a missing program folder ends it early, which the caller sees as
 * an empty programFolder. Relative paths are resolved against the working folder, so both path
 * functions must run before that folder is changed.
 */
#include "app/startup.h"

#include "app/firststart.h"
#include "core/codepage.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <system_error>

namespace qm {

StartupFolders PrepareFolders(const QString& executableDir) {
    StartupFolders result;
    std::filesystem::path program = ResolveProgramFolder(SystemEnv());
    if (program.empty()) {
        result.problems << QStringLiteral("Не е зададена папка на програмата (QUILLMARSH_HOME или HOME).");
        return result;
    }
    // The program folder becomes the working folder, and the paths kept in map files are
    // taken relative to the data folder: both must name the folder the user meant, wherever
    // the program was started.
    std::error_code ec;
    // On an error the path stays as it was resolved. Normalising is purely textual: "/a/./b/../c"
    // becomes "/a/c".
    if (const std::filesystem::path absolute = std::filesystem::absolute(program, ec); !ec)
        program = absolute.lexically_normal();
    const SeedReport report = SeedProgramFolder(FindSeedFolder(executableDir.toStdString()), program);
    for (const std::string& line : report.errors)
        result.problems << QString::fromStdString(line);
    // This message is Windows-1251 and needs converting, unlike the seeding report's lines.
    if (const Status settings = SeedSettingsFile(program); !settings.ok())
        result.problems << QString::fromStdString(Win1251ToUtf8(settings.message()));
    result.programFolder = QString::fromStdString(FolderString(program));
    result.dataFolder = QString::fromStdString(FolderString(DefaultDataFolder(program)));
    return result;
}

QString StartFileFromArguments(const QStringList& arguments) {
    // Item 0 is the program itself.
    if (arguments.size() < 2 || arguments.at(1).isEmpty()) return {};
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

QTranslator* LoadQtTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The loader also tries shorter names, so a file for the language alone is enough.
    if (!translator->load(QLocale(QLocale::Bulgarian, QLocale::Bulgaria), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Otherwise the unused object would live on as the application's child.
        delete translator;
        return nullptr;
    }
    return translator;
}

void UseFullStopNumbers() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace qm
