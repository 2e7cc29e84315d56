/*
 * Sends both pump calls through the one engine hook.
 */
#include "core/eventpump.h"

#include "core/engine.h"

namespace qm {

void PumpMessages() {
    if (Engine().ProcessEvents) Engine().ProcessEvents();
}

void PumpWaitingMessages() {
    PumpMessages();
}

} // namespace qm
