// The progress window of an operation the user waits for (a map read, a ZEM import or
// export, a conversion into another coordinate system, a deletion over the whole map, the
// line levels): application-modal, so that nothing but the window takes input while the
// operation processes events between its steps, and when it goes the window that was
// active before it is active again, so that its keys work at once. Closing it (its close
// button or Esc) is the operation's Stop. Main thread only.
#pragma once

#include "core/qt/progressform.h"

#include <memory>
#include <string_view>

class QWidget;

namespace qm {

// Shown at once over owner's window (not owned; may be null) with the caption
// (Windows-1251); with lines, the window has the two lines of text above its gauge.
std::unique_ptr<Tformprogressbar> ShowOperationProgress(QWidget* owner, std::string_view caption, bool lines = false);

} // namespace qm
