#pragma once

#include "account/wallet/paymentoutcome.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class ApiClient;
class AuthService;

// What a payment did, as the service's own reading after it (the balance, the membership, the
// subscription) compares with the one before: this payment shows (Applied), nothing moved (NotApplied:
// it did not go through, and may be offered again), or something else moved (Unclear: it may have gone
// through, and nothing is offered until a later read decides).
enum class PurchaseVerdict {
    Applied,
    NotApplied,
    Unclear
};

// What a page that sells something (Zelo, a membership, a subscription) takes from the app; tests
// give their own.
struct PurchasePage
{
    // The signed-in user; none when signed out. By default the app's session.
    std::function<std::optional<ZvUser>()> viewer;
    std::function<AuthService *()> auth;
    std::function<ApiClient *()> client;
    // A short message over the page, left for the page below when this one closes (the navigator's
    // notice by default).
    std::function<void(const QString &)> notice;
    // Opens the sign-in page and completes once it has closed.
    std::function<QCoro::Task<>()> signInPage;
    // Opens the payment page at `url` under `title` and answers how it closed (none: back, Escape).
    std::function<QCoro::Task<std::optional<PaymentOutcome>>(QString url, QString title)> paymentPage;

    // The app's own: its session, client, navigator notice and pages. `signInReason` names the page
    // to the sign-in page (what it returns to).
    static PurchasePage ofApp(const QString &signInReason);

    // The notice after the payment page closed with `outcome` and the service's reading said
    // `verdict`: "Payment successful" only when this payment shows; the page's own word for a
    // failure or a cancel when nothing moved; else "unknown".
    static QString noticeFor(PurchaseVerdict verdict, std::optional<PaymentOutcome> outcome);
};
