#pragma once

#include <QPointer>
#include <QRect>
#include <QWindow>

// Puts a window in its fullscreen state and back to exactly what it was before: maximised stays
// maximised, a normal window gets its place and size again, and one that was already fullscreen is
// left so.
class WindowFullscreen
{
public:
    void enter(QWindow *window);
    // Back to the state found by `enter`; nothing when `enter` did nothing or the window is gone.
    void restore();
    bool active() const { return !m_window.isNull(); }

private:
    QPointer<QWindow> m_window;
    QWindow::Visibility m_previous = QWindow::Windowed;
    QRect m_geometry;
};
