// Small helpers shared by the source files of the main window (`TMainForm`).
#pragma once

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/textutil.h"
#include "db/forest/gs.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace qm::mainformhelpers {

inline std::string W(const QString& text) {
    return Utf8ToWin1251(text.toStdString());
}

// Whether the map names its forest enterprise (whose tables reports and exports read).
inline bool HasEnterprise(const tafile* doc) {
    return doc && doc->Gs && !TrimSpaces(doc->Gs->code).empty();
}

inline QString WinText(std::string_view text) {
    return QString::fromStdString(Win1251ToUtf8(text));
}

// The name with its extension replaced (".zem", ".kml").
inline QString WithSuffix(const std::string& fileName, const char* suffix) {
    const QFileInfo info(QString::fromStdString(fileName));
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QString::fromLatin1(suffix);
}

// A "name|pattern|name|pattern" filter of the dialogs as Qt writes it.
inline QString QtFilter(const std::string& filter) {
    const QStringList parts = WinText(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

// Whether a file may be written: it does not exist or the user agrees to replace it.
inline bool MayOverwrite(const QString& name) {
    return !QFileInfo::exists(name) || MessageBoxBg(W(QStringLiteral("Желаете ли да презапиша файла ") + name),
                                                    mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
}

// Whether a map may be written into the file's folder: when another program holds the
// project there, the refusal is shown (before any question on replacing the file).
inline bool MapFolderAccepts(const QString& name) {
    const Status free = MapFolderFree(name.toStdString());
    if (!free.ok()) MessageBoxBg(free.message(), mtError, mbOK, 0);
    return free.ok();
}

} // namespace qm::mainformhelpers
