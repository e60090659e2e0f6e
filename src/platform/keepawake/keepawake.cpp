#include "keepawake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusInterface screenSaver()
{
    return QDBusInterface(service, path, service, QDBusConnection::sessionBus());
}
} // namespace

KeepAwake &KeepAwake::instance()
{
    static KeepAwake *keeper = new KeepAwake(QCoreApplication::instance());
    return *keeper;
}

void KeepAwake::acquire(const QString &reason)
{
    if (++m_holders > 1 || m_cookie != 0 || m_asking)
        return;
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    // Asked without blocking: a slow or stuck screen saver must not freeze the window.
    QDBusInterface saver = screenSaver();
    m_asking = true;
    auto *watcher = new QDBusPendingCallWatcher(saver.asyncCall(QStringLiteral("Inhibit"), QStringLiteral("Zelvane"), reason), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_asking = false;
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            return;
        m_cookie = reply.value();
        // Everyone let go while we were asking.
        if (m_holders == 0)
            uninhibit();
        Q_EMIT changed();
    });
}

void KeepAwake::uninhibit()
{
    if (m_cookie == 0)
        return;
    QDBusInterface saver = screenSaver();
    saver.asyncCall(QStringLiteral("UnInhibit"), m_cookie);
    m_cookie = 0;
}

void KeepAwake::release()
{
    if (m_holders == 0 || --m_holders > 0)
        return;
    uninhibit();
    Q_EMIT changed();
}
