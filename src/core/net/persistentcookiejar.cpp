#include "persistentcookiejar.h"

#include "core/config/appconfig.h"
#include "core/net/cookiebackup.h"
#include "core/storage/appdirs.h"
#include "core/storage/filecommitqueue.h"
#include "core/storage/sealedfile.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QUrl>

namespace {
// A cookie whose expiry has passed: the service's way of deleting it. Session cookies never expire here.
bool expired(const QNetworkCookie &cookie)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() <= QDateTime::currentDateTimeUtc();
}

bool domainMatches(const QNetworkCookie &cookie, const QString &host)
{
    QString domain = cookie.domain().toLower();
    const QString h = host.toLower();
    if (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
        return h == domain || h.endsWith(QLatin1Char('.') + domain);
    }
    return h == domain;
}

bool pathMatches(const QNetworkCookie &cookie, const QString &requestPath)
{
    QString cookiePath = cookie.path();
    if (cookiePath.isEmpty() || cookiePath == QLatin1String("/"))
        return true;
    const QString path = requestPath.isEmpty() ? QStringLiteral("/") : requestPath;
    if (!path.startsWith(cookiePath))
        return false;
    return path.size() == cookiePath.size() || cookiePath.endsWith(QLatin1Char('/'))
        || path.at(cookiePath.size()) == QLatin1Char('/');
}

bool sameIdentity(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return a.name() == b.name() && a.domain().compare(b.domain(), Qt::CaseInsensitive) == 0
        && a.path() == b.path();
}
} // namespace

PersistentCookieJar::PersistentCookieJar(QString directory, QObject *parent, QByteArray key)
    : QNetworkCookieJar(parent)
    , m_directory(std::move(directory))
    , m_key(std::move(key))
{
    if (m_directory.isEmpty())
        return;
    AppDirs::ensurePrivateDir(m_directory);
    load();
}

PersistentCookieJar::PersistentCookieJar(QString directory, ReadOnly)
    : m_directory(std::move(directory))
    , m_readOnly(true)
{
    if (!m_directory.isEmpty())
        load();
}

std::unique_ptr<PersistentCookieJar> PersistentCookieJar::openReadOnly(const QString &directory)
{
    return std::unique_ptr<PersistentCookieJar>(new PersistentCookieJar(directory, ReadOnly{}));
}

bool PersistentCookieJar::existsIn(const QString &directory)
{
    return FileCommitQueue::instance().read(directory + QLatin1Char('/') + fileName()).has_value();
}

void PersistentCookieJar::load()
{
    auto bytes = FileCommitQueue::instance().read(m_directory + QLatin1Char('/') + fileName());
    if (!bytes)
        return;
    const bool sealed = SealedFile::isSealed(*bytes);
    if (sealed) {
        // Without its key (none this run, or another one) it is left as it is, like a damaged file.
        bytes = SealedFile::open(*bytes, m_key);
        if (!bytes) {
            m_damaged = true;
            return;
        }
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        m_damaged = true;
        return;
    }
    QList<QNetworkCookie> cookies;
    for (const QJsonValue &entry : doc.array()) {
        if (!entry.isString())
            continue;
        const auto parsed = QNetworkCookie::parseCookies(entry.toString().toUtf8());
        // A stored cookie always carries its domain; one without is not ours to guess. The same rules
        // as the backup's: a name or value that would change what a Cookie header says is dropped.
        if (parsed.size() != 1 || parsed.first().domain().isEmpty())
            continue;
        const QNetworkCookie &cookie = parsed.first();
        if (CookieBackup::isValidName(cookie.name()) && CookieBackup::isValidValue(cookie.value())
            && CookieBackup::isValidPath(cookie.path()) && !expired(cookie))
            cookies << cookie;
    }
    setAllCookies(cookies);
    // A clear jar of an older version is sealed as soon as there is a key.
    if (!sealed && !m_key.isEmpty() && !m_readOnly)
        persist();
}

bool PersistentCookieJar::persist()
{
    if (m_directory.isEmpty() || m_readOnly)
        return false;
    QJsonArray entries;
    for (const QNetworkCookie &cookie : allCookies())
        entries.append(QString::fromUtf8(cookie.toRawForm(QNetworkCookie::Full)));
    // Staged at once, synced and put in place by the queue's thread: a reply's cookies never wait
    // for the disk.
    QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    if (!m_key.isEmpty()) {
        // Never in the clear when it was to be sealed.
        bytes = SealedFile::seal(bytes, m_key);
        if (bytes.isEmpty())
            return false;
    }
    const bool ok = FileCommitQueue::instance().write(m_directory + QLatin1Char('/') + fileName(), bytes);
    if (ok)
        m_damaged = false;
    return ok;
}

QList<QNetworkCookie> PersistentCookieJar::cookiesForUrl(const QUrl &url) const
{
    if (!AppConfig::isSiteHost(url))
        return {};
    const bool secureChannel = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QList<QNetworkCookie> result;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!domainMatches(cookie, url.host()) || !pathMatches(cookie, url.path()))
            continue;
        if ((cookie.isSecure() && !secureChannel) || expired(cookie))
            continue;
        result << cookie;
    }
    // Longer paths first, as browsers send them.
    std::stable_sort(result.begin(), result.end(), [](const QNetworkCookie &a, const QNetworkCookie &b) {
        return a.path().size() > b.path().size();
    });
    return result;
}

bool PersistentCookieJar::validateCookie(const QNetworkCookie &cookie, const QUrl &url) const
{
    return AppConfig::isSiteHost(url) && domainMatches(cookie, url.host());
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    if (!AppConfig::isSiteHost(url))
        return false;
    bool added = false;
    QList<QNetworkCookie> all = allCookies();
    for (QNetworkCookie cookie : cookies) {
        cookie.normalize(url);
        if (!validateCookie(cookie, url))
            continue;
        // One that has expired already deletes the cookie it names.
        all.removeIf([&](const QNetworkCookie &c) { return sameIdentity(c, cookie); });
        if (!expired(cookie))
            all << cookie;
        added = true;
    }
    if (added) {
        setAllCookies(all);
        persist();
    }
    return added;
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie &cookie)
{
    QList<QNetworkCookie> all = allCookies();
    all.removeIf([&](const QNetworkCookie &c) { return sameIdentity(c, cookie); });
    all << cookie;
    setAllCookies(all);
    persist();
    return true;
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    QList<QNetworkCookie> all = allCookies();
    if (all.removeIf([&](const QNetworkCookie &c) { return sameIdentity(c, cookie); }) == 0)
        return false;
    setAllCookies(all);
    persist();
    return true;
}

QList<QNetworkCookie> PersistentCookieJar::cookiesForSite() const
{
    return cookiesForUrl(QUrl(AppConfig::siteUrl() + QLatin1Char('/')));
}

bool PersistentCookieJar::saveForSite(const QList<QNetworkCookie> &cookies)
{
    const QUrl site(AppConfig::siteUrl() + QLatin1Char('/'));
    QList<QNetworkCookie> hostScoped = cookies;
    for (QNetworkCookie &cookie : hostScoped) {
        // A domain equal to the site's host means a host-only cookie: keep it one, so a later
        // Set-Cookie of the same name replaces it instead of standing beside it.
        if (cookie.domain().compare(site.host(), Qt::CaseInsensitive) == 0)
            cookie.setDomain(QString());
    }
    return setCookiesFromUrl(hostScoped, site);
}

bool PersistentCookieJar::deleteAll()
{
    setAllCookies({});
    return persist();
}
