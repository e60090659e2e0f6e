/*
 * Turns a window's visibility changes and the application's quit into lifecycle events, through
 * two handlers that share the last visibility seen and a flag that silences both after the quit.
 */
#include "applifecycle.h"

#include <QCoreApplication>

namespace {
bool shown(QWindow::Visibility v)
{
    return v != QWindow::Hidden && v != QWindow::Minimized;
}
} // namespace

AppLifecycle::Event AppLifecycle::forVisibility(QWindow::Visibility from, QWindow::Visibility to)
{
    // Windowed to Maximized is shown on both sides and gives None; Minimized to Windowed gives
    // Resumed.
    if (shown(from) == shown(to))
        return None;
    return shown(to) ? Resumed : Paused;
}

AppLifecycle::AppLifecycle(QWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    if (window) {
        m_last = window->visibility();
        connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility now) {
            const Event e = forVisibility(m_last, now);
            // Stored even when nothing is emitted, so the next change is compared with the latest
            // state.
            m_last = now;
            if (e != None && !m_detached)
                Q_EMIT event(e);
        });
    }
    if (auto *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_detached)
                return;
            m_detached = true;
            Q_EMIT event(Detached);
        });
    }
}
