#include "subscriptionservice.h"

#include "core/net/apiclient.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

// Every call runs as a free coroutine holding the client by pointer and its token source, never the
// service: a service is made per use and may be gone before the replies come.

namespace {

const QString subscriptionsPath = QString::fromLatin1(SubscriptionService::path);

QCoro::Task<SubCatalog> tiersOn(ApiClient *client, qint64 streamerId)
{
    co_await client->init();
    ApiRequest request;
    request.path = subscriptionsPath;
    request.query = {{QStringLiteral("action"), QStringLiteral("tiers")}, {QStringLiteral("streamer_id"), QString::number(streamerId)}};
    request.headers = SiteRequest::headers();
    const ApiReply reply = co_await client->send(std::move(request));
    co_return SubCatalog::fromReply(reply.body);
}

QCoro::Task<PaymentRequestResult> paymentOn(ApiClient *client, std::shared_ptr<TokenSource> tokens, qint64 streamerId, int tier, int months)
{
    co_await client->init();
    ServiceWrite write;
    write.path = subscriptionsPath;
    write.action = QStringLiteral("request");
    write.headers = SiteRequest::headers();
    write.body = WriteBody::json();
    write.body.add(QStringLiteral("streamer_id"), streamerId)
        .add(QStringLiteral("tier"), tier)
        .add(QStringLiteral("months"), months)
        .addToken()
        .add(QStringLiteral("return_path"), QStringLiteral("/"));
    // A new token for every purchase.
    write.token = ServiceWrite::Token::Fresh;
    write.atMostOnce = true;
    const ApiReply reply = co_await ServiceWrite::send(client, std::move(tokens), std::move(write));
    co_return PaymentRequestResult::read(reply.body, QStringLiteral("Payment request failed"));
}

} // namespace

SubscriptionService::SubscriptionService(ApiClient &client, AuthService &auth)
    : m_client(&client)
    , m_auth(&auth)
{
}

QCoro::Task<SubCatalog> SubscriptionService::fetchTiers(qint64 streamerId)
{
    return tiersOn(m_client, streamerId);
}

QCoro::Task<PaymentRequestResult> SubscriptionService::requestPayment(qint64 streamerId, int tier, int months)
{
    return paymentOn(m_client, m_auth->tokenSource(), streamerId, tier, months);
}
