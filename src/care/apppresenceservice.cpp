#include "apppresenceservice.h"

#include "core/app/appcontext.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicecontext.h"
#include "core/settings/preferencekeys.h"

#include <QRandomGenerator>

using namespace JsonReader;

AppPresenceStats AppPresenceStats::fromJson(const QJsonObject &s)
{
    AppPresenceStats stats;
    stats.onlineNow = integer(s, u"online_now");
    stats.onlineLoggedIn = integer(s, u"online_logged_in");
    stats.totalInstalls = integer(s, u"total_installs");
    stats.installsToday = integer(s, u"installs_today");
    stats.installs7d = integer(s, u"installs_7d");
    stats.android = integer(s, u"android");
    stats.androidTv = integer(s, u"android_tv");
    stats.ios = integer(s, u"ios");
    stats.macos = integer(s, u"macos");
    stats.windows = integer(s, u"windows");
    stats.other = integer(s, u"other");
    const QJsonValue latest = s.value(QLatin1String("latest_release"));
    if (latest.isObject())
        stats.latestVersion = optText(latest.toObject(), u"version");
    return stats;
}

AppPresenceService::AppPresenceService(ApiClient &client)
    : m_client(client)
{
}

QString AppPresenceService::deviceId()
{
    Preferences &prefs = zvApp().preferences();
    const QString stored = prefs.get(PreferenceKeys::deviceId).trimmed();
    if (!stored.isEmpty())
        return stored;
    QString id;
    for (int i = 0; i < 24; ++i)
        id += QLatin1Char("0123456789abcdef"[QRandomGenerator::system()->bounded(16)]);
    prefs.set(PreferenceKeys::deviceId, id);
    return id;
}

QString AppPresenceService::detectPlatform()
{
    const QString built = QString::fromLatin1(AppConfig::platform).trimmed().toLower();
    return built.isEmpty() ? QStringLiteral("macos") : built;
}

QCoro::Task<> AppPresenceService::heartbeat(qint64 userId)
{
    try {
        co_await m_client.init();
        const QJsonObject body{{QStringLiteral("device_id"), deviceId()},
                               {QStringLiteral("user_id"), userId >= 1 ? QJsonValue(userId) : QJsonValue(QJsonValue::Null)},
                               {QStringLiteral("app_version"), QString::fromLatin1(AppConfig::version)},
                               {QStringLiteral("platform"), detectPlatform()}};
        // The app's presence is counted signed in or not: no token goes along.
        ServiceWrite write;
        write.path = QLatin1String(ApiClient::mobilePath);
        write.action = QStringLiteral("app_heartbeat");
        write.body = WriteBody::json(body);
        co_await ServiceContext(m_client).withoutTokens().write(std::move(write));
    } catch (...) {
        ZvLog::swallowed(lcCare(), "heartbeat failed");
    }
}

QCoro::Task<AppPresenceStats> AppPresenceService::fetchStats()
{
    co_await m_client.init();
    ApiRequest request;
    request.path = QStringLiteral("/api/mobile.php");
    request.query = {{QStringLiteral("action"), QStringLiteral("app_stats")}};
    request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
    const ApiReply reply = co_await m_client.send(std::move(request));
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (body && body->value(QLatin1String("success")) == QJsonValue(true)
        && body->value(QLatin1String("stats")).isObject())
        co_return AppPresenceStats::fromJson(body->value(QLatin1String("stats")).toObject());
    if (body && !absent(body->value(QLatin1String("error"))))
        throw ApiException(textForm(body->value(QLatin1String("error"))));
    throw ApiException(QStringLiteral("Could not load stats"));
}

QCoro::Task<> OneSignalPushService::login(qint64 userId)
{
    if (!ready() || userId <= 0)
        co_return;
    co_return;
}

QCoro::Task<> OneSignalPushService::logout()
{
    co_return;
}
