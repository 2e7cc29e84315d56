/*
 * Connects the show, tick and hide hooks of `OgfBusy()` to one window. The hooks share a single
 * static state, which owns the window and only watches the animation.
 */
#include "reports/forms/ogfbusy.h"

#include "reports/ogf236.h"

#include "core/codepage.h"
#include "core/qt/busyform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>

#include <memory>

namespace qm {

namespace {

// `QPointer` turns null once the animation object is deleted, so hide can test it.
struct tbusystate {
    std::unique_ptr<Tfrelax> window;
    QPointer<TAnimationThread> animation;
    QElapsedTimer sincePump;
};

tbusystate& State() {
    static tbusystate state;
    return state;
}

} // namespace

void InstallOgfBusyWindow(QWidget* parent) {
    togfbusy& busy = OgfBusy();
    busy.show = [parent](const std::string& caption) {
        tbusystate& s = State();
        s.window = std::make_unique<Tfrelax>(parent);
        s.window->setWindowTitle(QString::fromStdString(Win1251ToUtf8(caption)));
        s.window->show();
        // Pending events are handled before the animation takes its rectangle from the window.
        QApplication::processEvents();
        s.animation =
            TAnimationThread::Create(s.window->Panel1, s.window->AnimationRect(), Qt::black,
                                     s.window->Panel1->palette().color(QPalette::Window), 25, s.window->Label2);
        s.sincePump.start();
    };
    // The fill lets the window draw now and then, not after every statement.
    busy.tick = [] {
        tbusystate& s = State();
        // The window test comes first, as the timer starts in show. Ticks 10 ms apart pump at
        // about 30 ms.
        if (!s.window || s.sincePump.elapsed() < 25) return;
        QApplication::processEvents();
        s.sincePump.restart();
    };
    busy.hide = [] {
        tbusystate& s = State();
        // The animation uses the window's widgets, so it is told to stop before they are
        // destroyed.
        if (s.animation) s.animation->Terminate();
        QApplication::processEvents();
        if (s.window) s.window->hide();
        s.window.reset();
    };
}

} // namespace qm
