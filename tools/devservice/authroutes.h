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
    // The mobile API's sign-in actions; none for any other action.
    std::optional<QHttpServerResponse> mobileAction(const QString &action, const QHttpServerRequest &req);

    struct Account
    {
        QJsonObject profile; // as the service shows a user
        QString password;
    };

    // The profile of the user the request is signed in as; none when it is signed out.
    std::optional<QJsonObject> signedInProfile(const QHttpServerRequest &req);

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
    QString signedInUser(const QHttpServerRequest &req);
    bool csrfValid(const QHttpServerRequest &req, const QJsonObject &body);
    QHttpServerResponse reply(const QJsonObject &body, int status, const QString &sid, bool setCookie);
    // A new session for a sign-in, so a token from before it cannot be replayed.
    QHttpServerResponse signIn(const QString &username, const QString &oldSid, bool mobile);

    QHttpServerResponse bootstrap(const QHttpServerRequest &req);
    QHttpServerResponse login(const QHttpServerRequest &req, bool mobile);
    QHttpServerResponse logout(const QHttpServerRequest &req);
    QHttpServerResponse me(const QHttpServerRequest &req);
    QHttpServerResponse oauthClaim(const QHttpServerRequest &req);
    QHttpServerResponse oauthStart(const QHttpServerRequest &req);
    QHttpServerResponse page(const QHttpServerRequest &req, const QString &title);
    QHttpServerResponse authApi(const QHttpServerRequest &req);
    QHttpServerResponse passwordReset(const QHttpServerRequest &req);

    QString accountByPhone(const QString &phone) const;
    void sendSms(const QString &phone, const QString &why) const;

    QHash<QString, Account> m_accounts; // by user name in lower case
    QHash<QString, Session> m_sessions; // by session id
    QHash<QString, QString> m_bearers;  // token to user name
    QHash<QString, Pending> m_pending;  // registrations by phone
    QHash<QString, QString> m_resetCodesSent; // phone to user name
    QHash<QString, QString> m_resetTokens;    // token to user name
    QHash<QString, QString> m_oauthTokens;    // one-time token to user name
    QString m_smsCode;
    qint64 m_nextId = 2001;
};
