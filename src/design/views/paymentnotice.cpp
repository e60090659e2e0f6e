// The notices for a payment page's answer (declared with the outcome, account/wallet/paymentoutcome.h):
// their texts are the text table's, which the core library cannot reach; every screen that opens a
// payment reaches the design module.
#include "account/wallet/paymentoutcome.h"
#include "core/text/s.h"

namespace PaymentOutcomes {

QString noticeText(std::optional<PaymentOutcome> outcome)
{
    if (!outcome)
        return S::paymentCanceledMsg();
    switch (*outcome) {
    case PaymentOutcome::Success:
        return S::paymentSuccessMsg();
    case PaymentOutcome::Failed:
        return S::paymentFailedMsg();
    case PaymentOutcome::Canceled:
        // "Payment was canceled.", the same words as a page closed without an answer.
        return S::paymentCanceledMsg();
    case PaymentOutcome::Unknown:
        return S::paymentUnknownMsg();
    }
    return S::paymentUnknownMsg();
}

} // namespace PaymentOutcomes
