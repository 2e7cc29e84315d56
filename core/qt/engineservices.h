// Connects the engine to the running QApplication: the message dialogs, the event pump
// used by long operations, and the size of the desktop screen used by the form placements.
// Called once at start-up, after the QApplication is made and before any window.
#pragma once

namespace qm {

void InstallQtEngineServices();

} // namespace qm
