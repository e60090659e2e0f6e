#pragma once

#include "keepawake.h"

// Keeping awake through the desktop's org.freedesktop.ScreenSaver service. Without the service (no
// session bus, no screen saver) it does nothing.
class ScreenSaverKeepAwake final : public KeepAwake
{
    Q_OBJECT
public:
    using KeepAwake::KeepAwake;

    void acquire(const QString &reason) override;
    void release() override;

    int holders() const { return m_holders; }
    bool inhibiting() const { return m_cookie != 0; }
    // The screen saver hasn't answered yet.
    bool asking() const { return m_asking; }

Q_SIGNALS:
    void changed();

private:
    void uninhibit();

    int m_holders = 0;
    bool m_asking = false;
    uint m_cookie = 0;
};
