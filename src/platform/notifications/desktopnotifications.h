#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// One notice for the desktop's notification area.
struct DesktopNotification
{
    // Our own number for the notice: showing another with the same id replaces it.
    int id = 0;
    QString title;
    QString body; // plain text
    QString channel;
    // Handed back through tapped() when the user opens the notice.
    QString payload;
    // Asks for attention (sound, badge) where the desktop offers it.
    bool urgent = false;
};

// The desktop's notification area. The live and update notices go through it; a tap on one comes back
// as its payload.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *registryKey = "local_notifications";

    using QObject::QObject;

    // Connects to the desktop's notification service; raises when there is none.
    virtual QCoro::Task<> initialize() = 0;
    // Shows `notice`, replacing an earlier one with the same id; raises when it could not be shown.
    virtual QCoro::Task<> show(DesktopNotification notice) = 0;

Q_SIGNALS:
    void tapped(const QString &payload);
};
