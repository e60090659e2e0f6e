/*
 * Remembers one window's visibility and geometry while it is fullscreen, then uses them to put
 * that window back.
 */
#include "windowfullscreen.h"

void WindowFullscreen::enter(QWindow *window)
{
    if (!window || active())
        return;
    m_window = window;
    // Both are read before showFullScreen() changes them; restore() relies on these old values.
    m_previous = window->visibility();
    m_geometry = window->geometry();
    if (m_previous != QWindow::FullScreen)
        window->showFullScreen();
}

void WindowFullscreen::restore()
{
    QWindow *window = m_window.data();
    m_window.clear();
    if (!window)
        return;
    switch (m_previous) {
    case QWindow::FullScreen:
        break;
    case QWindow::Maximized:
        window->showMaximized();
        break;
    default:
        window->showNormal();
        if (m_geometry.isValid())
            window->setGeometry(m_geometry);
        break;
    }
}
