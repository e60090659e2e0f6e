#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <utility>

// One published release of the app, as the service announces it.
class AppReleaseInfo
{
    Q_GADGET
    QML_VALUE_TYPE(appReleaseInfo)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(int versionCode READ versionCode CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(bool force READ force CONSTANT)

public:
    AppReleaseInfo() = default;

    // Throws JsonReader::TypeError for a key of the wrong kind.
    static AppReleaseInfo fromJson(const QJsonObject &json);

    const QString &version() const { return m_version; }
    int versionCode() const { return m_versionCode; }
    const QString &message() const { return m_message; }
    const QString &url() const { return m_url; }
    bool force() const { return m_force; }
    std::optional<qint64> broadcastId() const { return m_broadcastId; }
    // Download addresses by platform name, in the order given (later duplicates replace earlier).
    const QList<std::pair<QString, QString>> &urls() const { return m_urls; }
    QString urlFor(const QString &platform) const;
    // The id under which this release is announced: its broadcast id, else its version code.
    qint64 broadcastNumber() const { return m_broadcastId.value_or(m_versionCode); }

    // The download address for this platform: its own entry in `urls`, else `url`.
    Q_INVOKABLE QString urlForPlatform() const;
    // The fields screens show, and the platform's download address as "downloadUrl".
    QVariantMap toVariantMap() const;

    bool operator==(const AppReleaseInfo &other) const = default;

private:
    QString m_version = QStringLiteral("0.0.0");
    int m_versionCode = 1;
    QString m_message;
    QString m_url;
    bool m_force = false;
    std::optional<qint64> m_broadcastId;
    QList<std::pair<QString, QString>> m_urls;
};

Q_DECLARE_METATYPE(AppReleaseInfo)
