/*
 * Turns a payment reply into a result or an ApiException, and derives the buyer's next step from
 * that result.
 */
#include "paymentrequest.h"

#include "core/net/apiexception.h"
#include "core/net/replyreader.h"

PaymentRequestResult::Next PaymentRequestResult::next() const
{
    // Tested first, so a free purchase activates even if the reply also names a payment page.
    if (ownerFree)
        return Next::Activated;
    // An address of blanks was trimmed to "" by read, so it counts as no page.
    if (!paymentUrl || paymentUrl->isEmpty())
        return Next::NoPaymentPage;
    return Next::Pay;
}

PaymentRequestResult PaymentRequestResult::read(const QJsonValue &body, const QString &fallback)
{
    const auto reply = ReplyReader::object(body);
    if (!reply)
        throw ApiException(fallback);
    if (!ReplyReader::success(*reply))
        throw ApiException(ReplyReader::error(*reply, fallback));
    PaymentRequestResult result;
    const QJsonValue url = reply->value(QStringLiteral("payment_url"));
    if (url.isString())
        result.paymentUrl = url.toString().trimmed();
    result.ownerFree = reply->value(QStringLiteral("owner_free")) == QJsonValue(true);
    return result;
}
