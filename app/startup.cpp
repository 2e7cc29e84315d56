#include "app/startup.h"

#include "core/programfolder.h"

#include <QFileInfo>

namespace qm {

StartupFolders PrepareFolders(const QString& executableDir) {
    StartupFolders result;
    const std::filesystem::path program = ResolveProgramFolder(SystemEnv());
    if (program.empty()) {
        result.problems << QStringLiteral("Не е зададена папка на програмата (QUILLMARSH_HOME или HOME).");
        return result;
    }
    const SeedReport report = SeedProgramFolder(FindSeedFolder(executableDir.toStdString()), program);
    for (const std::string& line : report.errors)
        result.problems << QString::fromStdString(line);
    result.programFolder = QString::fromStdString(FolderString(program));
    result.dataFolder = QString::fromStdString(FolderString(DefaultDataFolder(program)));
    return result;
}

QString StartFileFromArguments(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty()) return {};
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

} // namespace qm
