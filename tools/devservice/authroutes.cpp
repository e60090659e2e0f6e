/*
 * Serves sign-in for the dev service from memory: by password, through a provider, by registration
 * with an SMS code, and password reset. A client first gets a session cookie and its anti-forgery
 * token from bootstrap or an HTML page, then sends both with a POST to log in, which replaces the
 * session and adds a bearer token. The handlers share maps of accounts, sessions, bearers and
 * one-time codes, which live in memory, so a restart goes back to the accounts file. Later
 * requests are recognised by bearer first, then by cookie.
 */
#include "authroutes.h"

#include "httpkit.h"
#include "routekit.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrlQuery>
#include <algorithm>

namespace {

const QString sessionCookie = QStringLiteral("PHPSESSID");

// A missing key and a value that is not a string both give an empty string, so callers test for
// emptiness.
QString text(const QJsonObject &body, const char *key)
{
    return body.value(QLatin1String(key)).toString();
}

// Cuts each part at its first '=', so `a=1; PHPSESSID=x=y` gives `x=y`. Parts without a name or
// without '=' are passed over, and the first match wins.
QString cookieValue(const QHttpServerRequest &req, const QString &name)
{
    const QString header = QString::fromLatin1(req.value(QByteArrayLiteral("cookie")));
    for (const QString &part : header.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed() == name)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

// The 7 is the length of "Bearer " with its space. The scheme must be written in just that case;
// any other header gives an empty string.
QString bearerOf(const QHttpServerRequest &req)
{
    const QByteArray header = req.value(QByteArrayLiteral("authorization"));
    return header.startsWith("Bearer ") ? QString::fromLatin1(header.mid(7)).trimmed() : QString();
}

bool isPost(const QHttpServerRequest &req) { return req.method() == QHttpServerRequest::Method::Post; }

// Repeats the status in the body as `_status`. Registration and reset send many of their refusals
// with HTTP 200, and there the body is the one place that tells a 409 from a 422.
QJsonObject failureWithStatus(const QString &error, int status)
{
    QJsonObject body = HttpKit::failure(error);
    body.insert(QStringLiteral("_status"), status);
    return body;
}

// `ab` is too short and `a-b` holds a character outside the set, while `a_b` passes. Registration
// trims the name before it asks.
bool validUsername(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_]{3,32}$"));
    return form.match(name).hasMatch();
}

// A phone as the app sends it may be typed in groups: the service keys it by its digits alone.
QString normalPhone(const QString &phone)
{
    // Whitespace is what goes: `+1 555 010 0000` becomes `+15550100000`, and a leading '+' stays
    // part of the key.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return QString(phone).remove(blanks);
}

// Expects what normalPhone() returns, as a blank between groups would fail. The '+' is optional
// and not counted: `+15550100000` has 11 digits and passes.
bool validPhone(const QString &phone)
{
    static const QRegularExpression form(QStringLiteral("^\\+?[0-9]{10,13}$"));
    return form.match(phone).hasMatch();
}

} // namespace

// Made at the first call and kept until the process ends, so callers of shared() work on the same
// accounts and sessions.
AuthRoutes &AuthRoutes::shared()
{
    static AuthRoutes routes;
    return routes;
}

AuthRoutes::AuthRoutes()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Read once, so the code stays the same for the whole run and serves both registration and
    // password reset.
    m_smsCode = env.value(QStringLiteral("ZELVANE_DEV_SMS_CODE"), QStringLiteral("123456"));
    loadAccounts();
}

void AuthRoutes::loadAccounts()
{
    const QString custom = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELVANE_DEV_ACCOUNTS"));
    QFile file(custom.isEmpty() ? QStringLiteral(":/devservice/accounts.json") : custom);
    // The service still runs without accounts: password logins then fail with 401, oauthStart()
    // refuses, and registration can add the first account.
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "no sample accounts: cannot read " << file.fileName() << '\n';
        return;
    }
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("accounts")).toArray();
    for (const QJsonValue &entry : list) {
        QJsonObject profile = entry.toObject();
        Account account;
        // take() also removes the password from the profile, which matters because replies send
        // the whole profile as `user`.
        account.password = profile.take(QLatin1String("password")).toString();
        account.profile = profile;
        const QString name = text(profile, "username");
        // The key is the lower-case name, so each lookup has to lower its own as well. An entry
        // without a name or password is left out, and a later entry of the same name replaces the
        // earlier.
        if (!name.isEmpty() && !account.password.isEmpty())
            m_accounts.insert(name.toLower(), account);
        // Stays above each id read, also those of entries left out: ids 1, 7 and 3 leave it at 8,
        // unless it began higher. A registration therefore cannot take an id from the file.
        m_nextId = std::max(m_nextId, qint64(profile.value(QLatin1String("id")).toInteger()) + 1);
    }
}

// The handlers keep `this`, so the object must outlive their use by the server. The plain pages
// differ in their title alone; opening one is enough to get a session and its token.
void AuthRoutes::install(QHttpServer &server)
{
    server.route("/api/auth.php", [this](const QHttpServerRequest &req) { return authApi(req); });
    server.route("/api/password-reset.php", [this](const QHttpServerRequest &req) { return passwordReset(req); });
    server.route("/api/google-auth.php", [this](const QHttpServerRequest &req) { return oauthStart(req); });
    server.route("/app-oauth-done.php", [this](const QHttpServerRequest &req) { return page(req, QStringLiteral("Signed in")); });
    server.route("/browse", [this](const QHttpServerRequest &req) { return page(req, QStringLiteral("Browse")); });
    server.route("/following", [this](const QHttpServerRequest &req) { return page(req, QStringLiteral("Following")); });
    server.route("/login", [this](const QHttpServerRequest &req) { return page(req, QStringLiteral("Sign in")); });
    server.route("/register", [this](const QHttpServerRequest &req) { return page(req, QStringLiteral("Register")); });
    server.route("/forgot-password", [this](const QHttpServerRequest &req) { return page(req, QStringLiteral("Forgot password")); });
}

// nullopt means that the action is not one of these, so the caller can look elsewhere. A refusal,
// such as a 401 from login, is a response and ends the search.
std::optional<QHttpServerResponse> AuthRoutes::mobileAction(const QString &action, const QHttpServerRequest &req)
{
    if (action == QLatin1String("bootstrap"))
        return bootstrap(req);
    if (action == QLatin1String("login"))
        return login(req, true);
    if (action == QLatin1String("logout"))
        return logout(req);
    if (action == QLatin1String("me"))
        return me(req);
    if (action == QLatin1String("oauth_claim"))
        return oauthClaim(req);
    return std::nullopt;
}

// Gives the id of the caller's session, or starts one that has a token but no user yet. A cookie
// with an unknown id, as after a restart, is not adopted: a fresh id takes its place. `created`
// must not be null; it tells the caller that the cookie has to be sent.
QString AuthRoutes::sessionOf(const QHttpServerRequest &req, bool *created)
{
    const QString sid = cookieValue(req, sessionCookie);
    *created = sid.isEmpty() || !m_sessions.contains(sid);
    if (!*created)
        return sid;
    const QString fresh = RouteKit::randomHex(24);
    m_sessions.insert(fresh, Session{RouteKit::randomHex(24), QString()});
    return fresh;
}

// A known bearer wins over the cookie, and an unknown one falls back to the cookie instead of
// failing. A missing session reads as a default one, so the result is empty when nobody is signed
// in.
QString AuthRoutes::signedInUser(const QHttpServerRequest &req)
{
    const QString bearer = bearerOf(req);
    if (!bearer.isEmpty() && m_bearers.contains(bearer))
        return m_bearers.value(bearer);
    return m_sessions.value(cookieValue(req, sessionCookie)).username;
}

std::optional<QJsonObject> AuthRoutes::viewer(const QHttpServerRequest &req)
{
    const QString name = signedInUser(req);
    if (name.isEmpty())
        return std::nullopt;
    return account(name);
}

// Trims and lowers the name to match the map's keys, so ` Demo ` finds `demo`. The result is a
// copy of the profile; changes go through updateAccount().
std::optional<QJsonObject> AuthRoutes::account(const QString &username) const
{
    const auto it = m_accounts.constFind(username.trimmed().toLower());
    if (it == m_accounts.constEnd())
        return std::nullopt;
    return it->profile;
}

// Merges field by field: keys not named in `fields` keep their values, and unknown ones are added.
// The map's key is left alone, so `fields` must not bring a different `username`, or the profile
// and its key would part.
bool AuthRoutes::updateAccount(const QString &username, const QJsonObject &fields)
{
    const auto it = m_accounts.find(username.trimmed().toLower());
    if (it == m_accounts.end())
        return false;
    for (auto field = fields.begin(); field != fields.end(); ++field)
        it->profile.insert(field.key(), field.value());
    return true;
}

// The token belongs to the cookie's session, so a bearer alone does not pass. The header goes
// before the body's `csrf_token`: when a wrong header is sent, a right value in the body does not
// help. An empty token fails.
bool AuthRoutes::csrfValid(const QHttpServerRequest &req, const QJsonObject &body)
{
    const auto it = m_sessions.constFind(cookieValue(req, sessionCookie));
    if (it == m_sessions.constEnd())
        return false;
    const QString header = QString::fromLatin1(req.value(QByteArrayLiteral("x-csrf-token")));
    const QString sent = header.isEmpty() ? text(body, "csrf_token") : header;
    return !sent.isEmpty() && sent == it->csrf;
}

// `sid` counts only together with `setCookie`; the other callers may pass the old id or an empty
// string, and the client's cookie stays as it is.
QHttpServerResponse AuthRoutes::reply(const QJsonObject &body, int status, const QString &sid, bool setCookie)
{
    QHttpServerResponse r(QByteArray(HttpKit::jsonType), HttpKit::jsonBytes(body), QHttpServerResponder::StatusCode(status));
    // Replies can carry tokens and the state of a session, so no cache may keep them.
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    if (setCookie && !sid.isEmpty())
        r.addHeader(QByteArrayLiteral("Set-Cookie"), (sessionCookie + QLatin1Char('=') + sid).toLatin1() + "; Path=/; HttpOnly; SameSite=Lax");
    return r;
}

// Drops the old session and starts another, so the id and token from before the sign-in stop
// working and the client has to take the new cookie. `username` must be spelled as in the profile,
// because a password reset finds the bearers to end by comparing names exactly.
QHttpServerResponse AuthRoutes::signIn(const QString &username, const QString &oldSid, bool mobile)
{
    m_sessions.remove(oldSid);
    const QString sid = RouteKit::randomHex(24);
    const Session session{RouteKit::randomHex(24), username};
    m_sessions.insert(sid, session);
    const QString bearer = RouteKit::randomHex(24);
    m_bearers.insert(bearer, username);
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("user"), m_accounts.value(username.toLower()).profile},
                     {QStringLiteral("access_token"), bearer}};
    // The old token went with the old session. A mobile client gets the new one here; others fetch
    // it from bootstrap or a page.
    if (mobile)
        body.insert(QStringLiteral("csrf_token"), session.csrf);
    return reply(body, 200, sid, true);
}

// A repeated call with a live cookie gives the same token again and sends no cookie, so it does
// not disturb a session in use, signed in or not.
QHttpServerResponse AuthRoutes::bootstrap(const QHttpServerRequest &req)
{
    bool created = false;
    const QString sid = sessionOf(req, &created);
    const QString csrf = m_sessions.value(sid).csrf;
    return reply({{QStringLiteral("success"), true}, {QStringLiteral("csrf_token"), csrf}, {QStringLiteral("zelvane_csrf"), csrf}},
                 200, sid, created);
}

// Puts the session's token in `window.ZV.csrfToken`, the same value bootstrap gives for that
// cookie. The cookie is sent only for a new session, so opening a page leaves a signed-in client
// signed in.
QHttpServerResponse AuthRoutes::page(const QHttpServerRequest &req, const QString &title)
{
    bool created = false;
    const QString sid = sessionOf(req, &created);
    const QByteArray csrf = m_sessions.value(sid).csrf.toLatin1();
    const QByteArray html = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title.toHtmlEscaped().toUtf8()
        + " - Zelvane (dev)</title><script>window.ZV = { csrfToken: \"" + csrf + "\" };</script></head>"
                                                                                 "<body><h1>"
        + title.toHtmlEscaped().toUtf8() + "</h1></body></html>\n";
    QHttpServerResponse r(QByteArrayLiteral("text/html; charset=utf-8"), html);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    if (created)
        r.addHeader(QByteArrayLiteral("Set-Cookie"), (sessionCookie + QLatin1Char('=') + sid).toLatin1() + "; Path=/; HttpOnly; SameSite=Lax");
    return r;
}

QHttpServerResponse AuthRoutes::login(const QHttpServerRequest &req, bool mobile)
{
    const QString sid = cookieValue(req, sessionCookie);
    if (!isPost(req))
        return reply(failureWithStatus(QStringLiteral("Method not allowed"), 405), 405, sid, false);
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!csrfValid(req, body))
        return reply(failureWithStatus(QStringLiteral("Invalid security token"), 403), 403, sid, false);
    const QString username = text(body, "username").trimmed();
    const auto it = m_accounts.constFind(username.toLower());
    // An unknown name and a wrong password get the same answer, so it does not tell which names
    // exist.
    if (it == m_accounts.constEnd() || it->password != text(body, "password"))
        return reply(failureWithStatus(QStringLiteral("Invalid username or password"), 401), 401, sid, false);
    // The profile's spelling goes on, not the typed one: `DEMO` signs in as `demo` if the profile
    // says so.
    return signIn(text(it->profile, "username"), sid, mobile);
}

// Ends the cookie's session and the bearer sent with this request; other bearers of the same user
// stay valid. The token check comes first and needs a live session, so a second logout with the
// same cookie answers 403.
QHttpServerResponse AuthRoutes::logout(const QHttpServerRequest &req)
{
    const QString sid = cookieValue(req, sessionCookie);
    if (!isPost(req))
        return reply(failureWithStatus(QStringLiteral("Method not allowed"), 405), 405, sid, false);
    if (!csrfValid(req, HttpKit::jsonBody(req.body())))
        return reply(failureWithStatus(QStringLiteral("Invalid security token"), 403), 403, sid, false);
    m_bearers.remove(bearerOf(req));
    m_sessions.remove(sid);
    return reply({{QStringLiteral("success"), true}}, 200, sid, false);
}

QHttpServerResponse AuthRoutes::me(const QHttpServerRequest &req)
{
    const QString username = signedInUser(req);
    if (username.isEmpty())
        return reply(failureWithStatus(QStringLiteral("Not signed in"), 401), 401, QString(), false);
    return reply({{QStringLiteral("success"), true}, {QStringLiteral("user"), m_accounts.value(username.toLower()).profile}},
                 200, QString(), false);
}

// Walks through the accounts, since the map is keyed by name and the id is a profile field. A
// profile without an id counts as 0.
std::optional<QJsonObject> AuthRoutes::accountById(qint64 id) const
{
    for (const Account &account : m_accounts) {
        if (account.profile.value(QLatin1String("id")).toInteger() == id)
            return account.profile;
    }
    return std::nullopt;
}

QList<AuthRoutes::Account> AuthRoutes::accountsById() const
{
    QList<Account> accounts = m_accounts.values();
    // The account with id 1 is left out when there are others: ids 3, 1, 2 give 2, 3. A lone
    // account stays whatever its id, so that oauthStart() has a first one to take.
    if (accounts.size() > 1)
        accounts.removeIf([](const Account &a) { return a.profile.value(QLatin1String("id")).toInteger() == 1; });
    std::sort(accounts.begin(), accounts.end(), [](const Account &a, const Account &b) {
        return a.profile.value(QLatin1String("id")).toInteger() < b.profile.value(QLatin1String("id")).toInteger();
    });
    return accounts;
}

quint16 AuthRoutes::listenProvider(quint16 port)
{
    // Once the provider listens, later calls get its port, whatever port they ask for.
    if (m_providerPort != 0)
        return m_providerPort;
    // The server is kept when listening fails, so another call tries again without adding the
    // routes twice.
    if (!m_provider) {
        m_provider = new QHttpServer(QCoreApplication::instance());
        m_provider->route("/o/authorize", [this](const QHttpServerRequest &req) { return providerAuthorize(req); });
        m_provider->route("/o/choose", [this](const QHttpServerRequest &req) { return providerChoose(req); });
    }
    m_providerPort = m_provider->listen(QHostAddress(QStringLiteral("127.0.0.2")), port);
    // When the wanted port cannot be had, port 0 lets the system choose one. If that fails too,
    // m_providerPort stays 0 and oauthStart() does without a provider.
    if (m_providerPort == 0 && port != 0)
        m_providerPort = m_provider->listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    return m_providerPort;
}

// Makes sense only after listenProvider() has returned a port other than 0; oauthStart() checks
// that before it asks.
QString AuthRoutes::providerBase() const
{
    return QStringLiteral("http://127.0.0.2:%1").arg(m_providerPort);
}

namespace {

// Quotes are escaped too, so the result also fits inside a double-quoted attribute.
QByteArray html(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

} // namespace

// The site's start: off to the provider, remembering where to come back to.
QHttpServerResponse AuthRoutes::oauthStart(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    // The start and the way back share one path and differ by `action` alone.
    if (action == QLatin1String("callback"))
        return oauthCallback(req);
    // Without accounts there is nobody to sign in, and the branch without a provider takes the
    // first of the list, which must not be empty.
    if (action != QLatin1String("start") || m_accounts.isEmpty())
        return reply(failureWithStatus(QStringLiteral("Unknown action"), 400), 400, QString(), false);
    const QByteArray host = req.value(QByteArrayLiteral("host"));
    // The address the client used for the site is stored under the state, so providerChoose() can
    // send the browser back to the same host and port.
    const QString site = QStringLiteral("http://") + QString::fromLatin1(host.isEmpty() ? QByteArrayLiteral("127.0.0.1") : host);
    const QString state = RouteKit::randomHex(24);
    m_oauthStates.insert(state, site);
    if (m_providerPort == 0) {
        // No provider running: the first sample account is the one that "signed in".
        const QString code = RouteKit::randomHex(24);
        m_oauthCodes.insert(code, text(accountsById().first().profile, "username"));
        return RouteKit::redirectTo("/api/google-auth.php?action=callback&state=" + state.toLatin1() + "&code=" + code.toLatin1());
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("state"), state);
    // `mode` only changes the wording of the chooser: `register` shows "sign up", anything else
    // "sign in".
    query.addQueryItem(QStringLiteral("mode"), HttpKit::queryValue(req.url(), QStringLiteral("mode")));
    QUrl to(providerBase() + QStringLiteral("/o/authorize"));
    to.setQuery(query);
    return RouteKit::redirectTo(to.toEncoded());
}

// The provider's account chooser: one link per sample account.
QHttpServerResponse AuthRoutes::providerAuthorize(const QHttpServerRequest &req)
{
    const QString state = HttpKit::queryValue(req.url(), QStringLiteral("state"));
    // The state must come from oauthStart(). It is looked up but not used up here, so the chooser
    // can be reloaded until the callback removes it.
    if (!m_oauthStates.contains(state))
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("unknown sign-in\n"),
                                   QHttpServerResponder::StatusCode::BadRequest);
    QByteArray body = "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                      "<title>Choose an account - Sign-in provider (dev)</title>"
                      "<style>body{font-family:sans-serif;background:#f4f6fb;color:#202124;margin:0;padding:32px}"
                      "main{max-width:420px;margin:auto;background:#fff;border-radius:12px;padding:24px;box-shadow:0 2px 8px #0002}"
                      "a{display:block;padding:12px 14px;margin:8px 0;border:1px solid #dadce0;border-radius:8px;color:#202124;text-decoration:none}"
                      "a:hover{background:#f1f3f4}small{color:#5f6368}</style></head><body><main>"
                      "<h2>Choose an account</h2><p><small>to continue to Zelvane (";
    body += html(HttpKit::queryValue(req.url(), QStringLiteral("mode")) == QLatin1String("register") ? QStringLiteral("sign up") : QStringLiteral("sign in"));
    body += ")</small></p>";
    for (const Account &account : accountsById()) {
        const QString name = text(account.profile, "username");
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("state"), state);
        query.addQueryItem(QStringLiteral("account"), name);
        QUrl link(QStringLiteral("/o/choose"));
        link.setQuery(query);
        // The link is encoded twice for two readers: QUrlQuery escapes the values for the address,
        // then html() turns the `&` between them into `&amp;` for the attribute.
        body += "<a id=\"account-" + html(name) + "\" href=\"" + html(QString::fromLatin1(link.toEncoded())) + "\">"
            + html(text(account.profile, "display_name")) + "<br><small>" + html(name) + "@example.test</small></a>";
    }
    body += "</main></body></html>\n";
    QHttpServerResponse r(QByteArrayLiteral("text/html; charset=utf-8"), body);
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

// An account was picked: back to the site with a one-time code.
QHttpServerResponse AuthRoutes::providerChoose(const QHttpServerRequest &req)
{
    const QString state = HttpKit::queryValue(req.url(), QStringLiteral("state"));
    // Lowered to match the keys of m_accounts; the code below then stands for the name as the
    // profile spells it.
    const QString account = HttpKit::queryValue(req.url(), QStringLiteral("account")).toLower();
    const auto site = m_oauthStates.constFind(state);
    if (site == m_oauthStates.constEnd() || !m_accounts.contains(account))
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("unknown sign-in\n"),
                                   QHttpServerResponder::StatusCode::BadRequest);
    const QString code = RouteKit::randomHex(24);
    m_oauthCodes.insert(code, text(m_accounts.value(account).profile, "username"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("callback"));
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("code"), code);
    QUrl to(*site + QStringLiteral("/api/google-auth.php"));
    to.setQuery(query);
    return RouteKit::redirectTo(to.toEncoded());
}

// The provider's way back: the site turns the code into its own one-time token on the finish page.
QHttpServerResponse AuthRoutes::oauthCallback(const QHttpServerRequest &req)
{
    const QString state = HttpKit::queryValue(req.url(), QStringLiteral("state"));
    // take() uses the code up even if the state proves wrong. The next line removes the state
    // before it looks at the name, so each of the two serves a single callback and reloading it
    // answers 400.
    const QString username = m_oauthCodes.take(HttpKit::queryValue(req.url(), QStringLiteral("code")));
    if (!m_oauthStates.remove(state) || username.isEmpty())
        return reply(failureWithStatus(QStringLiteral("Invalid or expired sign-in"), 400), 400, QString(), false);
    // A new token takes the place of the code, and the client trades it for a session through the
    // `oauth_claim` action.
    const QString token = RouteKit::randomHex(24);
    m_oauthTokens.insert(token, username);
    return RouteKit::redirectTo("/app-oauth-done.php?token=" + token.toLatin1());
}

QHttpServerResponse AuthRoutes::oauthClaim(const QHttpServerRequest &req)
{
    const QString sid = cookieValue(req, sessionCookie);
    if (!isPost(req))
        return reply(failureWithStatus(QStringLiteral("Method not allowed"), 405), 405, sid, false);
    const QString token = text(HttpKit::jsonBody(req.body()), "token").trimmed();
    const QString username = m_oauthTokens.take(token); // one time only
    if (token.isEmpty() || username.isEmpty())
        return reply(failureWithStatus(QStringLiteral("Invalid or expired sign-in"), 400), 400, sid, false);
    // From here on it is an ordinary mobile login: new session, new bearer, and the anti-forgery
    // token in the body.
    return signIn(username, sid, true);
}

// Compares with the profile's text as it stands, so callers pass the number through normalPhone()
// first. An empty number matches nobody; otherwise it would find the first account that has no
// phone.
QString AuthRoutes::accountByPhone(const QString &phone) const
{
    for (const Account &account : m_accounts) {
        if (!phone.isEmpty() && text(account.profile, "phone") == phone)
            return text(account.profile, "username");
    }
    return {};
}

void AuthRoutes::sendSms(const QString &phone, const QString &why) const
{
    // The dev service's stand-in for an SMS gateway: the fixed development code, on the console.
    QTextStream(stderr) << "SMS to " << phone << " (" << why << "): code " << m_smsCode << '\n';
}

QHttpServerResponse AuthRoutes::authApi(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    const QString sid = cookieValue(req, sessionCookie);
    // These three do their own checks of method and token, so they branch off before the shared
    // ones below, which serve the two registration steps.
    if (action == QLatin1String("me"))
        return me(req);
    if (action == QLatin1String("login"))
        return login(req, false);
    if (action == QLatin1String("logout"))
        return logout(req);
    if (action != QLatin1String("register_send_otp") && action != QLatin1String("register_complete"))
        return reply(failureWithStatus(QStringLiteral("Unknown action"), 400), 400, sid, false);
    if (!isPost(req))
        return reply(failureWithStatus(QStringLiteral("Method not allowed"), 405), 405, sid, false);
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!csrfValid(req, body))
        return reply(failureWithStatus(QStringLiteral("Invalid security token"), 403), 403, sid, false);
    // Both steps normalise the number, so it may be typed in groups in one and without blanks in
    // the other and still find the same entry.
    const QString phone = normalPhone(text(body, "phone"));

    if (action == QLatin1String("register_send_otp")) {
        const Pending pending{text(body, "username").trimmed(), phone, text(body, "password"), text(body, "email").trimmed()};
        if (!validUsername(pending.username))
            return reply(failureWithStatus(QStringLiteral("Username must be 3 to 32 letters, digits or _"), 422), 200, sid, false);
        if (m_accounts.contains(pending.username.toLower()))
            return reply(failureWithStatus(QStringLiteral("Username is taken"), 409), 200, sid, false);
        if (!validPhone(phone))
            return reply(failureWithStatus(QStringLiteral("Invalid phone number"), 422), 200, sid, false);
        if (!accountByPhone(phone).isEmpty())
            return reply(failureWithStatus(QStringLiteral("Phone number is already registered"), 409), 200, sid, false);
        if (pending.password.size() < 6)
            return reply(failureWithStatus(QStringLiteral("Password must be at least 6 characters"), 422), 200, sid, false);
        // No account exists yet; the data waits under the phone number for the code. A second
        // request for that number replaces the first, so the latest name and password count.
        m_pending.insert(phone, pending);
        sendSms(phone, QStringLiteral("registration"));
        return reply({{QStringLiteral("success"), true}}, 200, sid, false);
    }

    // Only the phone and the code are read from this request. The name, password and email are
    // those that passed the checks in the first step.
    const auto pending = m_pending.constFind(phone);
    if (pending == m_pending.constEnd() || text(body, "code").trimmed() != m_smsCode)
        return reply(failureWithStatus(QStringLiteral("Invalid code"), 422), 200, sid, false);
    Account account;
    account.password = pending->password;
    // The id is handed out and then raised: with m_nextId at 8 the account gets 8 and the next one
    // 9. The display name starts as the username.
    account.profile = {{QStringLiteral("id"), m_nextId++},
                       {QStringLiteral("username"), pending->username},
                       {QStringLiteral("display_name"), pending->username},
                       {QStringLiteral("email"), pending->email},
                       {QStringLiteral("phone"), pending->phone},
                       {QStringLiteral("bio"), QString()}};
    m_accounts.insert(pending->username.toLower(), account);
    // Copied before the erase, because `pending` points into the entry that goes.
    const QString username = pending->username;
    m_pending.erase(pending);
    return signIn(username, sid, false);
}

// Three steps, each opening the next: `sms_request` notes the phone, `sms_verify` trades the right
// code for a token, and `reset` spends the token on a new password. All three are POSTs that need
// the session's anti-forgery token, though nobody has to be signed in.
QHttpServerResponse AuthRoutes::passwordReset(const QHttpServerRequest &req)
{
    const QString action = HttpKit::queryValue(req.url(), QStringLiteral("action"));
    const QString sid = cookieValue(req, sessionCookie);
    if (!isPost(req))
        return reply(failureWithStatus(QStringLiteral("Method not allowed"), 405), 405, sid, false);
    const QJsonObject body = HttpKit::jsonBody(req.body());
    if (!csrfValid(req, body))
        return reply(failureWithStatus(QStringLiteral("Invalid security token"), 403), 403, sid, false);
    const QString phone = normalPhone(text(body, "phone"));

    if (action == QLatin1String("sms_request")) {
        // The same answer for unknown numbers: nobody learns who has an account.
        const QString username = accountByPhone(phone);
        if (!username.isEmpty()) {
            m_resetCodesSent.insert(phone, username);
            sendSms(phone, QStringLiteral("password reset"));
        }
        return reply({{QStringLiteral("success"), true}}, 200, sid, false);
    }
    if (action == QLatin1String("sms_verify")) {
        if (!m_resetCodesSent.contains(phone) || text(body, "code").trimmed() != m_smsCode)
            return reply(failureWithStatus(QStringLiteral("Invalid code"), 422), 200, sid, false);
        const QString token = RouteKit::randomHex(24);
        // take() ends the wait for a code, so the same code cannot give a second token without a
        // new `sms_request`.
        m_resetTokens.insert(token, m_resetCodesSent.take(phone));
        return reply({{QStringLiteral("success"), true}, {QStringLiteral("token"), token}}, 200, sid, false);
    }
    if (action == QLatin1String("reset")) {
        const QString password = text(body, "password");
        // The token is only looked up here and taken after the password has passed, so someone who
        // mistypes the confirmation can try again with the same token.
        if (!m_resetTokens.contains(text(body, "token")))
            return reply(failureWithStatus(QStringLiteral("Reset link expired"), 410), 200, sid, false);
        if (password.size() < 6 || password != text(body, "confirm_password"))
            return reply(failureWithStatus(QStringLiteral("Passwords must match and have at least 6 characters"), 422), 200, sid, false);
        const QString username = m_resetTokens.take(text(body, "token"));
        // operator[] would add an account for an unknown name; the name here came from an existing
        // profile through accountByPhone().
        m_accounts[username.toLower()].password = password;
        // Every session of the account ends with the old password.
        for (auto it = m_bearers.begin(); it != m_bearers.end();)
            it = it.value() == username ? m_bearers.erase(it) : std::next(it);
        return reply({{QStringLiteral("success"), true}}, 200, sid, false);
    }
    return reply(failureWithStatus(QStringLiteral("Unknown action"), 400), 400, sid, false);
}
