#pragma once

#include <QObject>
#include <QString>

// Keeps the display from blanking while something is being watched, through the desktop's
// org.freedesktop.ScreenSaver service. Holds are counted: the display may sleep again when the last
// holder lets go. Without the service (no session bus, no screen saver) it does nothing.
class KeepAwake : public QObject
{
    Q_OBJECT
public:
    static KeepAwake &instance();

    void acquire(const QString &reason);
    void release();

    int holders() const { return m_holders; }
    bool inhibiting() const { return m_cookie != 0; }
    // The screen saver hasn't answered yet.
    bool asking() const { return m_asking; }

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    void uninhibit();

    int m_holders = 0;
    bool m_asking = false;
    uint m_cookie = 0;
};

// Holds the display awake for its own lifetime.
class KeepAwakeHold
{
public:
    explicit KeepAwakeHold(const QString &reason) { KeepAwake::instance().acquire(reason); }
    ~KeepAwakeHold() { KeepAwake::instance().release(); }
    KeepAwakeHold(const KeepAwakeHold &) = delete;
    KeepAwakeHold &operator=(const KeepAwakeHold &) = delete;
};
