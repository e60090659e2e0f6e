/*
 * Sends notices to the session bus's notification service and turns clicks on them back into
 * payloads. initialize() asks for the server's capabilities and connects its signals; show() uses
 * those capabilities to shape the body, so it belongs after it. Two maps link the calls to the
 * signals: show() fills them from the server's reply, onActionInvoked() looks payloads up, and
 * onClosed() clears what the server no longer shows. Both coroutines throw on a bus error.
 */
#include "freedesktopnotifications.h"

#include "core/diag/zvlog.h"
#include "core/text/outsidetext.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <stdexcept>

namespace {
const QString interfaceName = QString::fromLatin1(FreedesktopNotifications::service);

QDBusMessage notificationsCall(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(interfaceName, QString::fromLatin1(FreedesktopNotifications::path),
                                                       interfaceName, method);
    call.setArguments(arguments);
    return call;
}
} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject *parent)
    : DesktopNotifications(parent)
    , m_bus(std::move(bus))
{
}

QCoro::Task<> FreedesktopNotifications::initialize()
{
    // The object may be destroyed while the call is under way, so it is checked again before any
    // member is touched.
    QPointer<FreedesktopNotifications> self(this);
    if (!m_bus.isConnected())
        throw std::runtime_error("no session bus");
    const QDBusPendingReply<QStringList> reply = co_await m_bus.asyncCall(notificationsCall(QStringLiteral("GetCapabilities")));
    if (!self)
        co_return;
    if (reply.isError())
        throw std::runtime_error(reply.error().message().toStdString());
    m_capabilities = reply.value();
    // A second initialize() refreshes the capabilities but doesn't connect again. The flag is set
    // only after a good reply, so a failed first try can be repeated.
    if (!m_connected) {
        m_connected = true;
        m_bus.connect(interfaceName, QString::fromLatin1(path), interfaceName, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(interfaceName, QString::fromLatin1(path), interfaceName, QStringLiteral("NotificationClosed"), this,
                      SLOT(onClosed(uint, uint)));
    }
}

QString FreedesktopNotifications::summaryFor(const QString &text)
{
    return OutsideText::neutralised(text);
}

QString FreedesktopNotifications::bodyFor(const QString &text, const QStringList &capabilities)
{
    // Direction controls go first, then the escaping, which leaves ampersands and angle brackets
    // to be shown as written.
    const QString shown = OutsideText::neutralised(text);
    return capabilities.contains(QStringLiteral("body-markup")) ? shown.toHtmlEscaped() : shown;
}

QString FreedesktopNotifications::openLabel()
{
    return QStringLiteral("Open");
}

QCoro::Task<> FreedesktopNotifications::show(DesktopNotification notice)
{
    QPointer<FreedesktopNotifications> self(this);
    // 0 when nothing is shown under this id, which asks the server for a new notice.
    const uint replaces = m_serverIds.value(notice.id, 0);
    // "default" is what a click on the notice runs; a server that has no click shows it as a button.
    const QStringList actions{QStringLiteral("default"), openLabel()};
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), notice.channel == QLatin1String("zelvane_updates") ? QStringLiteral("x-zelvane.update") : QStringLiteral("x-zelvane.live"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zelvane"));
    // The server expects this hint as a byte; a plain int would travel as another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice.urgent ? 2 : 1));
    const QDBusMessage call = notificationsCall(
        QStringLiteral("Notify"),
        {QStringLiteral("Zelvane"), replaces, QStringLiteral("zelvane"), summaryFor(notice.title),
         bodyFor(notice.body, m_capabilities), actions, hints, -1});
    const QDBusPendingReply<uint> reply = co_await m_bus.asyncCall(call);
    if (!self)
        co_return;
    // Throwing here leaves both maps as they were, so an earlier notice under this id keeps its
    // number and payload.
    if (reply.isError()) {
        qCDebug(lcNotifications) << "notify failed:" << reply.error().message();
        throw std::runtime_error(reply.error().message().toStdString());
    }
    const uint serverId = reply.value();
    // The server may answer with a new number: if id 7 was 41 and now becomes 42, the payload of
    // 41 goes and 7 points to 42.
    if (replaces != 0 && replaces != serverId)
        m_payloads.remove(replaces);
    m_serverIds.insert(notice.id, serverId);
    m_payloads.insert(serverId, notice.payload);
}

void FreedesktopNotifications::onActionInvoked(uint serverId, const QString &action)
{
    // Other programs' notices raise this signal too: only numbers the server gave us count.
    const auto it = m_payloads.constFind(serverId);
    if (it == m_payloads.cend() || action != QLatin1String("default"))
        return;
    Q_EMIT tapped(*it);
}

void FreedesktopNotifications::onClosed(uint serverId, uint)
{
    if (!m_payloads.remove(serverId))
        return;
    // The map is keyed by our id, so the server's number has to be searched for. Once it is gone,
    // the next show() under that id starts a new notice.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end();) {
        if (it.value() == serverId)
            it = m_serverIds.erase(it);
        else
            ++it;
    }
}
