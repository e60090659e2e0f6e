#include "paymentpagemodel.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/net/embeddedpage.h"
#include "core/text/s.h"
#include "design/views/zvlinks.h"

#include <QLibrary>
#include <stdexcept>

namespace {

// The web engine's libraries are linked by nothing of ours (they cost their memory only once a page
// that needs them loads, see host/webenginestart.h), and its profile's cookie store has no QML side.
// By the time the page hands its profile over, the page's QML module has loaded them, so the two
// functions needed are found there by their exported names. A non-virtual member function is called
// as a function taking its object first (the Itanium C++ ABI these libraries are built for).
void setEngineCookie(QObject *profile, const QNetworkCookie &cookie, const QUrl &origin)
{
    using CookieStoreOf = QObject *(*)(const QObject *profile);
    using SetCookie = void (*)(QObject * store, const QNetworkCookie &cookie, const QUrl &origin);
    static const auto cookieStoreOf = reinterpret_cast<CookieStoreOf>(QLibrary::resolve(
        QStringLiteral("Qt6WebEngineQuick"), 6, "_ZNK22QQuickWebEngineProfile11cookieStoreEv"));
    static const auto setCookie = reinterpret_cast<SetCookie>(QLibrary::resolve(
        QStringLiteral("Qt6WebEngineCore"), 6, "_ZN21QWebEngineCookieStore9setCookieERK14QNetworkCookieRK4QUrl"));
    // QQuickWebEngineProfile and QWebEngineCookieStore derive from QObject alone, so the QObject
    // pointers are theirs.
    if (!profile || !profile->inherits("QQuickWebEngineProfile"))
        throw std::runtime_error("the page has no web engine profile");
    if (!cookieStoreOf || !setCookie)
        throw std::runtime_error("the web engine's cookie store is out of reach");
    QObject *store = cookieStoreOf(profile);
    if (!store || !store->inherits("QWebEngineCookieStore"))
        throw std::runtime_error("the web engine profile has no cookie store");
    setCookie(store, cookie, origin);
}

QUrl siteOrigin(const QUrl &site)
{
    QUrl origin;
    origin.setScheme(site.scheme());
    origin.setHost(site.host());
    origin.setPort(site.port());
    origin.setPath(QStringLiteral("/"));
    return origin;
}

} // namespace

PaymentPageModel::Dependencies PaymentPageModel::defaultDependencies()
{
    Dependencies dependencies;
    dependencies.site = QUrl(AppConfig::siteUrl());
    dependencies.siteCookies = [] { return zvApp().client().cookiesForSite(); };
    dependencies.setCookie = &setEngineCookie;
    dependencies.openExternal = [](const QUrl &url) { return ZvLinks::openExternal(url.toString(QUrl::FullyEncoded)); };
    return dependencies;
}

PaymentPageModel::PaymentPageModel(QObject *parent)
    : PaymentPageModel(defaultDependencies(), parent)
{
}

PaymentPageModel::PaymentPageModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_watch(m_deps.site)
{
}

void PaymentPageModel::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
}

void PaymentPageModel::setProfile(QObject *profile)
{
    if (m_profile == profile)
        return;
    m_profile = profile;
    Q_EMIT profileChanged();
}

void PaymentPageModel::componentComplete()
{
    zvStart(boot(), lcAccount(), "opening the payment page");
}

QList<QNetworkCookie> PaymentPageModel::pageCookies(const QList<QNetworkCookie> &cookies, const QUrl &site)
{
    const QString siteHost = site.host().toLower();
    QList<QNetworkCookie> copies;
    copies.reserve(cookies.size());
    for (const QNetworkCookie &cookie : cookies) {
        QNetworkCookie copy = cookie;
        // The jar writes a cookie the site set without a Domain attribute with its host alone, and
        // one set with Domain with a leading dot. A host's own cookie stays the host's: with no
        // domain the page's store binds it to the site's origin, and no sub-domain is sent it.
        QString domain = cookie.domain().trimmed();
        if (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        const bool hostOnly = !cookie.domain().trimmed().startsWith(QLatin1Char('.')) || domain.isEmpty();
        copy.setDomain(hostOnly ? QString() : domain);
        if (copy.path().isEmpty())
            copy.setPath(QStringLiteral("/"));
        copies.append(copy);
    }
    return copies;
}

QCoro::Task<> PaymentPageModel::boot()
{
    // A later start-up (Retry) wins.
    ++m_boots;
    const LateGuard guard(this, m_boots);
    const std::optional<QUrl> address = PaymentReturnWatch::paymentAddress(m_url);
    if (!address) {
        m_loading = false;
        m_error = S::invalidPaymentUrl();
        Q_EMIT changed();
        co_return;
    }
    // Without them the page still opens, only without the session.
    co_await copyCookies();
    if (!guard || m_closed)
        co_return;
    m_startUrl = *address;
    m_webShown = true;
    m_error.reset();
    Q_EMIT changed();
    Q_EMIT webShownChanged();
}

QCoro::Task<> PaymentPageModel::copyCookies()
{
    const LateGuard guard(this);
    QList<QNetworkCookie> cookies;
    try {
        cookies = co_await m_deps.siteCookies();
    } catch (...) {
        ZvLog::swallowed(lcAccount(), "payment page: reading the session's cookies");
        co_return;
    }
    if (!guard || cookies.isEmpty())
        co_return;
    const QUrl origin = siteOrigin(m_deps.site);
    // From the first one on, the page may hold the session.
    m_holdsSession = true;
    // In the jar's order; the web view is made only after this, so its first load carries them.
    for (const QNetworkCookie &cookie : pageCookies(cookies, m_deps.site)) {
        try {
            m_deps.setCookie(m_profile, cookie, origin);
        } catch (...) {
            ZvLog::swallowed(lcAccount(), "payment page: copying the session's cookies");
            co_return;
        }
    }
}

bool PaymentPageModel::reachesSessionElsewhere(const QUrl &target) const
{
    // A cookie names no port and a plain one no scheme: the browser sends the site's cookies to its
    // host (and, for a domain cookie, its sub-domains) on any port, where some other program may listen.
    const QString siteHost = m_deps.site.host(QUrl::EncodeUnicode).toLower();
    const QString host = target.host(QUrl::EncodeUnicode).toLower();
    if (siteHost.isEmpty() || (host != siteHost && !host.endsWith(QLatin1Char('.') + siteHost)))
        return false;
    const QString siteScheme = m_deps.site.scheme().toLower();
    const QString scheme = target.scheme().toLower();
    const auto portOf = [](const QUrl &url, const QString &scheme) { return url.port(scheme == QLatin1String("https") ? 443 : 80); };
    return scheme != siteScheme || portOf(target, scheme) != portOf(m_deps.site, siteScheme);
}

void PaymentPageModel::retry()
{
    if (m_webShown || m_closed)
        return;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    zvStart(boot(), lcAccount(), "opening the payment page again");
}

bool PaymentPageModel::allowNavigation(const QUrl &url, bool mainFrame)
{
    // Another scheme (a deep link, mailto:, any handler of the desktop's) neither loads nor leaves
    // the page; a frame may still hold what the page draws itself (about:blank, data:, blob:).
    if (!EmbeddedPage::mayLoad(url, mainFrame))
        return false;
    // While the page holds the session, nothing on the site's host but the site itself.
    if (m_holdsSession && reachesSessionElsewhere(url)) {
        qCInfo(lcAccount) << "payment page: refused a load of the site's host on another port or scheme";
        return false;
    }
    // A request only notes a gateway: a return address decides once it has loaded.
    if (!m_closed) {
        const bool gatewayBefore = m_watch.gatewayVisited();
        m_watch.navigated(url, PaymentReturnWatch::Step::Requested, mainFrame);
        announceGateway(gatewayBefore);
    }
    return true;
}

void PaymentPageModel::pageAt(const QUrl &url)
{
    const QString place = EmbeddedPage::shownPlace(url);
    if (place == m_place)
        return;
    m_place = place;
    Q_EMIT changed();
}

void PaymentPageModel::pageStarted(const QUrl &url)
{
    if (m_closed)
        return;
    const bool gatewayBefore = m_watch.gatewayVisited();
    m_watch.navigated(url, PaymentReturnWatch::Step::Started);
    m_loading = true;
    Q_EMIT changed();
    announceGateway(gatewayBefore);
}

void PaymentPageModel::pageFinished(const QUrl &url)
{
    if (m_closed)
        return;
    m_loading = false;
    Q_EMIT changed();
    const bool gatewayBefore = m_watch.gatewayVisited();
    const std::optional<PaymentOutcome> outcome = m_watch.navigated(url, PaymentReturnWatch::Step::Finished);
    announceGateway(gatewayBefore);
    if (outcome)
        closePage(outcome);
}

void PaymentPageModel::announceGateway(bool visitedBefore)
{
    if (!visitedBefore && m_watch.gatewayVisited() && !m_closed)
        Q_EMIT gatewayReached();
}

void PaymentPageModel::pageFailed(const QString &description)
{
    if (m_closed)
        return;
    m_loading = false;
    // A load stopped (refused, or left for another) says nothing.
    if (!description.isEmpty())
        m_error = description;
    Q_EMIT changed();
}

void PaymentPageModel::cancel()
{
    if (const std::optional<PaymentOutcome> outcome = m_watch.finish(PaymentOutcome::Canceled))
        closePage(outcome);
}

void PaymentPageModel::done()
{
    // After a payment as well: whether it went through is the service's to say.
    if (const std::optional<PaymentOutcome> outcome = m_watch.finish(PaymentOutcome::Unknown))
        closePage(outcome);
}

void PaymentPageModel::leave()
{
    const bool afterGateway = m_watch.gatewayVisited();
    if (!m_watch.finish(PaymentOutcome::Unknown))
        return;
    closePage(afterGateway ? std::optional(PaymentOutcome::Unknown) : std::nullopt);
}

void PaymentPageModel::openExternally()
{
    if (const std::optional<QUrl> address = PaymentReturnWatch::paymentAddress(m_url))
        m_deps.openExternal(*address);
}

void PaymentPageModel::closePage(std::optional<PaymentOutcome> answer)
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT changed();
    if (answer)
        Q_EMIT answered(PaymentOutcomes::name(*answer).section(QLatin1Char('.'), 1));
    else
        Q_EMIT left();
}
