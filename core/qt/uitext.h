// Engine strings at the window boundary: Windows-1251 bytes to and from QString, through
// the code-page tables of core (never the C library locale).
#pragma once

#include "core/codepage.h"

#include <QString>

#include <string>
#include <string_view>

namespace qm {

inline QString FromAnsi(std::string_view win1251) {
    return QString::fromStdString(Win1251ToUtf8(win1251));
}

inline std::string ToAnsi(const QString& text) {
    return Utf8ToWin1251(text.toStdString());
}

} // namespace qm
