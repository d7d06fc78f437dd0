/*
 * An application-wide event filter restarts a single-shot 3-second timer on every paint event.
 * When no paint comes for that long, the timer releases idle memory.
 */
#include "app/idle_release.h"

#include <QCoreApplication>
#include <QEvent>

#include "sys/idle_memory.h"

namespace velbrin::app {

IdleRelease::IdleRelease() {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMilliseconds);
    QObject::connect(&quiet_, &QTimer::timeout, [] { sys::releaseIdleMemory(); });
    QCoreApplication::instance()->installEventFilter(this);
}

IdleRelease::~IdleRelease() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool IdleRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) quiet_.start();
    // Paints are only observed, never swallowed.
    return QObject::eventFilter(watched, event);
}

}  // namespace velbrin::app
