#pragma once

#include "desktopnotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>

// The notification area of freedesktop desktops: org.freedesktop.Notifications on the session bus.
// The server numbers its notices itself; our fixed ids are mapped onto its numbers so that a notice
// replaces the one shown before under the same id. A tap (the server's "default" action) brings the
// notice's payload back; action signals for numbers we did not get from the server are ignored.
class FreedesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    static constexpr const char *service = "org.freedesktop.Notifications";
    static constexpr const char *path = "/org/freedesktop/Notifications";

    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    QCoro::Task<> initialize() override;
    QCoro::Task<> show(DesktopNotification notice) override;

    // What the server said it can do (GetCapabilities), once initialised.
    QStringList capabilities() const { return m_capabilities; }
    // The summary as the server must get it. It is plain text to every server (only the body may hold
    // markup, and only where the server says "body-markup"; servers escape the summary themselves), so
    // it goes as written, without the direction controls that would turn it around.
    static QString summaryFor(const QString &text);
    // The body as the server must get it: without direction controls, and escaped for servers that
    // read markup.
    static QString bodyFor(const QString &text, const QStringList &capabilities);
    // The label of the action a server without click-to-open shows as a button.
    static QString openLabel();

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &action);
    void onClosed(uint serverId, uint reason);

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    bool m_connected = false;
    // Our id -> the server's number of the notice shown under it, and the payload of each number.
    QHash<int, uint> m_serverIds;
    QHash<uint, QString> m_payloads;
};
