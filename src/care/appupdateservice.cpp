#include "appupdateservice.h"

#include "core/app/appcontext.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/json/jsonreader.h"
#include "core/settings/preferencekeys.h"

AppUpdateService::AppUpdateService(ApiClient &client)
    : m_client(client)
{
}

void AppUpdateService::loadLocal()
{
    m_local = PackageInfo::current();
}

int AppUpdateService::buildOf(const QString &text)
{
    // Read as written: " 38" is not a number.
    if (text != text.trimmed())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

int AppUpdateService::localBuild() const
{
    return m_local ? buildOf(m_local->buildNumberText) : 0;
}

QCoro::Task<std::optional<AppReleaseInfo>> AppUpdateService::fetchLatest()
{
    const ApiReply reply = co_await m_client.mobileGet(QStringLiteral("version"));
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body || body->value(QLatin1String("success")) != QJsonValue(true))
        co_return std::nullopt;
    const QJsonValue release = body->value(QLatin1String("release"));
    if (!release.isObject())
        co_return std::nullopt;
    m_release = AppReleaseInfo::fromJson(release.toObject());
    // A copy made here: GCC 12 moves a member named in co_return, which emptied the kept release.
    const std::optional<AppReleaseInfo> kept = m_release;
    co_return kept;
}

bool AppUpdateService::hasUpdate() const
{
    if (!m_local || !m_release)
        return false;
    return localBuild() < m_release->versionCode();
}

bool AppUpdateService::shouldNotify() const
{
    if (!hasUpdate())
        return false;
    const qint64 seen = zvApp().preferences().get(PreferenceKeys::seenBroadcast);
    return seen < m_release->broadcastNumber();
}

void AppUpdateService::markNotified()
{
    if (!m_release)
        return;
    if (!zvApp().preferences().set(PreferenceKeys::seenBroadcast, m_release->broadcastNumber()))
        throw ApiException(QStringLiteral("Could not save the update notice"));
}

QCoro::Task<std::optional<AppReleaseInfo>> AppUpdateService::publishAsAdmin(Publication p, std::shared_ptr<TokenSource> tokens)
{
    const QJsonObject body{{QStringLiteral("version"), p.version},
                           {QStringLiteral("version_code"), p.versionCode},
                           {QStringLiteral("min_version_code"), 1},
                           {QStringLiteral("title"), p.title},
                           {QStringLiteral("message"), p.message},
                           {QStringLiteral("url"), p.url},
                           {QStringLiteral("force"), p.force}};
    ServiceWrite write = ServiceWrite::mobile(QStringLiteral("app_update_publish"), WriteBody::json(body));
    // A refusal that speaks of the security token goes once more with a fresh one.
    write.repeat = ServiceWrite::Repeat::ErrorNamingTokenOrSecurity;
    const ApiReply reply = co_await ServiceWrite::send(&m_client, std::move(tokens), std::move(write));
    const std::optional<QJsonObject> answer = ReplyReader::object(reply);
    if (answer && answer->value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue release = answer->value(QLatin1String("release"));
        if (!release.isObject())
            throw JsonReader::TypeError(QStringLiteral("release"), "object");
        m_release = AppReleaseInfo::fromJson(release.toObject());
        const std::optional<AppReleaseInfo> kept = m_release;
        co_return kept;
    }
    if (answer && !JsonReader::absent(answer->value(QLatin1String("error"))))
        throw ApiException(JsonReader::textForm(answer->value(QLatin1String("error"))));
    throw ApiException(QStringLiteral("Publish failed"));
}
