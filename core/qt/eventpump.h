// The interrupt test of a canvas that draws on the main thread: CheckInter handles the
// window events waiting in the queue, so that a click on Stop (whose handler only sets the
// canvas's interrupt flag) ends the drawing at its next check. A render job on a worker
// thread needs no pump: the window sets the flag of the job's canvas directly.
#pragma once

#include "core/realcanvas.h"

namespace qm {

// A hook for trealcanvas::InterHook. Main thread only; handlers that run inside it must not
// dispose the canvas or the document being drawn.
trealcanvas::tinterhook EventPumpHook();

} // namespace qm
