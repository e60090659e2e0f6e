/*
 * Talks to the wheel's endpoint and turns its JSON into the structs the wheel's callers use.
 * Status and winners go out as GETs through read; the spin, the claim and the watch report are
 * writes built by wheelWrite. Except for the watch report, replies pass through accepted before a
 * fromJson sees them or the call ends. The fromJson functions are strict about the kind of a value
 * but fill in defaults for absent ones.
 */
#include "wheelservice.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "core/net/webaddress.h"
#include "session/authservice.h"

#include <algorithm>

namespace {

const QString wheelPath = QString::fromLatin1(WheelService::path);

// The reply's object when it says `success` true; else the service's error or `fallback`.
QJsonObject accepted(const ApiReply &reply, const QString &fallback)
{
    // The HTTP status is not consulted: the body's success decides, and the exceptions raised here
    // carry no status.
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body)
        throw ApiException(fallback);
    if (!ReplyReader::success(*body))
        throw ApiException(ReplyReader::error(*body, fallback));
    return *body;
}

// Compares with the JSON value true itself, so an absent key, a 1 or the text "true" counts as
// false and a spin is not offered on a vague answer.
bool exactlyTrue(const QJsonObject &o, QLatin1String key)
{
    return o.value(key) == QJsonValue(true);
}

// The parameters are taken by value because the coroutine outlives the caller's expressions:
// references could dangle once the first await suspends it.
QCoro::Task<QJsonObject> read(ServiceContext context, QueryParams query, QString fallback)
{
    co_await context.client().init();
    ApiRequest request;
    request.path = wheelPath;
    request.query = std::move(query);
    request.headers = SiteRequest::headers();
    const ApiReply reply = co_await context.client().send(std::move(request));
    co_return accepted(reply, fallback);
}

// Leaves atMostOnce at its default. The spin and the claim set it themselves; the watch report
// does not.
ServiceWrite wheelWrite(const QString &action, WriteBody body, ServiceWrite::Token token)
{
    ServiceWrite write;
    write.path = wheelPath;
    write.action = action;
    write.headers = SiteRequest::headers();
    write.body = std::move(body);
    write.token = token;
    return write;
}

} // namespace

double WheelStatus::watchProgress() const
{
    // Also keeps the division below from meeting a zero.
    if (requiredSeconds < 1)
        return 1.0;
    // 1800 of 3600 seconds gives 0.5; 4000 of 3600 stays at 1, and a negative count at 0.
    return std::clamp(double(watchSeconds) / double(requiredSeconds), 0.0, 1.0);
}

WheelStatus WheelStatus::fromJson(const QJsonObject &body)
{
    using namespace JsonReader;
    WheelStatus status;
    const QJsonValue prizes = body.value(QLatin1String("prizes"));
    // Prizes that are absent or not an array leave the list empty instead of raising, and
    // WheelRules::segments then falls back to the count.
    if (prizes.isArray()) {
        for (const QJsonValue &element : prizes.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject prize = element.toObject();
            // Sent beside the label; the wheel has no use for them, but they must be of their kind.
            optInt(prize, u"index");
            optString(prize, u"key");
            // A prize without a label is still added, with an empty one: dropping it would move
            // the prizes after it to other segments.
            status.prizes << WheelPrize{optString(prize, u"label").value_or(QString())};
        }
    }
    // Must come after the loop, since the number of prizes read is the fallback: 8 prizes without
    // a segment_count give 8.
    status.segmentCount = optInt(body, u"segment_count").value_or(status.prizes.size());
    status.watchSeconds = optInt(body, u"watch_seconds").value_or(0);
    // The 3600 stands in for an absent value. A 0 that was sent stays 0, and watchProgress then
    // answers 1.
    status.requiredSeconds = optInt(body, u"required_seconds").value_or(3600);
    status.canSpin = exactlyTrue(body, QLatin1String("can_spin"));
    status.spunToday = exactlyTrue(body, QLatin1String("spun_today"));
    status.pendingSub = exactlyTrue(body, QLatin1String("pending_sub"));
    status.prizeLabel = optString(body, u"prize_label");
    status.prizeIndex = optInt(body, u"prize_index");
    // Read for the check of their kind alone; the values are dropped.
    optString(body, u"prize_key");
    optString(body, u"streamer_username");
    return status;
}

WheelSpinResult WheelSpinResult::fromJson(const QJsonObject &body)
{
    using namespace JsonReader;
    WheelSpinResult result;
    result.prizeIndex = optInt(body, u"prize_index");
    // An absent label becomes an empty text, which WheelRules::wonSegment takes as no label named,
    // so the index decides alone.
    result.prizeLabel = optString(body, u"prize_label").value_or(QString());
    optString(body, u"prize_key");
    return result;
}

WheelWinner WheelWinner::fromJson(const QJsonObject &row)
{
    using namespace JsonReader;
    WheelWinner winner;
    // A blank avatar_url is the service's answer: no picture, whatever `avatar` says.
    const std::optional<QString> picture = absent(row.value(QLatin1String("avatar_url"))) ? optText(row, u"avatar")
                                                                                          : optText(row, u"avatar_url");
    // A blank picture, or one for which no address comes back, leaves avatarUrl unset, so a caller
    // need not test for an empty address.
    if (picture && !picture->isEmpty()) {
        const QString address = WebAddress::upload(*picture, QStringLiteral("avatars"));
        if (!address.isEmpty())
            winner.avatarUrl = address;
    }
    winner.user = optText(row, u"user").value_or(QString());
    winner.prizeLabel = optText(row, u"prize_label").value_or(QString());
    winner.createdAt = optText(row, u"created_at").value_or(QString());
    optString(row, u"prize_key");
    return winner;
}

WheelWinnersPayload WheelWinnersPayload::fromJson(const QJsonObject &body)
{
    WheelWinnersPayload payload;
    JsonReader::optString(body, u"period");
    const QJsonValue winners = body.value(QLatin1String("winners"));
    // A reply without a winners array is an empty list, not a failure. Rows that are no objects
    // are skipped, and the others keep their order.
    if (!winners.isArray())
        return payload;
    for (const QJsonValue &row : winners.toArray()) {
        if (row.isObject())
            payload.winners << WheelWinner::fromJson(row.toObject());
    }
    return payload;
}

WheelService::WheelService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QString WheelService::periodOrDay(const QString &period)
{
    // The match is exact: "Week" asks for "day".
    if (period == QLatin1String("week") || period == QLatin1String("month"))
        return period;
    return QStringLiteral("day");
}

// (The queries are made before the await: g++ 12 refuses a braced list inside a coroutine's await.)
QCoro::Task<WheelStatus> WheelService::fetchStatus()
{
    // The lambda captures nothing, here and in the calls below. Captures live in the lambda object
    // and not in the coroutine's frame, so they could be gone after a suspension; arguments are
    // handed to run instead and arrive as parameters. Not touching this is also what lets the
    // service go while a call runs.
    return m_context.run([](ServiceContext context) -> QCoro::Task<WheelStatus> {
        QueryParams query;
        query.append({QStringLiteral("action"), QStringLiteral("status")});
        const QJsonObject body = co_await read(context, std::move(query), QStringLiteral("Wheel status failed"));
        co_return WheelStatus::fromJson(body);
    });
}

QCoro::Task<WheelSpinResult> WheelService::spin(QString streamerUsername)
{
    return m_context.run(
        [](ServiceContext context, QString streamer) -> QCoro::Task<WheelSpinResult> {
            // A spin asks for a fresh token, where the frequent watch report makes do with the
            // held one.
            ServiceWrite write = wheelWrite(QStringLiteral("spin"), WriteBody::json().add(QStringLiteral("streamer_username"), streamer),
                                            ServiceWrite::Token::Fresh);
            // A repeated post could count as another spin, so a lost reply must not lead to a
            // resend. It has to be set before write is moved away below.
            write.atMostOnce = true;
            const ApiReply reply = co_await context.write(std::move(write));
            co_return WheelSpinResult::fromJson(accepted(reply, QStringLiteral("Spin failed")));
        },
        std::move(streamerUsername));
}

QCoro::Task<> WheelService::claimSub(QString streamerUsername)
{
    return m_context.run(
        [](ServiceContext context, QString streamer) -> QCoro::Task<> {
            ServiceWrite write = wheelWrite(QStringLiteral("claim_sub"),
                                            WriteBody::json().add(QStringLiteral("streamer_username"), streamer),
                                            ServiceWrite::Token::Fresh);
            write.atMostOnce = true;
            const ApiReply reply = co_await context.write(std::move(write));
            // Called for its exception: the object is dropped, and returning normally means the
            // claim was accepted.
            accepted(reply, QStringLiteral("Claim failed"));
        },
        std::move(streamerUsername));
}

QCoro::Task<WheelWinnersPayload> WheelService::fetchWinners(QString period)
{
    // periodOrDay runs before the coroutine is started, so the query carries one of the three
    // known periods whatever the caller passed.
    return m_context.run(
        [](ServiceContext context, QString period) -> QCoro::Task<WheelWinnersPayload> {
            QueryParams query;
            query.append({QStringLiteral("action"), QStringLiteral("winners")});
            query.append({QStringLiteral("period"), period});
            const QJsonObject body = co_await read(context, std::move(query), QStringLiteral("Winners failed"));
            co_return WheelWinnersPayload::fromJson(body);
        },
        periodOrDay(period));
}

QCoro::Task<> WheelService::watchTick(qint64 seconds)
{
    return m_context.run(
        [](ServiceContext context, qint64 seconds) -> QCoro::Task<> {
            // Every few minutes while a live plays: the token already held will do.
            ServiceWrite write = wheelWrite(QStringLiteral("watch_tick"), WriteBody::json().add(QStringLiteral("seconds"), seconds),
                                            ServiceWrite::Token::Held);
            // The reply is let go without accepted, so a refusal in its body does not disturb the
            // caller, while an exception from the write itself still passes through.
            co_await context.write(std::move(write));
        },
        seconds);
}
