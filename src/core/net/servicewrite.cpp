/*
 * Sends a service's write as a POST, with a token when there is a token source. A token is
 * fetched, the request is built and sent, and blamesToken judges the reply by the write's own
 * repeat rule. If the token is to blame, another is fetched and the request is built anew and sent
 * once more.
 */
#include "servicewrite.h"

#include "apiclient.h"
#include "core/json/jsonreader.h"
#include "networkerror.h"
#include "replyreader.h"
#include "siterequest.h"
#include "tokensource.h"

namespace {

// Called after each wait for a token, since what the guard watches may have gone meanwhile. A
// write without a guard passes.
void dropIfGone(const ServiceWrite &write)
{
    if (write.guard && !*write.guard)
        throw NetworkError(NetworkError::Kind::Cancelled, QStringLiteral("request cancelled"));
}

// `token` none: a write without one.
ApiRequest requestOf(const ServiceWrite &write, const std::optional<QString> &token)
{
    // None and an empty token differ: an empty one still takes the token encoding and header.
    WriteBody::Encoded body = token ? write.body.encode(*token) : write.body.encodeWithoutToken();
    ApiRequest request;
    request.method = "POST";
    request.path = write.path;
    if (!write.action.isEmpty())
        request.query = {{QStringLiteral("action"), write.action}};
    request.headers = token ? ApiClient::mergeHeaders(write.headers, {{ServiceWrite::tokenHeader, token->toUtf8()}})
                            : write.headers;
    request.body = std::move(body.bytes);
    request.contentType = std::move(body.contentType);
    // Every write is answered with one small object.
    request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
    request.atMostOnce = write.atMostOnce;
    return request;
}

// The shared pointer is taken by value, so the source outlives each suspension. A held token that
// comes back empty is asked for again with true.
QCoro::Task<QString> firstToken(std::shared_ptr<TokenSource> tokens, ServiceWrite::Token use)
{
    switch (use) {
    case ServiceWrite::Token::Fresh:
        co_return co_await tokens->bootstrapCsrf(true);
    case ServiceWrite::Token::Site:
        co_return co_await tokens->refreshCsrfFromSite();
    case ServiceWrite::Token::Held:
        break;
    }
    const QString held = co_await tokens->bootstrapCsrf(false);
    if (!held.isEmpty())
        co_return held;
    co_return co_await tokens->bootstrapCsrf(true);
}

// A Held write turns to the site here, as Site does, instead of asking for the token just refused.
QCoro::Task<QString> repeatToken(std::shared_ptr<TokenSource> tokens, ServiceWrite::Token use)
{
    if (use == ServiceWrite::Token::Fresh)
        co_return co_await tokens->bootstrapCsrf(true);
    co_return co_await tokens->refreshCsrfFromSite();
}

} // namespace

// Token use, repeat rule, guard and canceller keep their defaults; the caller may change them
// before sending.
ServiceWrite ServiceWrite::mobile(const QString &action, WriteBody body)
{
    ServiceWrite write;
    write.path = QLatin1String(ApiClient::mobilePath);
    write.action = action;
    write.headers = SiteRequest::headers();
    write.body = std::move(body);
    return write;
}

QCoro::Task<ApiReply> ServiceWrite::send(ApiClient *client, std::shared_ptr<TokenSource> tokens, ServiceWrite write)
{
    if (!tokens)
        co_return co_await client->send(requestOf(write, std::nullopt), write.canceller);
    QString token = co_await firstToken(tokens, write.token);
    dropIfGone(write);
    ApiReply reply = co_await client->send(requestOf(write, token), write.canceller);
    if (!blamesToken(reply, write.repeat))
        co_return reply;
    token = co_await repeatToken(tokens, write.token);
    dropIfGone(write);
    // This reply goes back unjudged, so a write is sent from here twice at most.
    co_return co_await client->send(requestOf(write, token), write.canceller);
}

bool ServiceWrite::blamesToken(const ApiReply &reply, Repeat repeat)
{
    if (repeat == Repeat::Never)
        return false;
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    // Never a write the service took: its repeat would be a second one.
    if (body && ReplyReader::success(*body))
        return false;
    // Tested before the body is required, so under Forbidden a 403 carrying a plain page still
    // leads to a repeat.
    const bool forbidden = reply.status == 403;
    if (repeat == Repeat::Forbidden)
        return forbidden;
    if (!body)
        return false;
    if (repeat == Repeat::CsrfRefresh)
        return forbidden && body->value(QLatin1String("csrf_refresh")) == QJsonValue(true);
    const QJsonValue error = body->value(QLatin1String("error"));
    if (JsonReader::absent(error))
        return false;
    // Lower case makes the match ignore case. "Invalid Token" under status 200 repeats for
    // ErrorNamingToken but not for ForbiddenNamingToken, which needs the 403 too.
    const QString text = JsonReader::textForm(error).toLower();
    const bool namesToken = text.contains(QLatin1String("token"));
    switch (repeat) {
    case Repeat::ForbiddenNamingToken:
        return forbidden && namesToken;
    case Repeat::ErrorNamingToken:
        return namesToken;
    case Repeat::ErrorNamingTokenOrSecurity:
        return namesToken || text.contains(QLatin1String("csrf")) || text.contains(QLatin1String("security"));
    // These three have returned above.
    case Repeat::Never:
    case Repeat::Forbidden:
    case Repeat::CsrfRefresh:
        break;
    }
    return false;
}
