// Small helpers shared by the source files of the sub-compartment form (`TfPodotdeli`).
#pragma once

#include "core/messagedialogs.h"
#include "core/qt/uitext.h"
#include "core/result.h"

#include <QComboBox>
#include <QString>

#include <string>

namespace qm::podotdelihelpers {

// The bytes of `utf8` are decoded as UTF-8, so Cyrillic literals passed here must stay UTF-8.
inline QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline std::string Text(const QComboBox* c) {
    return ToAnsi(c->currentText());
}

// A listed text is selected, any other goes into the edit line. Neither path emits `activated` or
// `editingFinished`, so filling a list from code starts no move to another record.
inline void SetText(QComboBox* c, const std::string& text) {
    const QString t = FromAnsi(text);
    const int i = c->findText(t);
    if (i >= 0)
        c->setCurrentIndex(i);
    else
        c->setEditText(t);
    if (c->isEditable()) c->setEditText(t);
}

inline void ShowError(const Status& st) {
    if (!st.ok()) MessageBoxBg(st.message(), mtError, mbOK, 0);
}

} // namespace qm::podotdelihelpers
