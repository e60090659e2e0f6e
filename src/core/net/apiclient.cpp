#include "apiclient.h"

#include "core/async/zvstart.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/storage/appdirs.h"
#include "cookiebackup.h"
#include "core/json/jsonreader.h"
#include "networkerror.h"
#include "persistentcookiejar.h"
#include "replytimeouts.h"
#include "replyreader.h"
#include "servicecontext.h"
#include "siterequest.h"
#include "webaddress.h"
#include "core/storage/filecommitqueue.h"
#include "core/storage/secretstore.h"
#include "core/storage/sealedfile.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QCoroSignal>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include "core/diag/steptrace.h"
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <cstring>
#include <memory>

QByteArray ApiReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

QUrl requestUrl(const QString &path, const QueryParams &query)
{
    // Anything with a scheme of its own is an address, not a path on the site.
    const bool absolute = !path.startsWith(QLatin1Char('/')) && !QUrl(path).scheme().isEmpty();
    QUrl url(absolute ? path
                      : AppConfig::siteUrl() + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path),
             QUrl::StrictMode);
    if (!query.isEmpty()) {
        const QString existing = url.query(QUrl::FullyEncoded);
        const QString added = ApiClient::encodeQuery(query);
        url.setQuery(existing.isEmpty() ? added : existing + QLatin1Char('&') + added, QUrl::StrictMode);
    }
    return url;
}

NetworkError::Kind transportKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return NetworkError::Kind::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::Kind::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return NetworkError::Kind::ConnectionError;
    default:
        return NetworkError::Kind::Other;
    }
}

// Network-layer and proxy errors (codes below 200): the transfer itself broke, whatever the status.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

// Failures that show a request never reached the service: no connection was made.
bool neverReachedTheService(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// A request body that can be read once and never rewound. Qt's HTTP connection sends a request
// again when its connection closes before the reply; it rewinds the body first, and with this body
// it cannot: the request fails instead of reaching the service a second time.
class OneShotBody : public QIODevice
{
public:
    OneShotBody(QByteArray bytes, QObject *parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(m_bytes.size()) - m_read);
        if (n <= 0)
            return m_read >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace

ApiClient &ApiClient::instance()
{
    static ApiClient client;
    return client;
}

ApiClient::ApiClient(QObject *parent)
    : QObject(parent)
{
}

ApiClient::~ApiClient()
{
    // A request still on its way would wait for good: the manager deletes its reply without a
    // finish, and the caller's coroutine, with everything it holds, would never resume.
    // Not after the application has gone (the one client of the program, a static): whoever waits
    // may be gone too, and the program ends its requests before that (see the host).
    m_closing = true;
    if (QCoreApplication::instance())
        endRequests();
}

void ApiClient::endRequests()
{
    if (!m_network)
        return;
    QList<QPointer<QNetworkReply>> open;
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        open << reply;
    for (QNetworkReply *reply : std::as_const(m_onceReplies))
        open << reply;
    for (const QPointer<QNetworkReply> &reply : std::as_const(open)) {
        if (reply && !reply->isFinished())
            reply->abort();
        // The waiting caller hears of the finish through a queued call: deliver it now, so it resumes
        // (and deletes its reply) before this returns, not on a later turn of the loop.
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
}

void ApiClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive,
                            std::optional<std::chrono::milliseconds> total)
{
    m_connectTimeout = connect;
    m_receiveTimeout = receive;
    m_totalTimeout = total.value_or(connect + receive);
}

HttpHeaders ApiClient::defaultHeaders()
{
    const QByteArray version(AppConfig::version);
    return {
        {"User-Agent", "ZelvaneApp/" + version + " (Qt; +" + AppConfig::siteUrl().toUtf8() + ")"},
        {"X-ZV-App", "zelvane-qt/" + version},
        {"Accept", "application/json"},
    };
}

HttpHeaders ApiClient::mergeHeaders(const HttpHeaders &base, const HttpHeaders &overrides)
{
    HttpHeaders merged = base;
    for (const auto &header : overrides) {
        auto same = [&](const auto &h) { return h.first.compare(header.first, Qt::CaseInsensitive) == 0; };
        const auto it = std::find_if(merged.begin(), merged.end(), same);
        if (it != merged.end())
            *it = header;
        else
            merged << header;
    }
    return merged;
}

QString ApiClient::encodeQuery(const QueryParams &query)
{
    QStringList parts;
    parts.reserve(query.size());
    for (const auto &[name, value] : query)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return parts.join(QLatin1Char('&'));
}

QString ApiClient::cookieBackupPath() const
{
    if (m_baseDir.isEmpty())
        return {};
    return m_baseDir + QLatin1Char('/') + QLatin1String(cookieBackupKey) + QStringLiteral(".json");
}

QCoro::Task<> ApiClient::init()
{
    if (m_initialized)
        co_return;
    if (m_initializing) {
        co_await qCoro(this, &ApiClient::initFinished);
        co_return;
    }
    m_initializing = true;

    try {
        m_jarKey = co_await jarKey();
    } catch (...) {
        // No keychain: the jar stays a private file.
        ZvLog::swallowed(lcApi(), "the cookie jar's key could not be had from the keychain");
    }
    openJar();
    migrateOlderJars();

    try {
        QString key = QLatin1String(accessTokenKey);
        const auto saved = co_await SecretStore::instance().read(std::move(key));
        const QString token = saved ? usableToken(*saved) : QString();
        if (!token.isEmpty()) {
            m_accessToken = token;
        } else if (saved && !saved->trimmed().isEmpty()) {
            // Not a token: signed out, and it goes.
            qCWarning(lcApi) << "the saved access token holds characters no token has: signed out";
            QString stale = QLatin1String(accessTokenKey);
            co_await SecretStore::instance().remove(std::move(stale));
        }
    } catch (...) {
        // No token then.
        ZvLog::swallowed(lcApi(), "the saved access token could not be read", QtWarningMsg);
    }

    restoreCookieBackupIfNeeded(m_accessToken.has_value());
    sealClearBackup();

    m_network = new QNetworkAccessManager(this);
    m_network->setCookieJar(m_jar);
    m_jar->setParent(m_network);
    m_network->setAutoDeleteReplies(false);

    m_initialized = true;
    m_initializing = false;
    Q_EMIT initFinished();
}

void ApiClient::openJar()
{
    // Only the private data directory: the documents folder is the user's own, often synced, and the
    // temporary directory is shared, so neither gets the session.
    const QString base = AppDirs::current().privateData;
    if (!base.isEmpty()) {
        const QString dir = base + QLatin1Char('/') + QLatin1String(cookieDirName);
        if (AppDirs::ensurePrivateDir(dir)) {
            m_baseDir = base;
            m_jarInUse = PersistentCookieJar::existsIn(dir);
            m_jar = new PersistentCookieJar(dir, this, m_jarKey);
            return;
        }
    }
    // Nowhere to keep it: the session lives for this run only.
    m_jar = new PersistentCookieJar(QString(), this);
}

QStringList ApiClient::olderJarDirectories() const
{
    // Where earlier versions kept the jar, newest first. They are only read.
    const AppDirs dirs = AppDirs::current();
    QStringList candidates;
    if (!dirs.privateData.isEmpty())
        candidates << dirs.privateData + QStringLiteral("/zv_cookies");
    if (!dirs.documents.isEmpty())
        candidates << dirs.documents + QLatin1Char('/') + QLatin1String(cookieDirName)
                   << dirs.documents + QStringLiteral("/zv_cookies");
    candidates.removeDuplicates();
    QStringList existing;
    for (const QString &dir : std::as_const(candidates)) {
        if (!m_jar->directory().isEmpty() && QDir(dir).canonicalPath() == QDir(m_jar->directory()).canonicalPath())
            continue;
        if (PersistentCookieJar::existsIn(dir))
            existing << dir;
    }
    return existing;
}

void ApiClient::migrateOlderJars()
{
    // Only a new jar takes the session over: one emptied by a sign-out stays empty, and the older jars
    // are never written to.
    if (m_jarInUse || !m_jar->cookiesForSite().isEmpty())
        return;
    for (const QString &dir : olderJarDirectories()) {
        const QList<QNetworkCookie> old = PersistentCookieJar::openReadOnly(dir)->cookiesForSite();
        if (old.isEmpty())
            continue;
        m_jar->saveForSite(old);
        backupCookies();
        return;
    }
}

void ApiClient::restoreCookieBackupIfNeeded(bool hasToken)
{
    if (!CookieBackup::shouldRestore(hasToken, m_jar->cookiesForSite()))
        return;
    const QString path = cookieBackupPath();
    if (path.isEmpty())
        return;
    auto bytes = FileCommitQueue::instance().read(path);
    if (bytes && SealedFile::isSealed(*bytes))
        bytes = SealedFile::open(*bytes, m_jarKey);
    if (!bytes || bytes->isEmpty())
        return;
    const auto cookies = CookieBackup::decode(*bytes);
    if (!cookies || cookies->isEmpty())
        return;
    m_jar->saveForSite(*cookies);
}

void ApiClient::backupCookies()
{
    const QList<QNetworkCookie> cookies = m_jar->cookiesForSite();
    // An empty jar never overwrites a stored backup.
    if (cookies.isEmpty())
        return;
    const QString path = cookieBackupPath();
    if (path.isEmpty())
        return;
    const QByteArray bytes = CookieBackup::encode(cookies);
    if (bytes == m_lastBackup)
        return;
    const QByteArray kept = sealedBackup(bytes);
    if (!kept.isEmpty() && FileCommitQueue::instance().write(path, kept))
        m_lastBackup = bytes;
}

QByteArray ApiClient::sealedBackup(const QByteArray &plain) const
{
    // Never in the clear when it was to be sealed: empty when sealing fails.
    return m_jarKey.isEmpty() ? plain : SealedFile::seal(plain, m_jarKey);
}

void ApiClient::sealClearBackup()
{
    const QString path = cookieBackupPath();
    if (m_jarKey.isEmpty() || path.isEmpty())
        return;
    const auto bytes = FileCommitQueue::instance().read(path);
    if (!bytes || bytes->isEmpty() || SealedFile::isSealed(*bytes))
        return;
    const QByteArray kept = sealedBackup(*bytes);
    if (!kept.isEmpty())
        FileCommitQueue::instance().write(path, kept);
}

QCoro::Task<QByteArray> ApiClient::jarKey()
{
    SecretStore &store = SecretStore::instance();
    QString name = QLatin1String(jarKeyName);
    const SecretStore::KeychainRead read = co_await store.readKeychain(name);
    if (!read.answered)
        co_return QByteArray();
    if (read.value) {
        const QByteArray key = QByteArray::fromBase64(read.value->toLatin1());
        if (key.size() == SealedFile::keySize)
            co_return key;
    }
    // None yet (or not a key): a new one, used only once the keychain holds it.
    const QByteArray fresh = SealedFile::newKey();
    if (fresh.isEmpty())
        co_return QByteArray();
    QString again = QLatin1String(jarKeyName);
    if (!co_await store.writeKeychain(std::move(again), QString::fromLatin1(fresh.toBase64())))
        co_return QByteArray();
    co_return fresh;
}

void ApiClient::dropCookiesOfLateReply(const QNetworkReply *reply)
{
    const auto cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    for (QNetworkCookie cookie : cookies) {
        cookie.normalize(reply->url());
        m_jar->deleteCookie(cookie);
    }
}

void ApiClient::afterSiteReply(const ApiReply &reply)
{
    // Written before the caller sees the reply, so a sign-out that follows always comes later.
    backupCookies();
    if (!reply.body.isObject())
        return;
    const QJsonValue token = reply.body.toObject().value(QLatin1String("access_token"));
    if (token.isString() && !usableToken(token.toString()).isEmpty())
        // Not awaited: the token in memory is already set.
        zvStart(setAccessToken(token.toString()), lcApi(), "keeping the access token");
}

QString ApiClient::usableToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    const bool visibleAscii = std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F;
    });
    return visibleAscii ? trimmed : QString();
}

QCoro::Task<> ApiClient::setAccessToken(std::optional<QString> token)
{
    const QString trimmed = usableToken(token.value_or(QString()));
    QString key = QLatin1String(accessTokenKey);
    if (trimmed.isEmpty()) {
        m_accessToken.reset();
        co_await SecretStore::instance().remove(std::move(key));
        co_return;
    }
    m_accessToken = trimmed;
    QString value = trimmed;
    co_await SecretStore::instance().write(std::move(key), std::move(value));
}

QCoro::Task<> ApiClient::clearAccessToken()
{
    std::optional<QString> none;
    co_await setAccessToken(std::move(none));
}

QCoro::Task<ApiReply> ApiClient::send(ApiRequest request, QPointer<RequestCanceller> canceller)
{
    const auto refuseWhileClosing = [this] {
        if (m_closing)
            throw NetworkError(NetworkError::Kind::Cancelled, QStringLiteral("request cancelled"));
    };
    refuseWhileClosing();
    co_await init();
    refuseWhileClosing();

    const QUrl url = requestUrl(request.path, request.query);
    if (!WebAddress::isWebAddress(url))
        throw NetworkError(NetworkError::Kind::Other, QStringLiteral("not an http or https address"));
    const bool site = AppConfig::isSiteOrigin(url);

    HttpHeaders headers = mergeHeaders(defaultHeaders(), request.headers);
    if (!request.contentType.isEmpty())
        headers = mergeHeaders({{"Content-Type", request.contentType}}, headers);
    if (site && m_accessToken)
        headers = mergeHeaders(headers, {{"Authorization", "Bearer " + m_accessToken->toUtf8()}});

    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : std::as_const(headers)) {
        // Qt writes header values as they are: a line break from outside (a token a page handed
        // out) would end this header and start others, or another request on the connection.
        const bool control = std::any_of(value.cbegin(), value.cend(), [](char c) {
            return (uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7F;
        });
        if (control)
            throw NetworkError(NetworkError::Kind::Other, QStringLiteral("a header holds a control character"));
        networkRequest.setRawHeader(name, value);
    }
    // Credentialed requests never follow a redirect to another origin.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                site ? QNetworkRequest::SameOriginRedirectPolicy
                                     : QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setTransferTimeout(0);

    // The dedicated calls, not sendCustomRequest: only they report when the request has gone out.
    QNetworkReply *started = nullptr;
    const QByteArray verb = request.method.toUpper();
    // An at-most-once write has a manager, and so a connection, of its own: a kept-alive connection
    // that the service has closed meanwhile would fail it (its body cannot be sent twice) though it
    // never arrived. It goes over HTTP/1.1, whose re-sending the body stops. Goes with its reply.
    std::unique_ptr<QNetworkAccessManager> own;
    const bool once = request.atMostOnce && verb != "GET" && verb != "HEAD";
    if (once) {
        own = std::make_unique<QNetworkAccessManager>();
        own->setCookieJar(m_jar);
        m_jar->setParent(m_network);
        own->setAutoDeleteReplies(false);
        networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto *body = new OneShotBody(request.body, nullptr);
        started = verb == "POST" ? own->post(networkRequest, body)
            : verb == "PUT"      ? own->put(networkRequest, body)
                                 : own->sendCustomRequest(networkRequest, verb, body);
        body->setParent(started);
        m_onceReplies << started;
    } else if (verb == "GET")
        started = m_network->get(networkRequest);
    else if (verb == "POST")
        started = m_network->post(networkRequest, request.body);
    else if (verb == "PUT")
        started = m_network->put(networkRequest, request.body);
    else if (verb == "DELETE" && request.body.isEmpty())
        started = m_network->deleteResource(networkRequest);
    else if (verb == "HEAD")
        started = m_network->head(networkRequest);
    else
        started = m_network->sendCustomRequest(networkRequest, verb, request.body);
    std::unique_ptr<QNetworkReply> reply(started);
    const auto forgetOnce = qScopeGuard([this, started] { m_onceReplies.removeOne(started); });
    if (StepTrace::enabled())
        StepTrace::note(QStringLiteral("request %1 %2 out").arg(url.path(), url.query()));
    const quint64 generation = m_sessionGeneration;
    QNetworkReply *raw = reply.get();

    // Our own time-outs, not Qt's transfer time-out: that one would also end an upload that is slow but moving.
    ReplyTimeouts timeouts(raw, {m_connectTimeout, m_receiveTimeout, m_totalTimeout});
    bool cancelled = false;
    if (canceller) {
        connect(canceller.data(), &RequestCanceller::cancelled, raw, [&] {
            cancelled = true;
            raw->abort();
        });
        connect(raw, &QNetworkReply::uploadProgress, canceller.data(), &RequestCanceller::uploadProgress);
    }

    // Bounded: a reply announced or arriving larger than the request allows is ended where it stands
    // and what came of it let go.
    bool tooLarge = false;
    const qint64 maxBytes = request.maxReplyBytes;
    const auto checkSize = [&, raw, maxBytes](qint64 received, qint64 announced) {
        if (!tooLarge && (received > maxBytes || announced > maxBytes)) {
            tooLarge = true;
            raw->abort();
        }
    };
    connect(raw, &QNetworkReply::downloadProgress, raw, checkSize);
    connect(raw, &QNetworkReply::metaDataChanged, raw, [&, raw, checkSize] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });

    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    timeouts.stop();
    if (tooLarge)
        throw NetworkError(NetworkError::Kind::BadResponse, QStringLiteral("reply larger than %1 bytes").arg(maxBytes));
    const std::optional<NetworkError::Kind> failure = cancelled ? NetworkError::Kind::Cancelled : timeouts.expired();
    if (StepTrace::enabled())
        StepTrace::note(QStringLiteral("request %1 %2 back").arg(url.path(), url.query()));
    const bool sameSession = generation == m_sessionGeneration;
    if (site && !sameSession)
        dropCookiesOfLateReply(raw);

    // An at-most-once write that may have reached the service and has no whole reply: its outcome
    // is not known. Not so when no connection was made, or its connection time ran out first.
    const auto lostAfterGoingOut = [&](std::optional<NetworkError::Kind> kind) {
        if (!once || kind == NetworkError::Kind::Cancelled || kind == NetworkError::Kind::ConnectTimeout
            || neverReachedTheService(raw->error()))
            return;
        throw NetworkError(NetworkError::Kind::ReplyLost,
                           QStringLiteral("no reply after the write went out: %1").arg(raw->errorString()));
    };
    if (failure) {
        lostAfterGoingOut(failure);
        const QString what = *failure == NetworkError::Kind::Cancelled ? QStringLiteral("request cancelled")
                                                                       : QStringLiteral("request timed out");
        throw NetworkError(*failure, what);
    }
    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(raw->error()) || !statusAttribute.isValid()) {
        lostAfterGoingOut(transportKind(raw->error()));
        if (raw->error() == QNetworkReply::NoError)
            throw NetworkError(NetworkError::Kind::BadResponse, QStringLiteral("reply without a status"));
        throw NetworkError(transportKind(raw->error()), raw->errorString());
    }
    const int status = statusAttribute.toInt();
    if (status >= 500)
        throw NetworkError(NetworkError::Kind::BadResponse, QStringLiteral("server error %1").arg(status), status);

    ApiReply result;
    result.status = status;
    result.url = raw->url();
    result.bytes = raw->readAll();
    for (const auto &pair : raw->rawHeaderPairs())
        result.headers << std::make_pair(pair.first, pair.second);
    if (request.decodeBody)
        result.body = decodeBody(result.bytes, result.header("Content-Type"));

    if (site && sameSession)
        afterSiteReply(result);
    co_return result;
}

QJsonValue ApiClient::decodeBody(const QByteArray &bytes, const QByteArray &contentType)
{
    if (bytes.isEmpty())
        return QJsonValue(QJsonValue::Null);
    if (contentType.toLower().contains("json")) {
        try {
            return JsonReader::parse(bytes);
        } catch (const JsonReader::FormatError &) {
            // A reply that says JSON but isn't (or was cut short) reaches the caller as text.
            ZvLog::swallowed(lcApi(), "a reply said JSON and was not");
        }
    }
    return QJsonValue(QString::fromUtf8(bytes));
}

ApiRequest ApiClient::mobileRequest(QString action, QueryParams query)
{
    QueryParams params{{QStringLiteral("action"), action}};
    for (const auto &entry : query) {
        if (entry.first == QLatin1String("action"))
            params.first().second = entry.second;
        else
            params << entry;
    }
    ApiRequest request;
    request.path = QLatin1String(mobilePath);
    request.query = params;
    request.headers = SiteRequest::headers();
    return request;
}

QCoro::Task<ApiReply> ApiClient::mobileGet(QString action, QueryParams query)
{
    co_return co_await send(mobileRequest(std::move(action), std::move(query)));
}

QCoro::Task<ApiReply> ApiClient::mobilePost(QString action, QJsonObject body)
{
    return ServiceContext(*this).withoutTokens().write(ServiceWrite::mobile(action, WriteBody::json(body)));
}

QCoro::Task<QJsonObject> ApiClient::getJson(QString path, HttpHeaders headers, QueryParams query)
{
    ApiRequest request;
    request.path = std::move(path);
    request.headers = std::move(headers);
    request.query = std::move(query);
    const ApiReply reply = co_await send(std::move(request));
    co_return ReplyReader::map(reply);
}

QCoro::Task<QJsonObject> ApiClient::postJson(QString path, QJsonObject body, HttpHeaders headers, QueryParams query)
{
    ApiRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.headers = std::move(headers);
    request.query = std::move(query);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.contentType = "application/json";
    request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
    const ApiReply reply = co_await send(std::move(request));
    co_return ReplyReader::map(reply);
}

QCoro::Task<QList<QNetworkCookie>> ApiClient::cookiesForSite()
{
    co_await init();
    co_return m_jar ? m_jar->cookiesForSite() : QList<QNetworkCookie>();
}

QCoro::Task<> ApiClient::clearSessionLocal()
{
    ++m_sessionGeneration;
    if (m_jar)
        m_jar->deleteAll();
    const QString path = cookieBackupPath();
    if (!path.isEmpty())
        FileCommitQueue::instance().remove(path);
    m_lastBackup.clear();
    co_return;
}
