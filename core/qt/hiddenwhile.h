// A modal form that steps aside while a form it opens is up: it is hidden, the command runs,
// and it is shown again. Main thread only.
#pragma once

#include <functional>

class QDialog;

namespace qm {

// Hides the dialog, runs the command (which as a rule opens another modal form) and shows
// the dialog again, active, however the command ended (a dialog not shown only runs the
// command). The dialog's own modal run goes on meanwhile: a dialog hidden the usual way
// ends it.
void RunHidden(QDialog* dialog, const std::function<void()>& command);

} // namespace qm
