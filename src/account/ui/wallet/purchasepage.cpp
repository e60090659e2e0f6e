#include "purchasepage.h"

#include "account/accountsession.h"
#include "account/wallet/paymentopener.h"
#include "core/net/apiclient.h"

PurchasePage PurchasePage::ofApp(const QString &signInReason)
{
    PurchasePage page;
    page.viewer = [] { return AccountSession::viewer(); };
    page.auth = [] { return AccountSession::auth(); };
    page.client = [] { return &ApiClient::instance(); };
    page.notice = &AccountSession::notice;
    page.signInPage = [signInReason] { return AccountSession::openSignIn(signInReason); };
    page.paymentPage = [](QString url, QString title) { return openPaymentPage(std::move(url), std::move(title)); };
    return page;
}
