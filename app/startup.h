// Start-up steps of the program that come before any window: the program and data
// folders and the seeding of a new program folder.
#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

namespace qm {

struct StartupFolders {
    QString programFolder; // with a trailing '/'
    QString dataFolder;    // with a trailing '/'
    QStringList problems;  // readable lines for anything that could not be set up
};

// Resolves the program folder from the environment, seeds it from the installed share
// folder beside the executable, and returns both folders.
StartupFolders PrepareFolders(const QString& executableDir);

// The map file named on the command line, as an absolute path: the first argument, or empty. The program takes
// no switches; Qt's own options are removed by QApplication before this is called.
QString StartFileFromArguments(const QStringList& arguments);

// Qt's own texts (the buttons of message boxes, the file, colour, font and print dialogs)
// in Bulgarian: Qt's translation is installed into the application, which owns it. None
// when the translation is not on the machine (the dialogs then speak English).
QTranslator* LoadQtTranslation();

// Made once QApplication has taken the user's locale for the C library: numbers are printed
// and read with a full stop again. The files the program writes (world files, KML, settings)
// and the texts it reads back would otherwise take a Bulgarian desktop's decimal comma; the
// program shows its own separator where it shows numbers.
void UseFullStopNumbers();

} // namespace qm
