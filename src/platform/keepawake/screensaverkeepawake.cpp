#include "screensaverkeepawake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

// A bare method call: a QDBusInterface would introspect the service first, and wait for it.
QDBusMessage screenSaverCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, method);
    call.setArguments(arguments);
    return call;
}
} // namespace

void ScreenSaverKeepAwake::acquire(const QString &reason)
{
    if (++m_holders > 1 || m_cookie != 0 || m_asking)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Asked without blocking: a slow or stuck screen saver must not freeze the window.
    m_asking = true;
    const QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"), {QStringLiteral("Zelvane"), reason});
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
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

void ScreenSaverKeepAwake::uninhibit()
{
    if (m_cookie == 0)
        return;
    // Nothing to wait for: the answer to UnInhibit changes nothing here.
    QDBusConnection::sessionBus().asyncCall(screenSaverCall(QStringLiteral("UnInhibit"), {m_cookie}));
    m_cookie = 0;
}

void ScreenSaverKeepAwake::release()
{
    if (m_holders == 0 || --m_holders > 0)
        return;
    uninhibit();
    Q_EMIT changed();
}
