#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// What the payment page saw when the browser came back to the site. It never says money moved: the
// service applies a purchase on its side, and an opener reads the balance or status again before it
// tells the user a purchase went through.
enum class PaymentOutcome {
    Success,
    Failed,
    Canceled,
    Unknown
};

namespace PaymentOutcomes {
// "PaymentOutcome.success", ... (the outcome's text form).
QString name(PaymentOutcome outcome);
// The notice an opener shows for the page's answer; none is a page closed without one (back, Escape).
QString noticeText(std::optional<PaymentOutcome> outcome);
} // namespace PaymentOutcomes

// Watches one payment page's navigations and says when the page should close, and with what.
// Pure: the page hands it every navigation it sees, in order.
class PaymentReturnWatch
{
public:
    // `site` is the service's base address (scheme, host and port are what count).
    explicit PaymentReturnWatch(QUrl site);

    // The address a payment page opens: `text` trimmed, when it parses as an http(s) address with a
    // host; none otherwise (a deep link, another scheme, blanks).
    static std::optional<QUrl> paymentAddress(const QString &text);

    // Whether the page may load `target` at all: http(s) with a host, in any frame. Everything else
    // (another scheme, a deep link) is refused and never reaches the desktop.
    static bool mayLoad(const QUrl &target);

    // Where in its load a navigation is: asked for (redirects included), started, or loaded.
    enum class Step {
        Requested,
        Started,
        Finished
    };

    // A navigation the page saw: notes a gateway visit, then tests the return rules on a page that
    // has loaded (Finished; a request or a start only notes the gateway). Answers the outcome the
    // first time the page should close, and none ever after. Sub-frames never count as a gateway
    // visit and never close the page. The service's verify address closes the page as Unknown.
    std::optional<PaymentOutcome> navigated(const QUrl &address, Step step, bool mainFrame = true);

    // Cancel, Done: the page closes with this outcome unless it already closed.
    std::optional<PaymentOutcome> finish(PaymentOutcome outcome);

    bool gatewayVisited() const { return m_gatewayVisited; }
    bool finished() const { return m_finished; }

private:
    bool isSite(const QUrl &address) const;

    QString m_siteHost;
    QString m_siteScheme;
    int m_sitePort = -1;
    bool m_gatewayVisited = false;
    bool m_finished = false;
};
