#pragma once

#include "apireply.h"
#include "replytimeouts.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
class PersistentCookieJar;
class QNetworkReply;

// Lets a caller abandon a request; the request then fails as cancelled. It also hears how far the
// request's body has gone out.
class RequestCanceller : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel() { Q_EMIT cancelled(); }
Q_SIGNALS:
    void cancelled();
    void uploadProgress(qint64 sent, qint64 total);
};

// The one HTTP client of the app: base address, default headers, time-outs, the cookie jar, the
// bearer token and the calls of the mobile API. Replies below 500 come back to the caller whatever
// their status; 500 and above, time-outs and transport failures are raised as NetworkError.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static ApiClient &instance();

    explicit ApiClient(QObject *parent = nullptr);
    ~ApiClient() override;

    // Opens the cookie jar (migrating and restoring it as needed), loads the saved token and builds
    // the HTTP client. Runs once; later calls return at once.
    QCoro::Task<> init();
    bool initialized() const { return m_initialized; }

    bool mobileApi() const { return m_mobileApi; }
    void setMobileApi(bool value) { m_mobileApi = value; }

    std::optional<QString> accessToken() const { return m_accessToken; }
    // A blank token, or one that is not a token (anything but visible ASCII, control characters
    // above all: they would end the Authorization header and start another), clears the token.
    QCoro::Task<> setAccessToken(std::optional<QString> token);
    // The token as it goes out (trimmed), or "" when `token` is blank or no token at all.
    static QString usableToken(const QString &token);
    QCoro::Task<> clearAccessToken();

    // The shared HTTP call with the status rule and the credential steps (cookies, bearer, token
    // adoption and the cookie backup), which apply to requests to the site only.
    QCoro::Task<ApiReply> send(ApiRequest request, QPointer<RequestCanceller> canceller = {});
    // Ends every request on its way now, as cancelled: each caller has resumed (with a Cancelled
    // NetworkError) and freed its reply before this returns. The client goes on serving new calls.
    // Its destruction does the same and refuses calls made meanwhile.
    void endRequests();

    QCoro::Task<ApiReply> mobileGet(QString action, QueryParams query = {});
    // The request mobileGet sends.
    static ApiRequest mobileRequest(QString action, QueryParams query);
    // A reply's body as send decodes it into ApiReply::body; safe on any thread.
    static QJsonValue decodeBody(const QByteArray &bytes, const QByteArray &contentType);
    // A write without a token (ServiceContext::withoutTokens): the body as given, no anti-forgery token.
    QCoro::Task<ApiReply> mobilePost(QString action, QJsonObject body);
    // The reply body as a map (ReplyReader::map): anything but a JSON object reads as an empty one.
    QCoro::Task<QJsonObject> getJson(QString path, HttpHeaders headers = {}, QueryParams query = {});
    QCoro::Task<QJsonObject> postJson(QString path, QJsonObject body, HttpHeaders headers = {}, QueryParams query = {});

    QCoro::Task<QList<QNetworkCookie>> cookiesForSite();
    // Deletes every cookie and the cookie backup; the bearer token stays.
    QCoro::Task<> clearSessionLocal();

    PersistentCookieJar *cookieJar() const { return m_jar; }
    QNetworkAccessManager *network() const { return m_network; }

    // The default headers, in order: User-Agent, X-ZV-App, Accept.
    static HttpHeaders defaultHeaders();
    // Later headers replace earlier ones of the same name, compared without regard to case.
    static HttpHeaders mergeHeaders(const HttpHeaders &base, const HttpHeaders &overrides);
    // "a=1&b=2", every name and value fully percent-encoded ('+' and ' ' included).
    static QString encodeQuery(const QueryParams &query);

    static constexpr const char *mobilePath = "/api/mobile.php";
    static constexpr const char *accessTokenKey = "zv_mobile_access_token";
    static constexpr const char *cookieBackupKey = "zv_cookie_backup_v1";
    static constexpr const char *cookieDirName = "zv_cookies_v2";
    // The keychain entry of the key that seals the jar and its backup at rest (SealedFile); without a
    // keychain both stay files of mode 0600.
    static constexpr const char *jarKeyName = "zv_cookie_key_v1";

    // `connect`: until the request has gone out; `receive`: the longest silence between two arrivals;
    // `total`: the whole request, so a reply that trickles in never outlasts it (connect + receive
    // when not given).
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive,
                     std::optional<std::chrono::milliseconds> total = std::nullopt);
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    std::chrono::milliseconds receiveTimeout() const { return m_receiveTimeout; }
    std::chrono::milliseconds totalTimeout() const { return m_totalTimeout; }

    // Where the jar lives and where its backup is kept.
    QString jarBaseDirectory() const { return m_baseDir; }
    QString cookieBackupPath() const;

Q_SIGNALS:
    void initFinished();

private:
    // The jar's key from the keychain, made there on first use; empty when no keychain answers.
    static QCoro::Task<QByteArray> jarKey();
    // A backup as it is kept: sealed with the jar's key when there is one.
    QByteArray sealedBackup(const QByteArray &plain) const;
    void sealClearBackup();
    void openJar();
    QStringList olderJarDirectories() const;
    void migrateOlderJars();
    void dropCookiesOfLateReply(const QNetworkReply *reply);
    void restoreCookieBackupIfNeeded(bool hasToken);
    void backupCookies();
    void afterSiteReply(const ApiReply &reply);

    QNetworkAccessManager *m_network = nullptr;
    // The at-most-once writes on their way, each on a manager of its own (endRequests ends them too).
    QList<QNetworkReply *> m_onceReplies;
    bool m_closing = false; // being destroyed: no new request goes out
    PersistentCookieJar *m_jar = nullptr;
    QByteArray m_jarKey;
    QString m_baseDir;
    // Whether the jar's file was there before this start: a jar in use (signed out included) takes
    // nothing from the older ones.
    bool m_jarInUse = false;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_mobileApi = true;
    std::optional<QString> m_accessToken;
    QByteArray m_lastBackup;
    // Moves on with every clearSessionLocal: a reply to a request sent before it belongs to the
    // session that was cleared and must not bring that session back.
    quint64 m_sessionGeneration = 0;
    std::chrono::milliseconds m_connectTimeout = ReplyTimeouts::Limits{}.connect;
    std::chrono::milliseconds m_receiveTimeout = ReplyTimeouts::Limits{}.receive;
    std::chrono::milliseconds m_totalTimeout = ReplyTimeouts::Limits{}.total;
};
