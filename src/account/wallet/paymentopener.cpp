#include "paymentopener.h"

#include "core/navigation/navigator.h"
#include "core/navigation/routes.h"
#include "core/registry/providers.h"

#include <QVariantMap>

namespace {

// The page answers the outcome's name without its type: "success", "failed", "canceled", "unknown".
// It did close with an answer, so anything else is no cancel: it reads as unknown.
PaymentOutcome outcomeNamed(const QString &answered)
{
    static const PaymentOutcome outcomes[] = {PaymentOutcome::Success, PaymentOutcome::Failed,
                                              PaymentOutcome::Canceled, PaymentOutcome::Unknown};
    for (const PaymentOutcome outcome : outcomes) {
        if (PaymentOutcomes::name(outcome).section(QLatin1Char('.'), 1) == answered)
            return outcome;
    }
    return PaymentOutcome::Unknown;
}

QVariantMap pageArguments(const QString &url, const QString &title)
{
    return {{QStringLiteral("url"), url}, {QStringLiteral("title"), title}};
}

} // namespace

QCoro::Task<std::optional<PaymentOutcome>> openPaymentPage(Navigator *navigator, QString url, QString title)
{
    if (!navigator)
        co_return std::nullopt;
    const PageAnswer answer = co_await navigator->openForResult(Routes::Payment, pageArguments(url, title));
    if (!answer)
        co_return std::nullopt;
    co_return outcomeNamed(answer->toString());
}

QCoro::Task<std::optional<PaymentOutcome>> openPaymentPage(QString url, QString title)
{
    return openPaymentPage(Providers::get<Navigator>(), std::move(url), std::move(title));
}
