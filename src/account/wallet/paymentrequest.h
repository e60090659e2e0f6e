#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The service's answer to "take my payment for this": a membership plan or a channel subscription.
struct PaymentRequestResult
{
    // The gateway page to open, trimmed; none when the reply has no address.
    std::optional<QString> paymentUrl;
    // The purchase needs no payment (the channel's owner, a free plan): only a JSON `owner_free: true`.
    bool ownerFree = false;

    // What the buyer does next. Only the service's own `owner_free` activates without paying; a success
    // that names no page to pay on is an error, never an activation.
    enum class Next {
        Activated,
        Pay,
        NoPaymentPage
    };
    Next next() const;

    // Reads a payment reply: an object whose `success` is the JSON true gives the result; any other
    // object raises ApiException with its `error` (in text form), else `fallback`; a body that is no
    // object raises ApiException with `fallback`.
    static PaymentRequestResult read(const QJsonValue &body, const QString &fallback);
};
