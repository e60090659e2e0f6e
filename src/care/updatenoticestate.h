#pragma once

#include "core/registry/providers.h"

#include <QObject>
#include <QQmlEngine>

// The update badges: the Home tab's dot and the settings' App updates count. Kept in the
// preferences; the update check sets and clears them.
class UpdateNoticeState : public QObject, public ProvidedSingleton<UpdateNoticeState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool youBadge READ youBadge NOTIFY changed)
    Q_PROPERTY(bool settingsBadge READ settingsBadge NOTIFY changed)

public:
    explicit UpdateNoticeState(QObject *parent);

    bool youBadge() const { return m_you; }
    bool settingsBadge() const { return m_settings; }

    // Each raises when the store cannot keep the change.
    void load();
    void markUpdateAvailable(int versionCode);
    void clearAll();
    Q_INVOKABLE void clearSettingsBadge();

Q_SIGNALS:
    void changed();

private:
    void storeBadges();

    bool m_you = false;
    bool m_settings = false;
};
