#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

// The app's lifecycle on the desktop. A window losing focus is not the app going to the background
// (the application state flips on every focus change): the app is resumed when its window is shown or
// restored, paused when it is hidden or minimised, and detached when it quits.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    enum Event {
        None,
        Resumed,
        Paused,
        Detached
    };
    Q_ENUM(Event)

    static Event forVisibility(QWindow::Visibility from, QWindow::Visibility to);

    // Follows `window` from its visibility now, and the application's quit.
    explicit AppLifecycle(QWindow *window, QObject *parent = nullptr);

Q_SIGNALS:
    void event(AppLifecycle::Event event);

private:
    QPointer<QWindow> m_window;
    QWindow::Visibility m_last = QWindow::Hidden;
    bool m_detached = false;
};
