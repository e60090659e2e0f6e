/*
 * Reads a streamer's offer and asks for a payment, both at the same path, and turns each reply
 * body into its result type. Each call runs as a coroutine that m_context.run starts with a
 * context passed in, so the body never uses the service object itself. Both wait for the client's
 * init before they send.
 */
#include "subscriptionservice.h"

#include "core/net/apiclient.h"
#include "core/net/servicewrite.h"
#include "core/net/siterequest.h"
#include "session/authservice.h"

namespace {

const QString subscriptionsPath = QString::fromLatin1(SubscriptionService::path);

} // namespace

SubscriptionService::SubscriptionService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<SubCatalog> SubscriptionService::fetchTiers(qint64 streamerId)
{
    // The lambda captures nothing and takes the id as a parameter on purpose: parameters are
    // copied into the coroutine's frame, while captures would stay in the lambda object, which may
    // be gone once the coroutine has been suspended.
    return m_context.run(
        [](ServiceContext context, qint64 streamerId) -> QCoro::Task<SubCatalog> {
            co_await context.client().init();
            ApiRequest request;
            request.path = subscriptionsPath;
            request.query = {{QStringLiteral("action"), QStringLiteral("tiers")}, {QStringLiteral("streamer_id"), QString::number(streamerId)}};
            request.headers = SiteRequest::headers();
            const ApiReply reply = co_await context.client().send(std::move(request));
            co_return SubCatalog::fromReply(reply.body);
        },
        streamerId);
}

QCoro::Task<PaymentRequestResult> SubscriptionService::requestPayment(qint64 streamerId, int tier, int months)
{
    return m_context.run(
        [](ServiceContext context, qint64 streamerId, int tier, int months) -> QCoro::Task<PaymentRequestResult> {
            co_await context.client().init();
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
            // A request whose answer was lost may still have reached the service, so sending it
            // again could ask for a second payment.
            write.atMostOnce = true;
            const ApiReply reply = co_await context.write(std::move(write));
            co_return PaymentRequestResult::read(reply.body, QStringLiteral("Payment request failed"));
        },
        streamerId, tier, months);
}
