#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

// Whether the desktop asked to switch animations off, as the freedesktop settings portal reports
// GNOME's `enable-animations`. Asked once, without blocking, and followed while the portal announces
// changes; with no bus, no portal or an answer that is not a boolean, animations count as allowed.
class DesktopAnimations : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool disabled READ disabled NOTIFY disabledChanged)

public:
    static constexpr const char *portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char *portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char *settingNamespace = "org.gnome.desktop.interface";
    static constexpr const char *settingKey = "enable-animations";

    explicit DesktopAnimations(const QDBusConnection &bus, QObject *parent = nullptr);

    // The process's reader, on the session bus when one is there to reach.
    static DesktopAnimations &instance();

    bool disabled() const { return m_disabled; }
    // True once the first question has been answered (or could not be asked).
    bool settled() const { return m_settled; }

Q_SIGNALS:
    void disabledChanged();
    void settledChanged();

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void ask();
    void apply(const QVariant &value);
    void settle();

    QDBusConnection m_bus;
    bool m_disabled = false;
    bool m_settled = false;
};
