#pragma once

#include "sitemembershipstatus.h"

#include "account/wallet/paymentrequest.h"
#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QString>

class ApiClient;
class AuthService;

// The site membership's client of /api/site-membership.php: the plans on sale with the viewer's
// current plan, and the payment address of one plan. Made per use on the shared client and the
// session's sign-in service; it keeps nothing and may go while its calls run.
class MembershipService
{
public:
    MembershipService(ApiClient &client, AuthService &auth);

    // Signed in, the viewer's status first (a failure there is let go); its plans when it carries
    // some, else the plans on their own, with the status's plan and days. A failure of the plans
    // request is raised; a reply that is no object is no plans.
    QCoro::Task<SiteMembershipStatus> fetchPlans(bool signedIn);
    // The viewer's status alone, as the service says it now (what a purchase is checked against);
    // raises when it cannot be read or is no success.
    QCoro::Task<SiteMembershipStatus> fetchStatus();
    // Asks for the payment of plan `slug`: a success reply's address and `owner_free`; anything else
    // raises ApiException with the service's `error`, else "Membership purchase failed".
    QCoro::Task<PaymentRequestResult> buy(QString slug);

    static constexpr const char *path = "/api/site-membership.php";
    static constexpr const char *purchaseFailed = "Membership purchase failed";
    // Where the service sends the browser back after the gateway.
    static constexpr const char *returnPath = "/zelo-membership";

private:
    ServiceContext m_context;
};
