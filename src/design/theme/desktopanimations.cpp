#include "desktopanimations.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPointer>

namespace {
// The portal's Read wraps the value in a second variant; unwrap however deep it comes.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 3; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>())
            value = qdbus_cast<QDBusVariant>(value.value<QDBusArgument>()).variant();
        else
            break;
    }
    return value;
}

// Without an address libdbus would try to autolaunch a bus through X11, which blocks; the desktop
// always gives an address or the standard socket when a session bus exists.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}
} // namespace

DesktopAnimations::DesktopAnimations(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected()) {
        m_settled = true;
        return;
    }
    m_bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                  QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    ask();
}

DesktopAnimations &DesktopAnimations::instance()
{
    static QPointer<DesktopAnimations> reader;
    if (!reader) {
        const QDBusConnection bus = sessionBusReachable() ? QDBusConnection::sessionBus()
                                                          : QDBusConnection(QStringLiteral("zelvane-no-bus"));
        reader = new DesktopAnimations(bus, QCoreApplication::instance());
    }
    return *reader;
}

void DesktopAnimations::ask()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                                                       QString::fromLatin1(settingsInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(settingNamespace) << QString::fromLatin1(settingKey);
    // A portal that is slow to start must not hold up anything: the answer applies when it comes.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(reply.arguments().constFirst());
        w->deleteLater();
        settle();
    });
}

void DesktopAnimations::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace == QLatin1String(settingNamespace) && key == QLatin1String(settingKey))
        apply(value.variant());
}

void DesktopAnimations::apply(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    // Only a real boolean counts; anything else leaves animations allowed.
    const bool disabled = plain.metaType() == QMetaType::fromType<bool>() && !plain.toBool();
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    Q_EMIT disabledChanged();
}

void DesktopAnimations::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    Q_EMIT settledChanged();
}
