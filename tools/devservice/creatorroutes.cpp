/*
 * Answers the studio requests of streamer accounts from one Studio record per user name, held in
 * memory. A request enters by the mobile, streams, user or partner road and, the older "me" aside,
 * passes streamer(), which yields a lower-case user name or a ready refusal; a handler then reads
 * or changes that user's record. studio() fills the record from the catalog on first use, so
 * attach() has to come before the first request. Older and mobile roads share the records, so a
 * change made by one shows in the other.
 */
#include "creatorroutes.h"

#include "authroutes.h"
#include "catalog.h"
#include "httpkit.h"
#include "recordedreplies.h"
#include "routekit.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <algorithm>

using Status = QHttpServerResponder::StatusCode;

namespace {

// Accepts true or the number 1, the two forms a flag may take in the account object. Anything else
// counts as unset, such as 0, 2, null or the text "1".
bool isFlag(const QJsonValue &v)
{
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0);
}

// A target as the app sends it: a whole number of 0 or more; none when it is anything else.
std::optional<qint64> target(const QJsonObject &body, const char *key)
{
    // A missing key gives an undefined value, which is not a number, so it is refused just like
    // text or null.
    const QJsonValue v = body.value(QLatin1String(key));
    // 50 and 0 pass; 12.5 fails because its floor is 12, and -1 fails the sign test.
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < 0)
        return std::nullopt;
    return qint64(v.toDouble());
}

// More lenient than target(): a fraction is cut, so 2.7 gives 2, while null, 0 and negatives mean
// no category. There is no upper bound here; categoryName() deals with ids past the end of the
// list.
std::optional<qint64> categoryOf(const QJsonValue &v)
{
    if (v.isDouble() && v.toDouble() > 0)
        return qint64(v.toDouble());
    return std::nullopt;
}

// mobileAction() claims just these names. Its last branch is publish() without a test of its own,
// so a name added here needs a branch there too, or it would start a publishing session.
const QLatin1String creatorActions[] = {
    QLatin1String("creator_dashboard"),
    QLatin1String("creator_end_live"),
    QLatin1String("creator_goal_update"),
    QLatin1String("creator_schedule_create"),
    QLatin1String("creator_save_settings"),
    QLatin1String("creator_publish_session"),
};

} // namespace

CreatorRoutes &CreatorRoutes::shared()
{
    // Built on the first call, which is also when the environment switch is read; setOlderOnly()
    // can still change it afterwards.
    static CreatorRoutes routes;
    return routes;
}

// An unset or non-numeric variable reads as 0, so the switch is on for the value 1 alone.
CreatorRoutes::CreatorRoutes()
    : m_olderOnly(qEnvironmentVariableIntValue("ZELVANE_DEV_CREATOR_OLDER") == 1)
{
}

void CreatorRoutes::attach(const Catalog *catalog)
{
    // A plain pointer, not owned: the catalog must outlive the requests. Records already made keep
    // the title and category they copied earlier.
    m_catalog = catalog;
}

void CreatorRoutes::install(QHttpServer &server)
{
    // The handler captures this, which holds because the shared instance lives until the program
    // ends.
    server.route("/api/partner.php", [this](const QHttpServerRequest &req) { return partner(req); });
}

// Checks run from sign-in to streamer flag to, for writes, method and token; the first that fails
// decides the reply. *refusal is written just when the result is empty, so callers must test the
// result before using either.
std::optional<QString> CreatorRoutes::streamer(const QHttpServerRequest &req, QHttpServerResponse *refusal, bool write)
{
    AuthRoutes &auth = AuthRoutes::shared();
    const std::optional<QJsonObject> viewer = auth.viewer(req);
    if (!viewer) {
        *refusal = RouteKit::failure(QStringLiteral("Sign in first"), Status::Unauthorized, QStringLiteral("ابتدا وارد شوید"));
        return std::nullopt;
    }
    if (!isFlag(viewer->value(QStringLiteral("is_streamer")))) {
        *refusal = RouteKit::failure(QStringLiteral("Not a streamer"), Status::Forbidden, QStringLiteral("این حساب استریمر نیست"));
        return std::nullopt;
    }
    if (write) {
        // The method comes before the token, so a GET to a write action gets 405 whatever token it
        // carries.
        if (req.method() != QHttpServerRequest::Method::Post) {
            *refusal = RouteKit::failure(QStringLiteral("Method not allowed"), Status::MethodNotAllowed);
            return std::nullopt;
        }
        if (!auth.csrfValid(req, HttpKit::jsonBody(req.body()))) {
            *refusal = RouteKit::failure(QStringLiteral("Invalid security token"), Status::Forbidden, QStringLiteral("توکن امنیتی نامعتبر است"));
            return std::nullopt;
        }
    }
    // Lower case is the key form of m_studios; without it "Abc" and "abc" would get two separate
    // records.
    return viewer->value(QStringLiteral("username")).toString().toLower();
}

// Null when no catalog is attached, the name is unknown or the channel is not isZelvane(). The
// pointer belongs to the catalog.
const Channel *CreatorRoutes::channelOf(const QString &username) const
{
    const Channel *c = m_catalog ? m_catalog->find(username) : nullptr;
    return c && c->isZelvane() ? c : nullptr;
}

// Returns the stored record, creating it if needed. Creating another user's record may move the
// hash's contents, so don't hold the reference across a call that could do that.
CreatorRoutes::Studio &CreatorRoutes::studio(const QString &username)
{
    auto it = m_studios.find(username);
    if (it != m_studios.end())
        return *it;
    Studio s;
    if (const Channel *c = channelOf(username)) {
        s.title = c->title;
        const QList<Category> &categories = m_catalog->categories();
        // A category's id is its place in the list plus one: a slug found at index 2 gives id 3.
        // With no match the id stays empty.
        for (qsizetype i = 0; i < categories.size(); ++i)
            if (categories[i].slug == c->categorySlug)
                s.categoryId = i + 1;
    }
    // One account starts with figures to show, the others with the zero defaults. The numbers
    // agree with each other: 3400 earned less 800 paid leaves the balance of 2600, and 1280
    // followers are already past the target of 1000.
    if (username == QLatin1String("sarasoltani")) {
        s.description = QStringLiteral("گپ‌وگوی شبانه، موسیقی و کمی بازی.");
        s.balance = 2600;
        s.totalEarned = 3400;
        s.totalPaid = 800;
        s.subscribers = 42;
        s.followers = 1280;
        s.goalEnabled = true;
        s.goalTitle = QStringLiteral("۱۰۰۰ فالوور تا آخر ماه");
        s.followTarget = 1000;
        s.subTarget = 50;
        s.zeloTarget = 5000;
    }
    // The iterator from insert() points at the copy in the hash; later changes must land there and
    // not in the local s.
    return *m_studios.insert(username, s);
}

// Not const, because studio() may create the record. The channel is tested first, so c is known to
// be non-null for any caller that gets true.
bool CreatorRoutes::onAir(const QString &username)
{
    const Channel *c = channelOf(username);
    return c && c->live && c->streamId > 0 && !studio(username).ended;
}

QString CreatorRoutes::categoryName(std::optional<qint64> id) const
{
    // Ids count from 1: with 5 categories, 5 reads index 4, while 0 and 6 give an empty name
    // instead of an index out of range.
    if (!m_catalog || !id || *id < 1 || *id > m_catalog->categories().size())
        return {};
    return m_catalog->categories().at(*id - 1).name;
}

QJsonArray CreatorRoutes::categoryList() const
{
    QJsonArray list;
    if (!m_catalog)
        return list;
    const QList<Category> &categories = m_catalog->categories();
    // The same numbering as in studio() and categoryName(); a change to one of the three must be
    // made in all, or the app would show and save different categories.
    for (qsizetype i = 0; i < categories.size(); ++i)
        list.append(QJsonObject{{"id", i + 1}, {"name", categories[i].name}});
    return list;
}

std::optional<QHttpServerResponse> CreatorRoutes::mobileAction(const QString &action, const QHttpServerRequest &req)
{
    // Here any signed-in account is answered, streamer or not. A signed-out caller gets an empty
    // result, which leaves the reply to the calling route.
    if (m_olderOnly && action == QLatin1String("me")) {
        const QString username = AuthRoutes::shared().signedInUser(req).toLower();
        if (!username.isEmpty())
            return olderMe(username);
        return std::nullopt;
    }
    // This test stands before the sign-in check, so an action that belongs to other routes is
    // passed back and never refused here.
    if (std::find(std::begin(creatorActions), std::end(creatorActions), action) == std::end(creatorActions))
        return std::nullopt;
    // An older site: the actions the app has older roads for are unknown; ending a live (which has
    // none) it still knows.
    if (m_olderOnly && action != QLatin1String("creator_end_live"))
        return RouteKit::failure(QStringLiteral("unknown_action"), Status::BadRequest);
    // The dashboard only reads, so it needs neither POST nor a token.
    const bool write = action != QLatin1String("creator_dashboard");
    // Just a starting value, since the response needs some status: streamer() replaces it before
    // it returns empty.
    QHttpServerResponse refusal(Status::InternalServerError);
    const std::optional<QString> user = streamer(req, &refusal, write);
    if (!user)
        return refusal;
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (action == QLatin1String("creator_dashboard"))
        return dashboard(*user);
    if (action == QLatin1String("creator_end_live"))
        return endLive(*user, body);
    if (action == QLatin1String("creator_goal_update"))
        return goal(*user, body);
    if (action == QLatin1String("creator_schedule_create"))
        return schedule(*user, body);
    if (action == QLatin1String("creator_save_settings"))
        return settings(*user, body, false);
    return publish(*user, body);
}

std::optional<QHttpServerResponse> CreatorRoutes::streamsAction(const QString &action, const QHttpServerRequest &req)
{
    if (action != QLatin1String("save_settings"))
        return std::nullopt;
    QHttpServerResponse refusal(Status::InternalServerError);
    // The older road is held to the same write checks as the mobile one; only the names of the
    // body's fields differ, which the true passed to settings() selects.
    const std::optional<QString> user = streamer(req, &refusal, true);
    if (!user)
        return refusal;
    return settings(*user, HttpKit::jsonBody(req.body()), true);
}

std::optional<QHttpServerResponse> CreatorRoutes::userAction(const QString &action, const QHttpServerRequest &req)
{
    if (action != QLatin1String("save_stream_goals"))
        return std::nullopt;
    QHttpServerResponse refusal(Status::InternalServerError);
    const std::optional<QString> user = streamer(req, &refusal, true);
    if (!user)
        return refusal;
    return olderGoal(*user, HttpKit::jsonBody(req.body()));
}

QHttpServerResponse CreatorRoutes::dashboard(const QString &username)
{
    // Asked before s is taken, as onAir() may itself create the record. When live is true, c and
    // m_catalog are both non-null, which the live object below relies on.
    const bool live = onAir(username);
    Studio &s = studio(username);
    const Channel *c = channelOf(username);
    const std::optional<QJsonObject> account = AuthRoutes::shared().account(username);
    // Off air, the reply still has the "live" key, with null in it.
    QJsonValue liveObject = QJsonValue::Null;
    if (live) {
        // The start time is worked out as one hour before the request, so it moves forward with
        // each call.
        liveObject = QJsonObject{{"id", c->streamId},
                                 {"title", s.title},
                                 {"category_name", categoryName(s.categoryId)},
                                 {"viewer_count", m_catalog->viewers(*c, QDateTime::currentDateTimeUtc())},
                                 {"started_at", QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate)}};
    }
    // The display name falls back to the user name when there is no account object; an unset
    // category is sent as null, not 0.
    const QJsonObject user{{"username", username},
                           {"display_name", account ? account->value("display_name") : QJsonValue(username)},
                           {"is_live", live},
                           {"stream_title", s.title},
                           {"stream_description", s.description},
                           {"stream_category_id", s.categoryId ? QJsonValue(*s.categoryId) : QJsonValue(QJsonValue::Null)},
                           {"stream_mature_18", s.mature18},
                           {"follower_count", s.followers}};
    // publish() writes the same address out again for its own URL, so a new port or path has to be
    // set in both places.
    const QJsonObject dashboard{
        {"live", liveObject},
        {"user", user},
        {"wallet", QJsonObject{{"balance", s.balance}, {"total_earned", s.totalEarned}, {"total_paid", s.totalPaid}}},
        {"goal", QJsonObject{{"enabled", s.goalEnabled}, {"title", s.goalTitle}, {"follow_target", s.followTarget}, {"sub_target", s.subTarget}, {"zelo_target", s.zeloTarget}}},
        {"subscribers", s.subscribers},
        {"categories", categoryList()},
        {"schedules", s.schedules},
        {"publish_url_base", QStringLiteral("rtmp://127.0.0.1:1935/live")},
    };
    return RouteKit::json({{"success", true}, {"dashboard", dashboard}});
}

QHttpServerResponse CreatorRoutes::endLive(const QString &username, const QJsonObject &body)
{
    // May be null here; the test below asks onAir() first, which guards c->streamId. With stream
    // id 7 on air, 7 and 0 end it, while 8 or the text "7" get the not-live reply.
    const Channel *c = channelOf(username);
    const QJsonValue id = body.value("stream_id");
    // 0 names the caller's live on air (an older dashboard knows no stream id).
    if (!onAir(username) || !id.isDouble() || (qint64(id.toDouble()) != c->streamId && qint64(id.toDouble()) != 0)) {
        const RecordedReply notLive = RecordedReply::of(QStringLiteral("mobile"), QStringLiteral("creator_end_live-not-live"));
        return RouteKit::json(notLive.object(), Status(notLive.status));
    }
    // onAir() is false from here on, so a repeated call gets the not-live reply.
    studio(username).ended = true;
    return RouteKit::json(RecordedReply::of(QStringLiteral("mobile"), QStringLiteral("creator_end_live")).object());
}

QHttpServerResponse CreatorRoutes::goal(const QString &username, const QJsonObject &body)
{
    const std::optional<qint64> follow = target(body, "follow_target");
    const std::optional<qint64> sub = target(body, "sub_target");
    const std::optional<qint64> zelo = target(body, "zelo_target");
    // All fields are checked before the record is touched, so a refused request leaves the old
    // goal whole. One missing target refuses the lot.
    if (!follow || !sub || !zelo || !body.value("enabled").isBool())
        return RouteKit::failure(QStringLiteral("Invalid goal"), Status::BadRequest, QStringLiteral("هدف نامعتبر است"));
    Studio &s = studio(username);
    s.goalEnabled = body.value("enabled").toBool();
    // The title is optional: left out or not text, it becomes empty.
    s.goalTitle = body.value("title").toString().trimmed().left(100);
    s.followTarget = *follow;
    s.subTarget = *sub;
    s.zeloTarget = *zelo;
    return RouteKit::json({{"success", true}});
}

QHttpServerResponse CreatorRoutes::schedule(const QString &username, const QJsonObject &body)
{
    const QString startsAt = body.value("starts_at").toString();
    const QDateTime start = QDateTime::fromString(startsAt, Qt::ISODateWithMs);
    // The closing Z is required because a time without a zone would be read as local time;
    // "2030-01-01T18:00:00" is refused and the same text with Z is taken.
    if (!startsAt.endsWith(QLatin1Char('Z')) || !start.isValid())
        return RouteKit::failure(QStringLiteral("Invalid start time"), Status::BadRequest, QStringLiteral("زمان شروع نامعتبر است"));
    if (start < QDateTime::currentDateTimeUtc())
        return RouteKit::failure(QStringLiteral("Start time is in the past"), Status::BadRequest, QStringLiteral("زمان شروع گذشته است"));
    const QString title = body.value("title").toString().trimmed().left(100);
    if (title.isEmpty())
        return RouteKit::failure(QStringLiteral("Title is required"), Status::BadRequest, QStringLiteral("عنوان لازم است"));
    Studio &s = studio(username);
    // Times are stored in one fixed UTC form, so 18:00:00Z becomes 18:00:00.000Z. That equal
    // layout is what lets the loop below sort them as text. Ids run across all users and are used
    // up by accepted entries only.
    const QJsonObject entry{{"id", m_nextScheduleId++},
                            {"title", title},
                            {"starts_at", start.toUTC().toString(Qt::ISODateWithMs)},
                            {"category_name", categoryName(categoryOf(body.value("category_id")))}};
    QJsonArray sorted = s.schedules;
    qsizetype at = 0;
    // Stops at the first later entry, so equal times keep the order they came in: 18:00 added to
    // 18:00 and 19:00 goes in at index 1.
    while (at < sorted.size() && sorted.at(at).toObject().value("starts_at").toString() <= entry.value("starts_at").toString())
        ++at;
    sorted.insert(at, entry);
    s.schedules = sorted;
    return RouteKit::json({{"success", true}, {"schedule", entry}});
}

QHttpServerResponse CreatorRoutes::settings(const QString &username, const QJsonObject &body, bool older)
{
    const QString prefix = older ? QStringLiteral("stream_") : QString();
    // The older road reads "stream_title", the mobile one "title". It must be text but may be
    // empty, and it is the only field that can refuse the request.
    const QJsonValue title = body.value(prefix + QStringLiteral("title"));
    if (!title.isString())
        return RouteKit::failure(QStringLiteral("Invalid settings"), Status::BadRequest, QStringLiteral("تنظیمات نامعتبر است"));
    Studio &s = studio(username);
    s.title = title.toString().trimmed().left(120);
    // Unlike the two settings below, a description that is left out is cleared.
    s.description = body.value(prefix + QStringLiteral("description")).toString().trimmed().left(1000);
    const QJsonValue category = body.value(prefix + QStringLiteral("category_id"));
    // Null or 0 clears the category and a positive number sets it; a missing key is undefined,
    // neither null nor a number, and leaves it alone.
    if (category.isNull() || category.isDouble())
        s.categoryId = categoryOf(category);
    // Left out, the setting stays as it was.
    const QJsonValue mature = body.value(prefix + QStringLiteral("mature_18"));
    if (mature.isBool())
        s.mature18 = mature.toBool();
    return RouteKit::json({{"success", true}});
}

QHttpServerResponse CreatorRoutes::publish(const QString &username, const QJsonObject &body)
{
    // Settings are saved first, so a refusal there hands out no key, and a new session starts with
    // the title just sent.
    QHttpServerResponse saved = settings(username, body, false);
    if (saved.statusCode() != Status::Ok)
        return saved;
    // Up to 16 hex digits, drawn anew on each call. The key is both the token and the end of the
    // URL, after the user name and an underscore.
    const QString key = QString::number(QRandomGenerator::global()->generate64(), 16);
    return RouteKit::json({{"success", true},
                           {"publish_url", QStringLiteral("rtmp://127.0.0.1:1935/live/") + username + QLatin1Char('_') + key},
                           {"publish_token", key},
                           {"expires_in", 3600}});
}

QHttpServerResponse CreatorRoutes::partner(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    QHttpServerResponse refusal(Status::InternalServerError);
    // Sign-in is checked before the action, so an unknown action from a signed-out caller gets the
    // sign-in refusal.
    const std::optional<QString> user = streamer(req, &refusal, false);
    if (!user)
        return refusal;
    Studio &s = studio(*user);
    if (action == QLatin1String("status"))
        return RouteKit::json({{"success", true}, {"is_partner", true}, {"follower_count", s.followers}});
    if (action == QLatin1String("sub_stats"))
        return RouteKit::json({{"success", true}, {"stats", QJsonObject{{"total_active", s.subscribers}}}});
    if (action == QLatin1String("wallet"))
        return RouteKit::json({{"success", true}, {"balance", s.balance}, {"total_earned", s.totalEarned}, {"total_paid", s.totalPaid}});
    return RouteKit::failure(QStringLiteral("Unknown action"), Status::BadRequest);
}

// Changes one part of the goal per call, picked by "kind", where goal() replaces it all at once.
QHttpServerResponse CreatorRoutes::olderGoal(const QString &username, const QJsonObject &body)
{
    Studio &s = studio(username);
    const QString kind = body.value("kind").toString();
    if (kind == QLatin1String("settings")) {
        if (!body.value("enabled").isBool())
            return RouteKit::failure(QStringLiteral("Invalid goal"), Status::BadRequest, QStringLiteral("هدف نامعتبر است"));
        s.goalEnabled = body.value("enabled").toBool();
        s.goalTitle = body.value("title").toString().trimmed().left(100);
        return RouteKit::json({{"success", true}});
    }
    // Ties each kind to its body key and the Studio field it sets; the member pointer lets one
    // loop serve all three.
    const struct
    {
        const char *kind;
        const char *key;
        qint64 Studio::*field;
    } targets[] = {{"follow", "follow_target", &Studio::followTarget},
                   {"sub", "sub_target", &Studio::subTarget},
                   {"zelo", "zelo_target", &Studio::zeloTarget}};
    for (const auto &t : targets) {
        if (kind != QLatin1String(t.kind))
            continue;
        // {"kind": "sub", "sub_target": 50} reads sub_target and sets subTarget to 50, leaving the
        // other targets as they were.
        const std::optional<qint64> value = target(body, t.key);
        if (!value)
            return RouteKit::failure(QStringLiteral("Invalid goal target"), Status::BadRequest, QStringLiteral("هدف نامعتبر است"));
        s.*t.field = *value;
        return RouteKit::json({{"success", true}});
    }
    return RouteKit::failure(QStringLiteral("Unknown goal kind"), Status::BadRequest);
}

QHttpServerResponse CreatorRoutes::olderMe(const QString &username)
{
    // Without an account the reply starts from an empty object. The inserts below replace keys of
    // the same name, so the studio's state wins over the account's.
    QJsonObject user = AuthRoutes::shared().account(username).value_or(QJsonObject());
    const bool live = onAir(username);
    const Studio &s = studio(username);
    user.insert("is_live", live);
    user.insert("stream_description", s.description);
    user.insert("stream_mature_18", s.mature18);
    user.insert("follower_count", s.followers);
    return RouteKit::json({{"success", true}, {"user", user}});
}
