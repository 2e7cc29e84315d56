/*
 * Lets Qt handle all its waiting events at each interrupt check.
 */
#include "core/qt/eventpump.h"

#include <QCoreApplication>

namespace qm {

trealcanvas::tinterhook EventPumpHook() {
    return [](trealcanvas&) { QCoreApplication::processEvents(QEventLoop::AllEvents); };
}

} // namespace qm
