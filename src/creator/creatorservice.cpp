/*
 * Carries out the creator dashboard's requests: loading it, ending a live, saving goals and
 * settings, scheduling, opening a publish session and cutting a clip. Each request hands a
 * coroutine lambda to m_context.run, with its arguments as the lambda's parameters. Loading, goals
 * and settings try one mobile action first and turn to older endpoints only when the reply calls
 * that action unknown; other refusals are thrown as ApiException. Whichever road loads the
 * dashboard, the caller gets the same CreatorDashboard type.
 */
#include "creatorservice.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "core/net/tokensource.h"
#include "session/authservice.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// Fallback texts for replies that bring no message of their own: the first for loading the
// dashboard, the second for writes.
const QString loadFailed = QStringLiteral("Could not load creator dashboard");
const QString requestFailed = QStringLiteral("Request failed");

// The service's own flag: the boolean true or the number 1, nothing else.
bool trueOrOne(const QJsonValue &value)
{
    // A missing key arrives as Undefined, which fails both type tests and so reads as false; the
    // text "1" and the number 2 do too.
    return (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1.0);
}

QJsonObject objectOr(const QJsonObject &o, QStringView key)
{
    // A missing section becomes an empty object, so the readers of its fields fall to their
    // defaults and need no check per section.
    return JsonReader::optObject(o, key).value_or(QJsonObject());
}

QString trimmedText(const QJsonObject &o, QStringView key)
{
    // A missing text and a blank one both come out empty, so callers need a single isEmpty test.
    return JsonReader::optString(o, key).value_or(QString()).trimmed();
}

std::optional<bool> optionalFlag(const QJsonObject &o, QStringView key)
{
    // Keeps three states: none for a missing or null value, else true or false. fromLegacy relies
    // on none to know that it has to look in the stream as well. A value that trueOrOne turns down
    // gets a second reading by JsonReader::flag.
    const QJsonValue value = o.value(key);
    if (JsonReader::absent(value))
        return std::nullopt;
    return trueOrOne(value) || JsonReader::flag(value);
}

QJsonValue categoryValue(const std::optional<qint64> &categoryId)
{
    // None goes out as an explicit null, so the category key is in the body either way, while a
    // mature flag of none is left out.
    return categoryId ? QJsonValue(*categoryId) : QJsonValue(QJsonValue::Null);
}

// The older endpoints' header: the app's own value with "legacy" for its version.
QByteArray legacyAppHeader()
{
    // The name is compared without case, as HTTP header names are. What follows the last slash is
    // replaced: "app/1.2" gives "app/legacy", and "app" without a slash gives the same. The fixed
    // text at the end serves when the default headers have no such entry.
    for (const auto &[name, value] : ApiClient::defaultHeaders()) {
        if (name.compare("X-ZV-App", Qt::CaseInsensitive) == 0) {
            const qsizetype slash = value.lastIndexOf('/');
            return (slash < 0 ? value : value.left(slash)) + "/legacy";
        }
    }
    return "zelvane-qt/legacy";
}

HttpHeaders legacyHeaders()
{
    HttpHeaders headers = SiteRequest::headers(QStringLiteral("/dashboard"));
    headers.append({"X-ZV-App", legacyAppHeader()});
    return headers;
}

// One token from the site's pages for a run of older writes: taken on the first write, kept for the
// rest, replaced only when a write's repeat asks for a new one.
class OneSiteToken : public TokenSource
{
public:
    explicit OneSiteToken(std::shared_ptr<TokenSource> tokens)
        : m_tokens(std::move(tokens))
    {
    }
    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) override
    {
        // An empty token doubles as the mark for "not taken yet", so the first call goes to the
        // site even without forceRefresh. If the site gives an empty token, the next call asks
        // again.
        if (m_token.isEmpty() || forceRefresh)
            m_token = co_await m_tokens->refreshCsrfFromSite();
        // A copy: QCoro moves from the lvalue co_returned, which would empty the kept token.
        const QString kept = m_token;
        co_return kept;
    }
    QCoro::Task<QString> refreshCsrfFromSite() override
    {
        // Asks the site on each call and overwrites the kept token, so later bootstrapCsrf calls
        // return the new one.
        m_token = co_await m_tokens->refreshCsrfFromSite();
        const QString kept = m_token;
        co_return kept;
    }

private:
    // Shared ownership keeps the wrapped source alive for as long as a write may still ask this
    // one for a token.
    std::shared_ptr<TokenSource> m_tokens;
    QString m_token;
};

ServiceWrite legacyWrite(const QString &path, const QString &action, WriteBody body)
{
    // Both callers send the result through a ServiceContext built over a OneSiteToken, not through
    // the context they were given. Keep the two together when adding another older write.
    ServiceWrite write;
    write.path = path;
    write.action = action;
    write.headers = legacyHeaders();
    write.body = std::move(body);
    write.token = ServiceWrite::Token::Held;
    return write;
}

QJsonObject accepted(const ApiReply &reply)
{
    // The body decides, not the HTTP status: it must be an object that ReplyReader calls a
    // success. Without an object, an empty one is handed on with requestFailed as the fallback
    // text.
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (body && ReplyReader::success(*body))
        return *body;
    throw ApiException(ReplyReader::error(body.value_or(QJsonObject()), requestFailed));
}

// Tells mobileWrite whether its caller has another way to do the job. With None, an unknown action
// is raised like any other refusal.
enum class OlderRoad {
    None,
    Offered
};

// A mobile write: the reply when the service took it; none when it does not know the action and the
// caller has an older road to take; any other refusal raises its `error`.
QCoro::Task<std::optional<QJsonObject>> mobileWrite(ServiceContext context, QString action, WriteBody body,
                                                    OlderRoad older)
{
    // The parameters are values and not references because the coroutine can suspend, and by the
    // time it resumes a caller's temporaries may be gone.
    ServiceWrite write = ServiceWrite::mobile(action, std::move(body));
    // A stale token is answered with a 403 that names it: once more with a fresh one.
    write.repeat = ServiceWrite::Repeat::ForbiddenNamingToken;
    const ApiReply reply = co_await context.write(std::move(write));
    const std::optional<QJsonObject> object = ReplyReader::object(reply);
    if (object && ReplyReader::success(*object))
        co_return *object;
    // Both conditions are needed: without an offered road, none would reach a caller that has
    // nothing to do with it.
    if (object && older == OlderRoad::Offered && CreatorService::isUnknownAction(*object))
        co_return std::nullopt;
    throw ApiException(ReplyReader::error(object.value_or(QJsonObject()), requestFailed));
}

QCoro::Task<QJsonObject> mobileWriteOnly(ServiceContext context, QString action, WriteBody body)
{
    // The result is dereferenced unchecked because with OlderRoad::None mobileWrite either returns
    // an object or throws. Passing Offered here would break that.
    co_return *co_await mobileWrite(context, action, std::move(body), OlderRoad::None);
}

QueryParams actionQuery(const QString &action)
{
    return QueryParams{{QStringLiteral("action"), action}};
}

QCoro::Task<CreatorDashboard> legacyDashboard(ServiceContext context)
{
    // Pieces the dashboard together from separate requests, one after the other. The "me" reply
    // must come first: it supplies the username for the live check and the user object that
    // fromLegacy reads. It is also the one reply tested for success here; the others are passed on
    // as they are.
    co_await context.client().init();
    const ApiReply meReply = co_await context.client().mobileGet(QStringLiteral("me"));
    const std::optional<QJsonObject> me = ReplyReader::object(meReply);
    const std::optional<QJsonObject> user = me ? JsonReader::optObject(*me, u"user") : std::nullopt;
    if (!me || !ReplyReader::success(*me) || !user)
        throw ApiException(ReplyReader::error(me.value_or(QJsonObject()), loadFailed));
    const QString username = trimmedText(*user, u"username");

    const QString partner = QString::fromLatin1(CreatorService::partnerPath);
    const HttpHeaders headers = SiteRequest::headers(QStringLiteral("/dashboard"));
    const QJsonObject status = co_await context.client().getJson(partner, headers, actionQuery(QStringLiteral("status")));
    const QJsonObject subStats = co_await context.client().getJson(partner, headers, actionQuery(QStringLiteral("sub_stats")));
    const QJsonObject wallet = co_await context.client().getJson(partner, headers, actionQuery(QStringLiteral("wallet")));
    QJsonObject liveCheck;
    // Without a username there is no live page to ask about. liveCheck then stays empty, and
    // fromLegacy ends with stream id 0, no category name and 0 viewers.
    if (!username.isEmpty()) {
        // The name is percent-encoded for the page path, so "a b" gives /a%20b/live, while the
        // query below takes it as plain text.
        const QString page = QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(username)) + QStringLiteral("/live");
        QueryParams query = actionQuery(QStringLiteral("check_live"));
        query.append({QStringLiteral("username"), username});
        liveCheck = co_await context.client().getJson(QString::fromLatin1(CreatorService::streamsPath), SiteRequest::headers(page), query);
    }
    co_return CreatorDashboard::fromLegacy(status, subStats, wallet, liveCheck, *user);
}

// One save on the older goal road. The kind tells the service which part is meant and also names
// the step in GoalSaveIncomplete; the fields are sent beside it.
struct GoalStep
{
    QString kind;
    QList<std::pair<QString, QJsonValue>> fields;
};

QList<GoalStep> goalSteps(bool enabled, qint64 followTarget, qint64 subTarget, qint64 zeloTarget, const QString &title)
{
    // The steps are saved in this order and the first refusal ends the run. If "sub" is refused,
    // "settings" and "follow" are already saved and "zelo" is not sent.
    return {
        {QStringLiteral("settings"), {{QStringLiteral("enabled"), enabled}, {QStringLiteral("title"), title}}},
        {QStringLiteral("follow"), {{QStringLiteral("follow_target"), followTarget}}},
        {QStringLiteral("sub"), {{QStringLiteral("sub_target"), subTarget}}},
        {QStringLiteral("zelo"), {{QStringLiteral("zelo_target"), zeloTarget}}},
    };
}

// A stream's setup as the mobile actions take it. A flag of none is left out: the stream keeps its
// own setting.
WriteBody setupBody(const std::optional<qint64> &categoryId, const QString &description, std::optional<bool> mature18,
                    const QString &title)
{
    // Shared by creator_save_settings and creator_publish_session, so a key changed here changes
    // both requests. The older settings endpoint uses other key names and gets a body of its own
    // in saveSettings.
    WriteBody body = WriteBody::json();
    body.add(QStringLiteral("title"), title)
        .add(QStringLiteral("description"), description)
        .add(QStringLiteral("category_id"), categoryValue(categoryId));
    if (mature18)
        body.add(QStringLiteral("mature_18"), *mature18);
    return body;
}

// The clip refusal's text: `error_fa`, else `error`.
QString clipRefusal(const QJsonObject &body)
{
    // A blank text is passed over like a missing one: an error_fa of " " beside an error of "Too
    // short" gives "Too short". An empty result tells the caller to use its own message.
    for (const QLatin1String key : {QLatin1String("error_fa"), QLatin1String("error")}) {
        const QJsonValue value = body.value(key);
        if (!JsonReader::absent(value) && !JsonReader::textForm(value).trimmed().isEmpty())
            return JsonReader::textForm(value).trimmed();
    }
    return {};
}

} // namespace

CreatorCategory CreatorCategory::fromJson(const QJsonObject &json)
{
    // An entry without an id gets 0 and one without a name an empty text; neither is dropped from
    // the list.
    return {JsonReader::optInt(json, u"id").value_or(0), trimmedText(json, u"name")};
}

CreatorSchedule CreatorSchedule::fromJson(const QJsonObject &json)
{
    // The start is kept as the text the service sent and is not parsed here; a missing or null one
    // becomes empty.
    const QJsonValue startsAt = json.value(QLatin1String("starts_at"));
    return {trimmedText(json, u"title"), JsonReader::absent(startsAt) ? QString() : JsonReader::textForm(startsAt)};
}

CreatorDashboard CreatorDashboard::fromJson(const QJsonObject &body)
{
    // The sections may sit under "dashboard" or directly in the body. A "dashboard" that is not an
    // object is ignored and the body itself is read.
    const QJsonObject root = body.value(QLatin1String("dashboard")).isObject() ? body.value(QLatin1String("dashboard")).toObject() : body;
    const QJsonObject live = objectOr(root, u"live");
    const QJsonObject user = objectOr(root, u"user");
    const QJsonObject wallet = objectOr(root, u"wallet");
    const QJsonObject goal = objectOr(root, u"goal");

    CreatorDashboard d;
    d.streamId = JsonReader::optInt(live, u"id").value_or(0);
    // Being on air is the user's flag, not the presence of a live section, so streamId can be set
    // while isLive is false.
    d.isLive = trueOrOne(user.value(QLatin1String("is_live")));
    d.title = trimmedText(user, u"stream_title");
    // The title saved with the user wins; the running stream's title only fills in when that one
    // is blank.
    if (d.title.isEmpty())
        d.title = trimmedText(live, u"title");
    d.description = trimmedText(user, u"stream_description");
    d.categoryId = JsonReader::optInt(user, u"stream_category_id");
    d.categoryName = trimmedText(live, u"category_name");
    d.viewerCount = JsonReader::optInt(live, u"viewer_count").value_or(0);
    d.followerCount = JsonReader::optInt(user, u"follower_count").value_or(0);
    d.subscribers = JsonReader::optInt(root, u"subscribers").value_or(0);
    d.balance = JsonReader::optInt(wallet, u"balance").value_or(0);
    d.totalEarned = JsonReader::optInt(wallet, u"total_earned").value_or(0);
    d.totalPaid = JsonReader::optInt(wallet, u"total_paid").value_or(0);
    d.goalEnabled = trueOrOne(goal.value(QLatin1String("enabled")));
    d.goalTitle = trimmedText(goal, u"title");
    d.followTarget = JsonReader::optInt(goal, u"follow_target").value_or(0);
    d.subTarget = JsonReader::optInt(goal, u"sub_target").value_or(0);
    d.zeloTarget = JsonReader::optInt(goal, u"zelo_target").value_or(0);
    // Entries that are not objects are skipped, so the list can be shorter than the array.
    // value_or returns an array of its own, which the loop keeps alive until it ends.
    for (const QJsonValue &c : JsonReader::optArray(root, u"categories").value_or(QJsonArray()))
        if (c.isObject())
            d.categories.append(CreatorCategory::fromJson(c.toObject()));
    for (const QJsonValue &s : JsonReader::optArray(root, u"schedules").value_or(QJsonArray()))
        if (s.isObject())
            d.schedules.append(CreatorSchedule::fromJson(s.toObject()));
    // Stays none when the service does not name the setting, so "not known" is not mistaken for
    // "off".
    d.mature18 = optionalFlag(user, u"stream_mature_18");
    return d;
}

CreatorDashboard CreatorDashboard::fromLegacy(const QJsonObject &status, const QJsonObject &subStats,
                                              const QJsonObject &wallet, const QJsonObject &liveCheck,
                                              const QJsonObject &user)
{
    // Empty when the live check was not made or found no stream; the stream fields then take their
    // defaults. The older replies carry no goals, categories or schedules, so those members keep
    // their initial values.
    const QJsonObject stream = liveCheck.value(QLatin1String("stream")).isObject()
        ? liveCheck.value(QLatin1String("stream")).toObject()
        : QJsonObject();
    CreatorDashboard d;
    d.streamId = JsonReader::optInt(stream, u"id").value_or(0);
    // Both must hold: a user marked as live still reads as off air when the status reply is not a
    // success.
    d.isLive = ReplyReader::success(status) && trueOrOne(user.value(QLatin1String("is_live")));
    // Without a stream title: "<display name> live", else "Live Stream".
    d.title = trimmedText(stream, u"title");
    if (d.title.isEmpty()) {
        const QString displayName = trimmedText(user, u"display_name");
        d.title = displayName.isEmpty() ? QStringLiteral("Live Stream") : displayName + QStringLiteral(" live");
    }
    d.description = trimmedText(user, u"stream_description");
    // Here the category comes from the running stream, whereas fromJson takes the one stored with
    // the user.
    d.categoryId = JsonReader::optInt(stream, u"category_id");
    d.categoryName = trimmedText(stream, u"category_name");
    d.viewerCount = JsonReader::optInt(stream, u"viewer_count").value_or(0);
    // The partner status has the first say and the user object fills in only when it gives no
    // count: 120 and 90 give 120, nothing and 90 give 90. A 0 from the status is kept.
    d.followerCount = JsonReader::optInt(status, u"follower_count")
                          .value_or(JsonReader::optInt(user, u"follower_count").value_or(0));
    const QJsonValue stats = subStats.value(QLatin1String("stats"));
    d.subscribers = stats.isObject() ? JsonReader::optInt(stats.toObject(), u"total_active").value_or(0) : 0;
    d.balance = JsonReader::optInt(wallet, u"balance").value_or(0);
    d.totalEarned = JsonReader::optInt(wallet, u"total_earned").value_or(0);
    d.totalPaid = JsonReader::optInt(wallet, u"total_paid").value_or(0);
    d.mature18 = optionalFlag(user, u"stream_mature_18");
    // A false from the user is an answer and stands; the stream is asked only when the user object
    // does not say.
    if (!d.mature18)
        d.mature18 = optionalFlag(stream, u"mature_18");
    return d;
}

PublishSession PublishSession::fromJson(const QJsonObject &body)
{
    // A reply without the address gives a session with an empty one and does not throw, so the
    // caller has to test it.
    return {trimmedText(body, u"publish_url")};
}

// Carries the kinds that went through, in the order they were saved, and the one that was refused.
// Being an ApiException, it also reaches handlers that know only the base type, with the refusal's
// own text as the error.
GoalSaveIncomplete::GoalSaveIncomplete(QString error, QStringList saved, QString failed)
    : ApiException(std::move(error))
    , m_saved(std::move(saved))
    , m_failed(std::move(failed))
{
}

CreatorService::CreatorService(ApiClient &client, AuthService &auth)
    : CreatorService(client, auth.tokenSource())
{
}

CreatorService::CreatorService(ApiClient &client, std::shared_ptr<TokenSource> tokens)
    : m_context(client, std::move(tokens))
{
}

bool CreatorService::isUnknownAction(const QJsonObject &body)
{
    // The code is matched anywhere in the text and without regard to case, so "ERR_UNKNOWN_ACTION"
    // counts. This answer alone decides whether an older road is taken, and a body without an
    // error never opens one.
    const QJsonValue code = body.value(QLatin1String("error"));
    if (JsonReader::absent(code))
        return false;
    return JsonReader::textForm(code).toLower().contains(QLatin1String("unknown_action"));
}

QString CreatorService::startsAtText(const QDateTime &start)
{
    // The Z is a quoted literal and converts nothing, so toUTC has to come first or local time
    // would be labelled as UTC. A start of 18:30 at UTC+03:30 becomes 15:00:00.000Z.
    return start.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QCoro::Task<CreatorDashboard> CreatorService::fetchDashboard()
{
    return m_context.run([](ServiceContext context) -> QCoro::Task<CreatorDashboard> {
        const ApiReply reply = co_await context.client().mobileGet(QStringLiteral("creator_dashboard"));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        // Without an object there is neither a success mark nor an error code to read, so the
        // older road is not tried.
        if (!body)
            throw ApiException(loadFailed, reply.status);
        if (ReplyReader::success(*body))
            co_return CreatorDashboard::fromJson(*body);
        // The service's code decides; the message shown is the user's language's.
        if (CreatorService::isUnknownAction(*body))
            co_return co_await legacyDashboard(context);
        // The message is looked for in steps: error_fa, then error, then a text chosen by the HTTP
        // status. Only strings count, and a blank one is treated as missing.
        QString message = body->value(QLatin1String("error_fa")).isString() ? body->value(QLatin1String("error_fa")).toString().trimmed() : QString();
        if (message.isEmpty() && body->value(QLatin1String("error")).isString())
            message = body->value(QLatin1String("error")).toString().trimmed();
        // The request to sign in again appears only for a 401 whose body brought no text; a
        // message from the service takes precedence.
        if (message.isEmpty())
            message = reply.status == 401 ? QStringLiteral("Please sign in again") : loadFailed;
        throw ApiException(message, reply.status);
    });
}

QCoro::Task<> CreatorService::endLive(qint64 streamId)
{
    // The lambda takes its arguments as parameters and captures nothing. Captures live in the
    // closure object, which may be gone when the coroutine resumes, while parameters are copied
    // into the coroutine's own frame. The other requests with arguments follow the same rule.
    return m_context.run(
        [](ServiceContext context, qint64 streamId) -> QCoro::Task<> {
            // The id the dashboard has, 0 included: an older dashboard that could not read the stream's id
            // still ends the live that is on air.
            WriteBody body = WriteBody::json();
            body.add(QStringLiteral("stream_id"), streamId);
            co_await mobileWriteOnly(context, QStringLiteral("creator_end_live"), std::move(body));
        },
        streamId);
}

QCoro::Task<> CreatorService::updateGoal(bool enabled, qint64 followTarget, qint64 subTarget, qint64 zeloTarget, QString title)
{
    return m_context.run(
        [](ServiceContext context, bool enabled, qint64 followTarget, qint64 subTarget, qint64 zeloTarget,
           QString title) -> QCoro::Task<> {
            WriteBody body = WriteBody::json();
            body.add(QStringLiteral("enabled"), enabled)
                .add(QStringLiteral("title"), title)
                .add(QStringLiteral("follow_target"), followTarget)
                .add(QStringLiteral("sub_target"), subTarget)
                .add(QStringLiteral("zelo_target"), zeloTarget);
            // A value means that the single mobile write saved everything. None means that the
            // action is unknown; any other refusal has already been thrown and does not get here.
            if (co_await mobileWrite(context, QStringLiteral("creator_goal_update"), std::move(body), OlderRoad::Offered))
                co_return;

            // The older road: four saves, one after the other, with one token from the site's pages.
            const QList<GoalStep> steps = goalSteps(enabled, followTarget, subTarget, zeloTarget, title);
            // Built once, outside the loop, so that the steps share the kept token. Built per
            // step, it would fetch a new token from the site for each save.
            const ServiceContext site(context.client(), std::make_shared<OneSiteToken>(context.tokens()));
            QStringList saved;
            for (const GoalStep &step : steps) {
                WriteBody fields = WriteBody::json();
                fields.add(QStringLiteral("kind"), step.kind);
                for (const auto &[name, value] : step.fields)
                    fields.add(name, value);
                // The write stands outside the try: a refusal read from its reply becomes
                // GoalSaveIncomplete, while an exception from the write itself reaches the caller
                // unchanged, without the list of saved steps.
                const ApiReply reply = co_await site.write(
                    legacyWrite(QString::fromLatin1(CreatorService::userPath), QStringLiteral("save_stream_goals"), std::move(fields)));
                try {
                    accepted(reply);
                } catch (const ApiException &refused) {
                    // What went through stays saved on the service: say which steps those were.
                    throw GoalSaveIncomplete(refused.error(), saved, step.kind);
                }
                // Added only after the reply was accepted, so the refused step is not in the list:
                // when "follow" fails, saved holds "settings" and failed is "follow".
                saved.append(step.kind);
            }
        },
        enabled, followTarget, subTarget, zeloTarget, std::move(title));
}

QCoro::Task<> CreatorService::createSchedule(std::optional<qint64> categoryId, QString description, QDateTime start, QString title)
{
    return m_context.run(
        [](ServiceContext context, std::optional<qint64> categoryId, QString description, QDateTime start,
           QString title) -> QCoro::Task<> {
            // Checked before anything is sent, because an invalid QDateTime formats as an empty
            // text and starts_at would go out blank. Thrown inside the coroutine, it reaches the
            // caller the same way as a refusal.
            if (!start.isValid())
                throw ApiException(QStringLiteral("Invalid start time"));
            WriteBody body = WriteBody::json();
            // The start is sent in UTC, whatever time zone the caller's value is in, and a
            // scheduled stream is sent with mature_18 as false.
            body.add(QStringLiteral("title"), title)
                .add(QStringLiteral("description"), description)
                .add(QStringLiteral("starts_at"), CreatorService::startsAtText(start))
                .add(QStringLiteral("category_id"), categoryValue(categoryId))
                .add(QStringLiteral("mature_18"), false);
            co_await mobileWriteOnly(context, QStringLiteral("creator_schedule_create"), std::move(body));
        },
        categoryId, std::move(description), std::move(start), std::move(title));
}

QCoro::Task<> CreatorService::saveSettings(std::optional<qint64> categoryId, QString description,
                                           std::optional<bool> mature18, QString title)
{
    return m_context.run(
        [](ServiceContext context, std::optional<qint64> categoryId, QString description, std::optional<bool> mature18,
           QString title) -> QCoro::Task<> {
            if (co_await mobileWrite(context, QStringLiteral("creator_save_settings"),
                                     setupBody(categoryId, description, mature18, title), OlderRoad::Offered))
                co_return;

            // The same values under the older endpoint's names. As in setupBody, a category of
            // none is sent as null and a mature flag of none is left out.
            WriteBody older = WriteBody::json();
            older.add(QStringLiteral("stream_title"), title)
                .add(QStringLiteral("stream_description"), description)
                .add(QStringLiteral("stream_category_id"), categoryValue(categoryId));
            if (mature18)
                older.add(QStringLiteral("stream_mature_18"), *mature18);
            const ServiceContext site(context.client(), std::make_shared<OneSiteToken>(context.tokens()));
            const ApiReply reply = co_await site.write(
                legacyWrite(QString::fromLatin1(CreatorService::streamsPath), QStringLiteral("save_settings"), std::move(older)));
            // Called for its exception: a refusal throws here, and the returned body is not
            // needed.
            accepted(reply);
        },
        categoryId, std::move(description), mature18, std::move(title));
}

QCoro::Task<PublishSession> CreatorService::createPublishSession(std::optional<qint64> categoryId, QString description,
                                                                 std::optional<bool> mature18, QString title)
{
    return m_context.run(
        [](ServiceContext context, std::optional<qint64> categoryId, QString description, std::optional<bool> mature18,
           QString title) -> QCoro::Task<PublishSession> {
            // No older road is offered, so a service that does not know this action makes the call
            // fail with its error.
            const QJsonObject reply = co_await mobileWriteOnly(context, QStringLiteral("creator_publish_session"),
                                                               setupBody(categoryId, description, mature18, title));
            co_return PublishSession::fromJson(reply);
        },
        categoryId, std::move(description), mature18, std::move(title));
}

QCoro::Task<qint64> CreatorService::createClipFromLive(qint64 streamId, QString title)
{
    return m_context.run(
        [](ServiceContext context, qint64 streamId, QString title) -> QCoro::Task<qint64> {
            // Unlike the mobile writes, this one goes to the clips endpoint as a form, so the
            // numbers are turned into text and the body gets a token field of its own through
            // addToken.
            ServiceWrite write;
            write.path = QString::fromLatin1(CreatorService::clipsPath);
            write.action = QStringLiteral("create");
            write.headers = SiteRequest::headers(QStringLiteral("/dashboard"));
            write.body = WriteBody::form();
            write.body.add(QStringLiteral("stream_id"), QString::number(streamId))
                .add(QStringLiteral("title"), title)
                .add(QStringLiteral("duration"), QString::number(CreatorService::clipSeconds))
                .addToken();
            write.token = ServiceWrite::Token::Site;
            const ApiReply reply = co_await context.write(std::move(write));
            const std::optional<QJsonObject> body = ReplyReader::object(reply);
            // A success without a clip_id returns 0, so a 0 means that the request was taken but
            // no id was named, not that it failed.
            if (body && ReplyReader::success(*body))
                co_return JsonReader::optInt(*body, u"clip_id").value_or(0);
            // Empty both when the body is not an object and when it holds no usable text; either
            // way the fixed message below is thrown.
            const QString message = body ? clipRefusal(*body) : QString();
            throw ApiException(message.isEmpty() ? QStringLiteral("Clip request failed") : message);
        },
        streamId, std::move(title));
}
