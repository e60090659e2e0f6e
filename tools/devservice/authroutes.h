#pragma once

#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <optional>

// The sign-in side of the dev service: the anti-forgery token (mobile bootstrap and the site pages),
// sign-in and sign-out on the mobile API and the older /api/auth.php, the current user, registration
// with an SMS code, password reset by SMS and the external sign-in hand-over.
//
// Sessions live in memory: a PHPSESSID cookie carries the anti-forgery token and the signed-in
// user; a bearer token signs in too. The sample accounts come from data/accounts.json (or the file
// named by ZELVANE_DEV_ACCOUNTS); the SMS code is fixed (ZELVANE_DEV_SMS_CODE, default 123456) and
// "sent" by printing it on stderr.
class AuthRoutes
{
public:
    static AuthRoutes &shared();

    // Routes of the older endpoints and the pages that carry the token.
    void install(QHttpServer &server);
    // The external sign-in provider: its pages on a second loopback origin (127.0.0.2), where a
    // sample account is picked and the browser goes back to the site with a code. The port, or 0.
    quint16 listenProvider(quint16 port);
    QString providerBase() const;
    // The provider's server once it listens (other pages of that origin join it), else none.
    QHttpServer *providerServer() const { return m_providerPort != 0 ? m_provider : nullptr; }
    // The mobile API's sign-in actions; none for any other action.
    std::optional<QHttpServerResponse> mobileAction(const QString &action, const QHttpServerRequest &req);
    // The user name signed in on the request's session or bearer token; empty when none.
    QString currentUser(const QHttpServerRequest &req) { return signedInUser(req); }

    // The user name of the request's sign-in (bearer or session), "" when signed out.
    QString userOf(const QHttpServerRequest &req) { return signedInUser(req); }
    // The anti-forgery token of the request's session, from the header or the form field.
    bool tokenValid(const QHttpServerRequest &req, const QString &formToken)
    {
        return csrfValid(req, QJsonObject{{QStringLiteral("csrf_token"), formToken}});
    }
    // The account's public profile; empty for an unknown name.
    QJsonObject profileOf(const QString &username) const { return m_accounts.value(username.toLower()).profile; }

    struct Account
    {
        QJsonObject profile; // as the service shows a user
        QString password;
    };

    // For the other routes: the signed-in sample account of a request (none when signed out), and
    // whether a write carries its session's anti-forgery token.
    std::optional<QJsonObject> viewer(const QHttpServerRequest &req);
    bool writeAllowed(const QHttpServerRequest &req, const QJsonObject &body) { return csrfValid(req, body); }
    // A sample account's profile by user name (any case).
    std::optional<QJsonObject> account(const QString &username) const;
    std::optional<QJsonObject> accountById(qint64 id) const;
    // Writes `fields` over the account's profile (the own profile editor, the picture uploads).
    bool updateAccount(const QString &username, const QJsonObject &fields);
    // The signed-in user's name for a request (cookie session or bearer token), empty when none.
    QString signedInUser(const QHttpServerRequest &req);
    // The request's anti-forgery token (header, else the body's `csrf_token`) is its session's.
    bool csrfValid(const QHttpServerRequest &req, const QJsonObject &body);

private:
    struct Session
    {
        QString csrf;
        QString username; // empty while signed out
    };
    struct Pending
    {
        QString username, phone, password, email;
    };

    AuthRoutes();
    void loadAccounts();

    // The request's session, made when it has none; `created` tells the caller to set the cookie.
    QString sessionOf(const QHttpServerRequest &req, bool *created);
    QHttpServerResponse reply(const QJsonObject &body, int status, const QString &sid, bool setCookie);
    // A new session for a sign-in, so a token from before it cannot be replayed.
    QHttpServerResponse signIn(const QString &username, const QString &oldSid, bool mobile);

    QHttpServerResponse bootstrap(const QHttpServerRequest &req);
    QHttpServerResponse login(const QHttpServerRequest &req, bool mobile);
    QHttpServerResponse logout(const QHttpServerRequest &req);
    QHttpServerResponse me(const QHttpServerRequest &req);
    QHttpServerResponse oauthClaim(const QHttpServerRequest &req);
    QHttpServerResponse oauthStart(const QHttpServerRequest &req);
    QHttpServerResponse providerAuthorize(const QHttpServerRequest &req);
    QHttpServerResponse providerChoose(const QHttpServerRequest &req);
    QHttpServerResponse oauthCallback(const QHttpServerRequest &req);
    QList<Account> accountsById() const;
    QHttpServerResponse page(const QHttpServerRequest &req, const QString &title);
    QHttpServerResponse authApi(const QHttpServerRequest &req);
    QHttpServerResponse passwordReset(const QHttpServerRequest &req);

    QString accountByPhone(const QString &phone) const;
    void sendSms(const QString &phone, const QString &why) const;

    QHash<QString, Account> m_accounts; // by user name in lower case
    QHash<QString, Session> m_sessions; // by session id
    QHash<QString, QString> m_bearers; // token to user name
    QHash<QString, Pending> m_pending; // registrations by phone
    QHash<QString, QString> m_resetCodesSent; // phone to user name
    QHash<QString, QString> m_resetTokens; // token to user name
    QHash<QString, QString> m_oauthTokens; // one-time token to user name
    QHash<QString, QString> m_oauthStates; // state of a started sign-in to the site address it returns to
    QHash<QString, QString> m_oauthCodes; // provider's one-time code to user name
    QHttpServer *m_provider = nullptr; // made with its first listen, owned by the application
    quint16 m_providerPort = 0;
    QString m_smsCode;
    qint64 m_nextId = 2001;
};
