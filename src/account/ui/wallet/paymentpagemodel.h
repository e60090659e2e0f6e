#pragma once

#include "account/wallet/paymentoutcome.h"
#include "core/async/zvstart.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QUrl>
#include <functional>
#include <optional>

// The payment page's logic. It checks the address handed out, copies the session's cookies into the
// page's own browser profile, then shows the web view on that address and watches every navigation
// (PaymentReturnWatch): once the browser is back on the site from a gateway with a return marker,
// the page closes with what the marker said. Only the web loads, in any frame; nothing reaches the
// desktop but the payment address itself, by the Browser and Open website buttons.
//
// The page closes once: `answered` (Navigator.answer with the outcome's name) or `left` (closed
// without an answer), never both, never twice. Once the browser has been on a gateway the user may
// have paid: `gatewayReached` tells the page to leave "unknown" for whatever closes it (a tab, a
// link that goes to the shell, sign-out), and its own back and Escape answer "unknown" too.
//
// While the page holds the session's cookies it loads nothing of the site's host on another port or
// scheme, in any frame: a cookie names no port, so a gateway could send the page, and the session,
// to another program on that host.
class PaymentPageModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The address handed out, as the opener gave it.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // The web view's profile (a WebEngineProfile); the session's cookies go into its store.
    Q_PROPERTY(QObject *profile READ profile WRITE setProfile NOTIFY profileChanged)
    // A page is on its way (start-up included).
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // What went wrong; the page shows it (with Retry and Open website) only while no web view is.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Start-up is done: the web view is shown, on startUrl.
    // (A signal of its own: the web view it makes reports its first loads while it is being made.)
    Q_PROPERTY(bool webShown READ webShown NOTIFY webShownChanged)
    Q_PROPERTY(QUrl startUrl READ startUrl NOTIFY webShownChanged)
    // The page has closed itself (or is closing): nothing it sees counts any more.
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    // Where the web view is, as an address bar shows it (EmbeddedPage::shownPlace).
    Q_PROPERTY(QString place READ place NOTIFY changed)

public:
    struct Dependencies
    {
        // The service's site: the return rules' "site", and the cookies' host when they name none.
        QUrl site;
        // The cookies the client sends to the site (ApiClient::cookiesForSite by default).
        std::function<QCoro::Task<QList<QNetworkCookie>>()> siteCookies;
        // Sets one cookie in `profile`'s store; by default the web engine's. May throw.
        std::function<void(QObject *profile, const QNetworkCookie &cookie, const QUrl &origin)> setCookie;
        // Opens a checked web address in the desktop's browser (ZvLinks by default).
        std::function<bool(const QUrl &)> openExternal;
    };
    static Dependencies defaultDependencies();

    explicit PaymentPageModel(QObject *parent = nullptr);
    explicit PaymentPageModel(Dependencies dependencies, QObject *parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QObject *profile() const { return m_profile; }
    void setProfile(QObject *profile);
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool webShown() const { return m_webShown; }
    QUrl startUrl() const { return m_startUrl; }
    bool finished() const { return m_closed; }
    QString place() const { return m_place; }
    bool gatewayVisited() const { return m_watch.gatewayVisited(); }

    // The cookies as the page's profile gets them: a domain cookie (the jar's leading ".") keeps its
    // domain, trimmed and without the dot; a host's own cookie (no dot, or no domain) gets none, so the
    // store keeps it for the site's host alone; the path "/" when it has none; value, Secure,
    // HttpOnly, SameSite and expiry as they are.
    static QList<QNetworkCookie> pageCookies(const QList<QNetworkCookie> &cookies, const QUrl &site);

    // Start-up: the address check, the cookies, then the web view. Run on completion and by Retry.
    QCoro::Task<> boot();
    Q_INVOKABLE void startBoot() { zvStart(boot(), lcAccount(), "opening the payment page"); }
    // The error panel's Retry: loading again, the error cleared, start-up again.
    Q_INVOKABLE void retry();

    // The web view's question for every navigation, of the page or of a frame in it, redirects
    // included: true to let it load. Only the web (EmbeddedPage::mayLoad) does.
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool mainFrame = true);
    // The page's address changed.
    Q_INVOKABLE void pageAt(const QUrl &url);
    // The page's loads: started, loaded, or failed or stopped (`description`, empty when stopped;
    // the web view stays).
    Q_INVOKABLE void pageStarted(const QUrl &url);
    Q_INVOKABLE void pageFinished(const QUrl &url);
    Q_INVOKABLE void pageFailed(const QString &description);

    // The bar's Cancel and Done.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void done();
    // Back or Escape: after a gateway the user may have paid, so the page answers "unknown" then;
    // before one it closes without an answer.
    Q_INVOKABLE void leave();
    // Browser and Open website: the payment address in the desktop's browser (when it is a valid
    // one); the page stays open.
    Q_INVOKABLE void openExternally();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void webShownChanged();
    void urlChanged();
    void profileChanged();
    // The page closes with `outcome`: "success", "failed", "canceled" or "unknown".
    void answered(const QString &outcome);
    // The page closes without an answer.
    void left();
    // The browser reached a gateway for the first time: from now on the page's closing means
    // "unknown".
    void gatewayReached();

private:
    QCoro::Task<> copyCookies();
    // Closes the page with `answer`, or without one; once.
    void closePage(std::optional<PaymentOutcome> answer);
    // Emits gatewayReached when the watch saw the first gateway since `visitedBefore` was read.
    void announceGateway(bool visitedBefore);
    // `target` is the site's host (or a sub-domain) on another scheme or port.
    bool reachesSessionElsewhere(const QUrl &target) const;

    Dependencies m_deps;
    PaymentReturnWatch m_watch;
    QString m_url;
    QPointer<QObject> m_profile;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_webShown = false;
    QUrl m_startUrl;
    bool m_closed = false;
    bool m_holdsSession = false;
    QString m_place;
    quint64 m_boots = 0;
};
