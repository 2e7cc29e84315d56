/*
 * Connects the engine to Qt's dialogs, event loop and screen size; the application object must
 * exist first, since the screen is queried here.
 */
#include "core/qt/engineservices.h"

#include "core/engine.h"
#include "core/qt/qtdialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace qm {

void InstallQtEngineServices() {
    // Static because the engine keeps its address after this call returns.
    static QtMessageDialogs dialogs;
    EngineContext& engine = Engine();
    engine.Dialogs = &dialogs;
    engine.ProcessEvents = [] { QCoreApplication::processEvents(); };
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->virtualSize();
        engine.ScreenWidth = size.width();
        engine.ScreenHeight = size.height();
    }
}

} // namespace qm
