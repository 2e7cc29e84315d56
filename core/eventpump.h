// Keeping the windows alive from inside a long operation on the main thread: the operation
// calls these between steps, and the window side (Engine().ProcessEvents, installed by the
// Qt start-up) processes the waiting window events. Any window handler may run inside, so
// handlers that run during an operation only set flags. Without a window side they do
// nothing. Main thread only.
#pragma once

namespace qm {

// Processes every waiting window event. A request to quit stays pending.
void PumpMessages();
// The same; key events reach the focused window the ordinary way.
void PumpWaitingMessages();

} // namespace qm
