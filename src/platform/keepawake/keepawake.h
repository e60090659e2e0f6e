#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Keeps the display from blanking while something is being watched. Holds are counted: the display
// may sleep again when the last holder lets go. The host registers the desktop's layer
// (ScreenSaverKeepAwake) under `registryKey`; without one, holds do nothing. Tests register fakes.
class KeepAwake : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *registryKey = "keep_awake";

    using QObject::QObject;
    // The registered layer, or null.
    static KeepAwake *current();

    virtual void acquire(const QString &reason) = 0;
    virtual void release() = 0;
};

// Holds the display awake for its own lifetime, through the layer registered when it was made.
class KeepAwakeHold
{
public:
    explicit KeepAwakeHold(const QString &reason)
        : m_layer(KeepAwake::current())
    {
        if (m_layer)
            m_layer->acquire(reason);
    }
    ~KeepAwakeHold()
    {
        if (m_layer)
            m_layer->release();
    }
    KeepAwakeHold(const KeepAwakeHold &) = delete;
    KeepAwakeHold &operator=(const KeepAwakeHold &) = delete;

private:
    QPointer<KeepAwake> m_layer;
};
