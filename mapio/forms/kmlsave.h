// One parcel saved as a KML file the user names: the save dialog (KML files, overwrite
// question), a progress window on top while the file is written, and a failure shown in a
// plain message box. The file is written beside its place and renamed into it, so a failed
// save leaves an existing file as it was. Main thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace qm {

class tstringgrid;

// The question: owner, initial folder, proposed file name (UTF-8); the chosen path, empty
// when cancelled. The save dialog unless a test replaces it.
extern std::function<QString(QWidget* owner, const QString& folder, const QString& proposed)> AskKmlFile;

// SaveKmlOfImoti: asks for the file (initialFolder trimmed, defaultFileName proposed, both
// UTF-8) and writes the parcel of the coordinate grid (rows 1..rowCount) with its label
// (Windows-1251) and label point as WriteKmlOfImoti does, the document named by the bare
// default file name. True when a file was written.
bool SaveKmlOfImoti(QWidget* owner, const std::string& initialFolder, const std::string& defaultFileName,
                    std::string_view label, bool geographic, double labelY, double labelX, int32_t coordSys,
                    const tstringgrid& grid, int32_t rowCount);

} // namespace qm
