#include "zeloservice.h"

#include "cheerrules.h"
#include "zeloreplies.h"

#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "core/net/replyreader.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

namespace {

const QString zeloPath = QString::fromLatin1(ZeloService::path);

ServiceWrite zeloWrite(const QString &action, WriteBody body)
{
    ServiceWrite write;
    write.path = zeloPath;
    write.action = action;
    write.headers = SiteRequest::headers();
    write.body = std::move(body);
    write.token = ServiceWrite::Token::Held;
    // Both of the wallet's writes spend or order: each reaches the service once at most.
    write.atMostOnce = true;
    return write;
}

// The address of a buy reply: `payment_url`, or `url` only when that is not given at all. A refusal
// is one even when it names an address.
QString paymentAddressOf(const ApiReply &reply)
{
    const QJsonObject body = ReplyReader::map(reply);
    const QString fallback = QStringLiteral("Payment URL missing");
    if (reply.status >= 400 || ReplyReader::refused(body))
        throw ApiException(ReplyReader::error(body, fallback), reply.status);
    std::optional<QString> address = JsonReader::optString(body, u"payment_url");
    if (!address)
        address = JsonReader::optString(body, u"url");
    const QString trimmed = address.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        throw ApiException(ReplyReader::error(body, fallback), reply.status);
    return trimmed;
}

// The service took a cheer when it answers below 400 with an object that neither says `success: false`
// nor carries an `error` (unless it also says `success: true`); its reply has no `success` of its own.
// A refusal says why: its `message`, else its `error`, else "Cheer failed". A reply below 400 that is
// no JSON object tells nothing about the cheer: its outcome is unknown, raised as a bad response.
QJsonObject cheerAccepted(const ApiReply &reply)
{
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body && reply.status < 400)
        throw NetworkError(NetworkError::Kind::BadResponse, QStringLiteral("the cheer's reply is not JSON"), reply.status);
    const QJsonObject said = body.value_or(QJsonObject());
    const QJsonValue success = said.value(QLatin1String("success"));
    const bool errorGiven = !JsonReader::absent(said.value(QLatin1String("error")));
    const bool refused = success == QJsonValue(false) || (errorGiven && success != QJsonValue(true));
    if (reply.status < 400 && !refused)
        return said;
    const QString fallback = QStringLiteral("Cheer failed");
    const QJsonValue message = said.value(QLatin1String("message"));
    QString text;
    if (!JsonReader::absent(message))
        text = JsonReader::textForm(message);
    if (text.trimmed().isEmpty())
        text = ReplyReader::error(said, fallback);
    throw ApiException(text, reply.status >= 400 ? std::optional<int>(reply.status) : std::nullopt);
}

} // namespace

ZeloService::ZeloService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<qint64> ZeloService::balance()
{
    return m_context.run([](ServiceContext context) -> QCoro::Task<qint64> {
        const QJsonObject reply = co_await ZeloReplies::balanceReply(context);
        co_return ZeloReplies::balanceOf(reply);
    });
}

QCoro::Task<QList<ZeloPackage>> ZeloService::packages()
{
    return m_context.run([](ServiceContext context) -> QCoro::Task<QList<ZeloPackage>> {
        const QJsonObject body = co_await ZeloReplies::read(context, zeloPath, QStringLiteral("packages"),
                                                            QStringLiteral("Packages failed"));
        co_return ZeloPackage::listFromJson(body);
    });
}

QCoro::Task<QString> ZeloService::buyPackage(ZeloPackage package)
{
    return m_context.run(
        [](ServiceContext context, ZeloPackage package) -> QCoro::Task<QString> {
            // Only a package of a list the service sent: its place there is what the purchase names.
            if (package.listIndex < 0)
                throw ApiException(QStringLiteral("Package unavailable"));
            co_await context.client().init();
            // The service reads the index alone.
            WriteBody body = WriteBody::json();
            body.addToken().add(QStringLiteral("package"), package.listIndex).add(QStringLiteral("return_path"), QStringLiteral("/"));
            const ApiReply reply = co_await context.write(zeloWrite(QStringLiteral("buy"), std::move(body)));
            co_return paymentAddressOf(reply);
        },
        std::move(package));
}

QCoro::Task<QJsonObject> ZeloService::cheer(CheerRequest request)
{
    return m_context.run(
        [](ServiceContext context, CheerRequest request) -> QCoro::Task<QJsonObject> {
            // The sheet checks these first; nothing leaves without a whole amount in range and an id of its own.
            if (request.amount < CheerRules::minAmount || request.amount > CheerRules::maxAmount
                || request.requestId.trimmed().isEmpty())
                throw ApiException(QStringLiteral("Cheer failed"));
            co_await context.client().init();
            WriteBody body = WriteBody::json();
            body.addToken().add(QStringLiteral("streamer_id"), request.streamerId);
            if (request.streamId > 0)
                body.add(QStringLiteral("stream_id"), request.streamId);
            body.add(QStringLiteral("amount"), request.amount)
                .add(QStringLiteral("message"), CheerRules::message(request.message))
                .add(QStringLiteral("use_max"), request.useMax)
                .add(QStringLiteral("custom"), request.custom)
                .add(QStringLiteral("request_id"), request.requestId);
            // Sent once: the service knows no request id, so a second post would be a second cheer.
            const ApiReply reply = co_await context.write(zeloWrite(QStringLiteral("cheer"), std::move(body)));
            co_return cheerAccepted(reply);
        },
        std::move(request));
}
