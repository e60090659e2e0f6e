#pragma once

#include "subcatalog.h"

#include "account/wallet/paymentrequest.h"
#include "core/net/servicecontext.h"

#include <QCoroTask>

class ApiClient;
class AuthService;

// A streamer's subscription offer and the payment of one choice, at /api/subscriptions.php. Made
// per use on the shared client and the session's sign-in service; it keeps nothing and may go while
// its calls run.
class SubscriptionService
{
public:
    SubscriptionService(ApiClient &client, AuthService &auth);

    // What `streamerId` offers. A refusal below 500 reads as a streamer without subscriptions;
    // transport failures and 500 and above raise the client's NetworkError.
    QCoro::Task<SubCatalog> fetchTiers(qint64 streamerId);
    // Asks for the payment of `tier` for `months`; a reply that is no `success: true` raises
    // ApiException. What the buyer does next is the result's next().
    QCoro::Task<PaymentRequestResult> requestPayment(qint64 streamerId, int tier, int months);

    static constexpr const char *path = "/api/subscriptions.php";

private:
    ServiceContext m_context;
};
