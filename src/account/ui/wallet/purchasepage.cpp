/*
 * Binds a selling page to the running app's session, client and pages, and words the notice shown
 * after a payment. In the notice the service's reading outranks the outcome the payment page
 * reported, which counts only when nothing moved.
 */
#include "purchasepage.h"

#include "account/accountsession.h"
#include "account/wallet/paymentopener.h"
#include "core/app/appcontext.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"

PurchasePage PurchasePage::ofApp(const QString &signInReason)
{
    PurchasePage page;
    page.viewer = [] { return AccountSession::viewer(); };
    page.auth = [] { return AccountSession::auth(); };
    page.client = [] { return &zvApp().client(); };
    page.notice = &AccountSession::notice;
    // The reason is captured by value, since the function is kept in the page and called after
    // this argument is gone.
    page.signInPage = [signInReason] { return AccountSession::openSignIn(signInReason); };
    page.paymentPage = [](QString url, QString title) { return openPaymentPage(std::move(url), std::move(title)); };
    return page;
}

QString PurchasePage::noticeFor(PurchaseVerdict verdict, std::optional<PaymentOutcome> outcome)
{
    switch (verdict) {
    case PurchaseVerdict::Applied:
        return S::paymentSuccessMsg();
    case PurchaseVerdict::NotApplied:
        // A success the service does not show is no success.
        if (outcome == PaymentOutcome::Success || outcome == PaymentOutcome::Unknown)
            return S::paymentUnknownMsg();
        // An empty outcome equals neither value above, so closing the page with Back gets its
        // words here too.
        return PaymentOutcomes::noticeText(outcome);
    case PurchaseVerdict::Unclear:
        break;
    }
    return S::paymentUnknownMsg();
}
