#include "appreleaseinfo.h"

#include "care/apppresenceservice.h"
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"

#include <algorithm>
#include <limits>

using namespace JsonReader;

namespace {
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

AppReleaseInfo AppReleaseInfo::fromJson(const QJsonObject &json)
{
    AppReleaseInfo info;
    info.m_version = optText(json, u"version").value_or(QStringLiteral("0.0.0"));
    info.m_versionCode = clampToInt(optInt(json, u"version_code").value_or(1));
    info.m_message = optText(json, u"message").value_or(QString());
    info.m_url = optText(json, u"url").value_or(AppConfig::siteUrl());
    info.m_force = json.value(QLatin1String("force")) == QJsonValue(true);
    info.m_broadcastId = optInt(json, u"broadcast_id");
    // Read for their kind only: a wrong one fails the release like any other key.
    (void)optText(json, u"title");
    (void)optInt(json, u"min_version_code");
    const QJsonValue urls = json.value(QLatin1String("urls"));
    if (urls.isObject()) {
        const QJsonObject map = urls.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString key = it.key().trimmed();
            const QString value = it.value().isNull() ? QString() : textForm(it.value()).trimmed();
            if (key.isEmpty() || value.isEmpty())
                continue;
            auto same = std::find_if(info.m_urls.begin(), info.m_urls.end(), [&](const auto &e) { return e.first == key; });
            if (same != info.m_urls.end())
                same->second = value;
            else
                info.m_urls.append({key, value});
        }
    }
    return info;
}

QString AppReleaseInfo::urlFor(const QString &platform) const
{
    for (const auto &[key, value] : m_urls) {
        if (key == platform)
            return value.trimmed();
    }
    return {};
}

QString AppReleaseInfo::urlForPlatform() const
{
    const QString platform = AppPresenceService::detectPlatform().trimmed().toLower();
    if (const QString own = urlFor(platform); !own.isEmpty())
        return own;
    return m_url;
}

QVariantMap AppReleaseInfo::toVariantMap() const
{
    return {{QStringLiteral("version"), m_version},
            {QStringLiteral("versionCode"), m_versionCode},
            {QStringLiteral("message"), m_message},
            {QStringLiteral("url"), m_url},
            {QStringLiteral("force"), m_force},
            {QStringLiteral("downloadUrl"), urlForPlatform()}};
}
