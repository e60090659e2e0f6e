/*
 * Serves sample release data, device heartbeats, usage figures, live toasts and an own-channel
 * live flag to clients of the dev service. mobileAction answers four actions and returns none for
 * others, so a caller can try elsewhere, while install puts the notifications endpoint on the HTTP
 * server. The two paths share the object's state: a heartbeat feeds the later statistics, a
 * publish replaces the release that later version checks see, and marking a toast read removes it
 * from that user's next poll. Who is asking is resolved through AuthRoutes::shared().
 */
#include "careroutes.h"

#include "authroutes.h"
#include "catalog.h"
#include "httpkit.h"
#include "routekit.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

using Status = QHttpServerResponder::StatusCode;

namespace {
// A body that is not valid JSON, or is not an object, gives an empty object, so callers see it as
// missing fields and need no parse-error path of their own.
QJsonObject bodyOf(const QHttpServerRequest &req)
{
    return QJsonDocument::fromJson(req.body()).object();
}

// Toast messages, alternating with none (the app then words it itself).
const QStringList messages{
    QStringLiteral("همین الان لایو رو شروع کرد، بیا ببین!"),
    QString(),
    QStringLiteral("Just went live — come say hi"),
    QString(),
};
} // namespace

CareRoutes::CareRoutes(const Catalog &catalog)
    : m_catalog(catalog)
    , m_startMs(QDateTime::currentMSecsSinceEpoch())
{
    // ok stays false when the variable is unset or not an integer. A positive value sets the
    // interval and 0 turns toasts off; a negative one changes nothing. Zero never reaches
    // m_toastSeconds, which notifications() divides by.
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZELVANE_DEV_TOAST_SECONDS", &ok);
    if (ok && seconds > 0)
        m_toastSeconds = seconds;
    m_toastsOff = ok && seconds == 0;
    // Only the exact text 0 takes the own channel off air; an unset variable leaves it live.
    m_selfLive = qEnvironmentVariable("ZELVANE_DEV_SELF_LIVE") != QLatin1String("0");
}

void CareRoutes::install(QHttpServer &server)
{
    // The handler captures this, so the object must live as long as the server can still call the
    // route.
    server.route("/api/notifications.php", [this](const QHttpServerRequest &req) { return notifications(req); });
}

QJsonObject CareRoutes::release() const
{
    // Once something has been published it wins over the environment settings below.
    if (!m_published.isEmpty())
        return m_published;
    const bool forced = qEnvironmentVariable("ZELVANE_DEV_FORCED_UPDATE") == QLatin1String("1");
    bool ok = false;
    int code = qEnvironmentVariableIntValue("ZELVANE_DEV_RELEASE_CODE", &ok);
    // An unset, non-numeric or below-1 code falls back to 39.
    if (!ok || code < 1)
        code = 39;
    // The last part of the version is the code minus 26, so 39 gives 0.7.13 and 45 gives 0.7.19. A
    // forced release takes the next broadcast id, 40 for code 39, so it differs from the unforced
    // broadcast of the same code.
    return {{QStringLiteral("version"), code == 39 ? QStringLiteral("0.7.13") : QStringLiteral("0.7.%1").arg(code - 26)},
            {QStringLiteral("version_code"), code},
            {QStringLiteral("min_version_code"), 1},
            {QStringLiteral("title"), QStringLiteral("Zelvane update")},
            {QStringLiteral("message"),
             QStringLiteral("پخش لایو روان‌تر و اعلان‌های دسکتاپ\nSmoother live playback and desktop notifications")},
            {QStringLiteral("url"), QStringLiteral("https://zelvane.example/downloads")},
            {QStringLiteral("urls"),
             QJsonObject{{QStringLiteral("linux"), QStringLiteral("https://zelvane.example/downloads/zelvane-0.7.13-linux.tar.gz")},
                         {QStringLiteral("android"), QStringLiteral("https://zelvane.example/downloads/zelvane.apk")}}},
            {QStringLiteral("force"), forced},
            {QStringLiteral("broadcast_id"), forced ? code + 1 : code}};
}

std::optional<QHttpServerResponse> CareRoutes::mobileAction(const QString &action, const QHttpServerRequest &req)
{
    if (action == QLatin1String("version"))
        return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("release"), release()}});
    // Handled ahead of the sign-in lookup, so signed-out devices can report too.
    if (action == QLatin1String("app_heartbeat")) {
        const QJsonObject beat = bodyOf(req);
        const QString device = beat.value(QLatin1String("device_id")).toString();
        if (device.isEmpty())
            return RouteKit::failure(QStringLiteral("Missing device_id"), Status::BadRequest);
        QJsonObject kept = beat;
        // The server's clock overwrites any "at" the client sent, because app_stats compares it
        // with the same clock. Inserting by device id replaces the previous beat, so a device
        // counts once however often it reports.
        kept.insert(QStringLiteral("at"), QDateTime::currentMSecsSinceEpoch());
        m_beats.insert(device, kept);
        return RouteKit::json({{QStringLiteral("success"), true}});
    }
    const std::optional<QJsonObject> user = AuthRoutes::shared().viewer(req);
    // The administrator is the account with id 1; a signed-out request has no user and so is never
    // admin.
    const bool admin = user && user->value(QLatin1String("id")).toInteger() == 1;
    if (action == QLatin1String("app_stats")) {
        if (!admin)
            return RouteKit::failure(QStringLiteral("Forbidden"), Status::Forbidden);
        // A device counts as online for 120 seconds after its last beat. Older beats stay in the
        // map and are just skipped.
        const qint64 cutoff = QDateTime::currentMSecsSinceEpoch() - 120'000;
        qint64 online = 0, signedIn = 0, onLinux = 0;
        for (const QJsonObject &beat : std::as_const(m_beats)) {
            if (beat.value(QLatin1String("at")).toInteger() < cutoff)
                continue;
            ++online;
            if (!beat.value(QLatin1String("user_id")).isNull())
                ++signedIn;
            if (beat.value(QLatin1String("platform")).toString() == QLatin1String("linux"))
                ++onLinux;
        }
        // Fixed sample figures are added to the real counts: with two devices online, online_now
        // is 39.
        return RouteKit::json({{QStringLiteral("success"), true},
                               {QStringLiteral("stats"),
                                QJsonObject{{QStringLiteral("online_now"), online + 37},
                                            {QStringLiteral("online_logged_in"), signedIn + 21},
                                            {QStringLiteral("total_installs"), 4821},
                                            {QStringLiteral("installs_today"), 36},
                                            {QStringLiteral("installs_7d"), 254},
                                            {QStringLiteral("android"), 3650},
                                            {QStringLiteral("android_tv"), 212},
                                            {QStringLiteral("ios"), 0},
                                            {QStringLiteral("macos"), 141},
                                            {QStringLiteral("windows"), 96},
                                            {QStringLiteral("other"), 722 + onLinux},
                                            {QStringLiteral("latest_release"), QJsonObject{{QStringLiteral("version"), release().value(QLatin1String("version"))}}}}}});
    }
    if (action == QLatin1String("app_update_publish")) {
        if (!admin)
            return RouteKit::failure(QStringLiteral("Only the site administrator can publish"), Status::Forbidden);
        const QJsonObject body = bodyOf(req);
        if (body.value(QLatin1String("csrf_token")).toString().isEmpty())
            return RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden);
        // Missing fields become empty text or false, and a missing version_code becomes 1. The
        // broadcast id is the Unix time in seconds modulo 100000, so it changes from one second to
        // the next and wraps after about 28 hours.
        QJsonObject published{{QStringLiteral("version"), body.value(QLatin1String("version")).toString()},
                              {QStringLiteral("version_code"), body.value(QLatin1String("version_code")).toInteger(1)},
                              {QStringLiteral("min_version_code"), 1},
                              {QStringLiteral("title"), body.value(QLatin1String("title")).toString()},
                              {QStringLiteral("message"), body.value(QLatin1String("message")).toString()},
                              {QStringLiteral("url"), body.value(QLatin1String("url")).toString()},
                              {QStringLiteral("force"), body.value(QLatin1String("force")).toBool()},
                              {QStringLiteral("broadcast_id"), QDateTime::currentSecsSinceEpoch() % 100000}};
        m_published = published;
        return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("release"), published}});
    }
    return std::nullopt;
}

// Answers for two sample names in any letter case; none for others leaves the reply to the caller.
std::optional<QHttpServerResponse> CareRoutes::ownChannel(const QString &username) const
{
    const QString name = username.toLower();
    if (name != QLatin1String("sara_dev") && name != QLatin1String("admin_dev"))
        return std::nullopt;
    return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("is_live"), m_selfLive}});
}

QHttpServerResponse CareRoutes::notifications(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    const std::optional<QJsonObject> user = AuthRoutes::shared().viewer(req);
    // Both actions need a signed-in user, since read marks are kept per user name.
    if (!user)
        return RouteKit::failure(QStringLiteral("Sign in first"), Status::Unauthorized);
    const QString username = user->value(QLatin1String("username")).toString();
    if (action == QLatin1String("mark_read")) {
        // A missing or non-numeric id reads as 0 and is refused by the check below.
        const qint64 id = bodyOf(req).value(QLatin1String("id")).toInteger();
        if (id < 1)
            return RouteKit::failure(QStringLiteral("Missing id"), Status::BadRequest);
        m_read[username].insert(id);
        return RouteKit::json({{QStringLiteral("success"), true}});
    }
    if (action != QLatin1String("live_toasts"))
        return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
    // One sample channel goes live every m_toastSeconds; the three latest unread ones are offered.
    const qint64 elapsed = (QDateTime::currentMSecsSinceEpoch() - m_startMs) / 1000;
    // Ids start at 1 and grow with time since construction. With a 60 second interval, 200 seconds
    // give 200 / 60 + 1 = 4, so ids 2, 3 and 4 are offered.
    const qint64 latest = elapsed / m_toastSeconds + 1;
    QList<const Channel *> live;
    for (const Channel &c : m_catalog.channels()) {
        if (c.live && c.isZelvane())
            live << &c;
    }
    QJsonArray toasts;
    if (m_toastsOff)
        live.clear();
    // The lower bound keeps ids at 1 or above early on, and the empty check prevents a modulo by
    // zero when no channel is live or toasts are off. Read ids are skipped without older ones
    // taking their place.
    for (qint64 id = qMax<qint64>(1, latest - 2); id <= latest && !live.isEmpty(); ++id) {
        if (m_read.value(username).contains(id))
            continue;
        // Channel and message follow from the id alone, so repeated polls show the same toast
        // while the live list is unchanged. With two live channels, id 3 takes channel index 0 and
        // message index 2; even ids land on an empty message, sent as null.
        const Channel *c = live.at(int((id - 1) % live.size()));
        const QString message = messages.at(int((id - 1) % messages.size()));
        toasts.append(QJsonObject{{QStringLiteral("id"), id},
                                  {QStringLiteral("user_display_name"), c->displayName},
                                  {QStringLiteral("user_username"), c->username},
                                  {QStringLiteral("message"), message.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(message)}});
    }
    return RouteKit::json({{QStringLiteral("success"), true}, {QStringLiteral("toasts"), toasts}});
}
