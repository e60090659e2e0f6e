/*
 * Sends the wallet's balance write and its list reads, and turns each reply into a JSON object or
 * an ApiException. The balance takes two steps: balanceReply judges the reply as a whole, then
 * balanceOf takes the number out of an accepted one. Both requests await the client's init before
 * anything is sent, and no state is kept between calls.
 */
#include "zeloreplies.h"

#include "zeloservice.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"

#include <optional>

namespace {

// Nothing below 400: a refusal told by the body of a 200 reply is raised without a status, while a
// 403 carries its 403.
std::optional<int> errorStatus(const ApiReply &reply)
{
    return reply.status >= 400 ? std::optional<int>(reply.status) : std::nullopt;
}

} // namespace

namespace ZeloReplies {

QCoro::Task<QJsonObject> balanceReply(ServiceContext context)
{
    co_await context.client().init();
    ServiceWrite write;
    write.path = QString::fromLatin1(ZeloService::path);
    write.action = QStringLiteral("balance");
    write.headers = SiteRequest::headers();
    write.body = WriteBody::json();
    // Read on every wallet screen: the token already held will do.
    write.token = ServiceWrite::Token::Held;
    const ApiReply reply = co_await context.write(std::move(write));
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    const QString fallback = QString::fromLatin1(balanceFailed);
    // Tested first because the next check dereferences the body. A 500 without an object still
    // passes its 500 on beside the fallback text.
    if (!body)
        throw ApiException(fallback, errorStatus(reply));
    if (reply.status >= 400 || ReplyReader::refused(*body))
        throw ApiException(ReplyReader::error(*body, fallback), errorStatus(reply));
    co_return *body;
}

qint64 balanceOf(const QJsonObject &reply)
{
    // The second key is tried when the first is absent, not when it is 0: a balance of 0 is an
    // answer.
    std::optional<qint64> balance = JsonReader::optInt(reply, u"balance");
    if (!balance)
        balance = JsonReader::optInt(reply, u"zelo_balance");
    if (!balance)
        throw ApiException(QString::fromLatin1(balanceFailed));
    return *balance;
}

QCoro::Task<QJsonObject> read(ServiceContext context, QString path, QString action, QString fallback)
{
    co_await context.client().init();
    ApiRequest request;
    request.path = std::move(path);
    QueryParams query;
    query.append({QStringLiteral("action"), std::move(action)});
    request.query = std::move(query);
    request.headers = SiteRequest::headers();
    const ApiReply reply = co_await context.client().send(std::move(request));
    const QJsonObject body = ReplyReader::map(reply);
    if (reply.status >= 400 || ReplyReader::refused(body))
        throw ApiException(ReplyReader::error(body, fallback), errorStatus(reply));
    co_return body;
}

} // namespace ZeloReplies
