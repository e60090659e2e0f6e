#include "paymentoutcome.h"

#include "core/net/embeddedpage.h"
#include "core/net/webaddress.h"
#include "core/text/s.h"

#include <QUrlQuery>

namespace {

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

QString lowerHost(const QUrl &url)
{
    // The ASCII form: a look-alike name in another script is another host.
    return url.host(QUrl::EncodeUnicode).toLower();
}

// What the address back on the site says about the payment. The markers are read from the parsed
// query, each parameter by its whole name and value (both without regard to case): "unsubscribed=1"
// is not "subscribed=1", and "success=10" is not "success=1". A fragment is not part of the query.
struct ReturnMarkers
{
    bool canceled = false;
    bool failed = false;
    bool succeeded = false;
    // The service's verify address: it applies the payment when it loads, and only it knows how
    // that went.
    bool verify = false;
};

ReturnMarkers readMarkers(const QUrl &address)
{
    ReturnMarkers markers;
    const QUrlQuery query(address);
    for (const auto &[rawName, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
        const QString name = rawName.toLower();
        const QString value = rawValue.toLower();
        const bool one = value == QLatin1String("1");
        if (name == QLatin1String("status")) {
            if (value == QLatin1String("nok") || value == QLatin1String("cancel") || value == QLatin1String("canceled")
                || value == QLatin1String("cancelled"))
                markers.canceled = true;
            else if (value == QLatin1String("failed"))
                markers.failed = true;
            else if (value == QLatin1String("ok"))
                markers.succeeded = true;
        } else if (name == QLatin1String("cancelled")) {
            markers.canceled = markers.canceled || one;
        } else if (name == QLatin1String("payment_failed") || name.endsWith(QLatin1String("error"))) {
            // "error", "payment_error" and every other name ending so.
            markers.failed = markers.failed || one;
        } else if (name == QLatin1String("success") || name == QLatin1String("payment_ok")
                   || name == QLatin1String("zelo_paid") || name == QLatin1String("subscribed")) {
            markers.succeeded = markers.succeeded || one;
        } else if (name == QLatin1String("action")) {
            markers.verify = markers.verify || value == QLatin1String("verify");
        }
    }
    QString path = address.path(QUrl::FullyDecoded).toLower();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1String("/payment/verify")))
        markers.verify = true;
    return markers;
}

} // namespace

namespace PaymentOutcomes {

QString name(PaymentOutcome outcome)
{
    switch (outcome) {
    case PaymentOutcome::Success:
        return QStringLiteral("PaymentOutcome.success");
    case PaymentOutcome::Failed:
        return QStringLiteral("PaymentOutcome.failed");
    case PaymentOutcome::Canceled:
        return QStringLiteral("PaymentOutcome.canceled");
    case PaymentOutcome::Unknown:
        return QStringLiteral("PaymentOutcome.unknown");
    }
    return QStringLiteral("PaymentOutcome.unknown");
}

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

PaymentReturnWatch::PaymentReturnWatch(QUrl site)
    : m_siteHost(lowerHost(site))
    , m_siteScheme(site.scheme().toLower())
    , m_sitePort(site.port(defaultPort(site.scheme().toLower())))
{
}

std::optional<QUrl> PaymentReturnWatch::paymentAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The text check refuses blanks and control characters inside the address, which the parser
    // would quietly encode.
    if (trimmed.isEmpty() || !WebAddress::isWebAddress(trimmed))
        return std::nullopt;
    const QUrl url(trimmed);
    if (!WebAddress::isWebAddress(url))
        return std::nullopt;
    return url;
}

bool PaymentReturnWatch::mayLoad(const QUrl &target)
{
    return EmbeddedPage::mayLoad(target, true);
}

bool PaymentReturnWatch::isSite(const QUrl &address) const
{
    if (!WebAddress::isWebAddress(address) || m_siteHost.isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != m_siteScheme || address.port(defaultPort(scheme)) != m_sitePort)
        return false;
    const QString host = lowerHost(address);
    return host == m_siteHost || host.endsWith(QLatin1Char('.') + m_siteHost);
}

std::optional<PaymentOutcome> PaymentReturnWatch::navigated(const QUrl &address, Step step, bool mainFrame)
{
    // What a frame inside the page does is the page's business: an embedded widget of another host
    // is no visit to a gateway, and a frame of the site is no return.
    if (m_finished || !mainFrame)
        return std::nullopt;
    const bool site = isSite(address);
    if (!site && WebAddress::isWebAddress(address))
        m_gatewayVisited = true;
    // A return address decides nothing until it has loaded: closing the page on its request would
    // stop the very call (the verify address, a callback) that tells the service about the payment.
    if (!site || !m_gatewayVisited || step != Step::Finished)
        return std::nullopt;

    const ReturnMarkers markers = readMarkers(address);
    std::optional<PaymentOutcome> outcome;
    if (markers.canceled)
        outcome = PaymentOutcome::Canceled;
    else if (markers.failed)
        outcome = PaymentOutcome::Failed;
    else if (markers.verify)
        // Loaded, yet whether money moved is the service's to say: the opener reads it again.
        outcome = PaymentOutcome::Unknown;
    else if (markers.succeeded)
        outcome = PaymentOutcome::Success;
    if (outcome)
        m_finished = true;
    return outcome;
}

std::optional<PaymentOutcome> PaymentReturnWatch::finish(PaymentOutcome outcome)
{
    if (m_finished)
        return std::nullopt;
    m_finished = true;
    return outcome;
}
