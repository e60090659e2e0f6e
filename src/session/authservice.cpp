/*
 * Signs users in and out, reads the current account, registers accounts and resets passwords over
 * HTTP, and obtains the anti-forgery token that goes with the writes. The public methods pass one
 * shared record, holding the client and the token, to free coroutines that do the work.
 * bootstrap() looks for a token in the mobile API and then in the site's pages, and on the way
 * sets the client's mobile flag; login and logout read that flag to pick an endpoint, so they
 * bootstrap first. Replies are judged by their JSON body, after which a sign-in adopts the access
 * token and renews the anti-forgery token.
 */
#include "authservice.h"

#include "core/diag/zvlog.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/replyreader.h"
#include "core/net/servicecontext.h"
#include "core/net/servicewrite.h"
#include "core/net/tokensource.h"
#include "core/net/siterequest.h"
#include "core/json/jsonreader.h"

#include <QRegularExpression>
#include <exception>

// The calls below are free coroutines over the shared record: they never reach back into an
// AuthService, which may be gone before its requests come back.

struct AuthService::Shared
{
    // Borrowed, not owned: the record stays alive for the running calls, but the client does not,
    // so it has to outlast them as well as the service.
    ApiClient *client = nullptr;
    // An empty string can be held here too; bootstrap() treats it like no token at all.
    std::optional<QString> csrfToken;
};

using Shared = std::shared_ptr<AuthService::Shared>;

namespace {

const QString userKey = QStringLiteral("user");

QByteArray siteHeader() { return SiteRequest::origin(); }

QByteArray pageHeader(const QString &page) { return SiteRequest::referer(page); }

// Looks the value up in the client's default headers, so that writes to the older endpoints carry
// the same one; when the list lacks it, the header value is empty.
QByteArray appHeader()
{
    for (const auto &[name, value] : ApiClient::defaultHeaders()) {
        if (name == "X-ZV-App")
            return value;
    }
    return {};
}

// The reply body as a map; anything that is not one (a list, a page, broken JSON) reads as empty.
QJsonObject mapOf(const ApiReply &reply) { return ReplyReader::map(reply); }

bool hasUser(const QJsonObject &body) { return body.value(userKey).isObject(); }

// All three conditions count: a 200 reply with an error body is no sign-in, and neither is a
// success without a user object.
bool signedIn(const ApiReply &reply, const QJsonObject &body)
{
    return reply.status == 200 && ReplyReader::success(body) && hasUser(body);
}

QString errorOr(const QJsonObject &body, const QString &fallback) { return ReplyReader::error(body, fallback); }

// The status the older endpoints put in the body, when it is a whole number.
std::optional<int> bodyStatus(const QJsonObject &body)
{
    const QJsonValue v = body.value(QLatin1String("_status"));
    // toInteger() gives 0 for a number that is not whole, so comparing it with the double finds
    // fractions: 403 equals 403.0 and passes, while 403.5 is compared with 0 and gives none. A
    // missing field is not a double and gives none as well.
    if (!v.isDouble() || v.toDouble() != double(v.toInteger()))
        return std::nullopt;
    return int(v.toInteger());
}

// A reply without a string token leaves the held one as it is.
void takeReplyToken(const Shared &s, const QJsonObject &body)
{
    const QJsonValue token = body.value(QLatin1String("csrf_token"));
    if (token.isString())
        s->csrfToken = token.toString();
}

// A reply without a usable access token leaves the client's present one in place. usableToken()
// only decides here; what is handed on is the string as it was received.
QCoro::Task<> adoptAccessToken(ApiClient *client, QJsonObject body)
{
    const QJsonValue token = body.value(QLatin1String("access_token"));
    if (!token.isString() || ApiClient::usableToken(token.toString()).isEmpty())
        co_return;
    std::optional<QString> value = token.toString();
    co_await client->setAccessToken(std::move(value));
}

// Asks the pages one after another and stops at the first that yields a token. A failed request or
// a page without a token only moves on to the next; the throw comes after the last one. The record
// is written on success only, so a failure leaves the held token unchanged.
QCoro::Task<QString> refreshFromSite(Shared s)
{
    ApiClient *client = s->client;
    co_await client->init();
    static const QStringList pages{QStringLiteral("/browse"), QStringLiteral("/"), QStringLiteral("/following"),
                                   QStringLiteral("/login")};
    // Separates "no connection" from "no token on the pages". Four requests that all fail in
    // transport leave it false and the error is marked offline; three such failures and one page
    // that answers without a token make it true, and the error is not marked.
    bool answered = false;
    for (const QString &path : pages) {
        ApiRequest request;
        request.path = path;
        request.headers = {{"Accept", "text/html"}, {"Origin", siteHeader()}, {"Referer", siteHeader()}};
        QPointer<RequestCanceller> none;
        std::optional<QString> token;
        try {
            const ApiReply reply = co_await client->send(std::move(request), std::move(none));
            answered = true;
            token = AuthService::extractCsrf(QString::fromUtf8(reply.bytes));
        } catch (...) {
            const ZvError failure = ZvError::fromCurrentException();
            // A page that answered with a server error was reached all the same.
            answered = answered || failure.hasStatus() || !failure.isNetwork();
            ZvLog::swallowed(lcSession(), "a page gave no anti-forgery token");
            continue; // the next page may do
        }
        if (token) {
            // Stored before the co_return, which may move the text out of the local. The patterns
            // of extractCsrf() need at least one character, so what is stored here is not empty.
            s->csrfToken = *token;
            co_return *token;
        }
    }
    ApiException failure(QStringLiteral("Could not obtain security token"));
    // No page answered at all: what failed is the connection, and the sign-in screens say so.
    if (!answered)
        failure.markOffline();
    throw failure;
}

// Takes the held token, then the mobile API's, then one from the site's pages. Asking the mobile
// API also settles the client's mobile flag: true on success, false on a 404 or an exception,
// unchanged on other replies. The early return with a held token skips that, which is why login()
// and logout() force a refresh.
QCoro::Task<QString> bootstrap(Shared s, bool forceRefresh)
{
    if (!forceRefresh && s->csrfToken && !s->csrfToken->isEmpty()) {
        // A copy: QCoro moves from whatever lvalue is co_returned, which would empty the held token.
        const QString held = *s->csrfToken;
        co_return held;
    }
    ApiClient *client = s->client;
    try {
        QString action = QStringLiteral("bootstrap");
        const ApiReply reply = co_await client->mobileGet(std::move(action));
        const QJsonObject body = mapOf(reply);
        if (reply.status == 200 && ReplyReader::success(body)) {
            // Set before the token is looked at: a mobile API that answers without a token still
            // counts as present, and only the token then comes from the site's pages.
            client->setMobileApi(true);
            std::optional<QString> token = JsonReader::optString(body, u"csrf_token");
            if (!token)
                token = JsonReader::optString(body, u"zelvane_csrf");
            // Assigned even when there is no value, so an older token does not survive a bootstrap
            // that brought none; refreshFromSite() then fills the record if it can.
            s->csrfToken = token;
            if (token && !token->isEmpty())
                co_return *token;
        } else if (reply.status == 404) {
            client->setMobileApi(false);
        }
    } catch (...) {
        // Transport, 5xx or a token of the wrong kind: this site has no usable mobile API.
        ZvLog::swallowed(lcSession(), "no anti-forgery token from the mobile API");
        client->setMobileApi(false);
    }
    // Stands after the try block because C++ does not allow co_await inside a catch handler. An
    // exception from here reaches the caller.
    QString token = co_await refreshFromSite(s);
    co_return token;
}

// After a sign-in the token is renewed for the new session; that renewal never fails the sign-in.
QCoro::Task<> renewQuietly(Shared s)
{
    // When the renewal fails, the record keeps the token it had, since refreshFromSite() writes
    // only what it found.
    try {
        co_await refreshFromSite(s);
    } catch (...) {
        ZvLog::swallowed(lcSession(), "the anti-forgery token was not renewed");
    }
}

// Looks the user up by username and copies the profile's fields over the given user. A failed
// request, or a reply without a user object, gives the user back unchanged, so callers need no
// handling of their own.
QCoro::Task<ZvUser> enrichProfile(ApiClient *client, ZvUser user)
{
    try {
        co_await client->init();
        ApiRequest request;
        request.path = QStringLiteral("/api/user.php");
        request.query = {{QStringLiteral("action"), QStringLiteral("profile")}, {QStringLiteral("username"), user.username()}};
        HttpHeaders headers{{"Origin", siteHeader()}, {"Referer", siteHeader()}, {"Accept", "application/json"}};
        // Picked by position, so the order of the client's default headers matters here.
        headers << ApiClient::defaultHeaders().first(); // User-Agent
        request.headers = headers;
        QPointer<RequestCanceller> none;
        const ApiReply reply = co_await client->send(std::move(request), std::move(none));
        const QJsonObject body = mapOf(reply);
        // The user object alone decides; neither the status nor the success flag is consulted.
        if (hasUser(body)) {
            const ZvUser profile = ZvUser::fromJson(body.value(userKey).toObject());
            ZvUser::Changes changes;
            // An empty display name is left out of the changes, so that it cannot replace the name
            // the user already has. The fields below are assigned without such a check.
            if (!profile.displayName().isEmpty())
                changes.displayName = profile.displayName();
            changes.avatarUrl = profile.avatarUrl();
            changes.bannerUrl = profile.bannerUrl();
            changes.email = profile.email();
            changes.phone = profile.phone();
            changes.bio = profile.bio();
            changes.donateLink = profile.donateLink();
            co_return user.copyWith(changes);
        }
    } catch (...) {
        // The profile only completes the user; without it the user stands as it is.
        ZvLog::swallowed(lcSession(), "the profile did not complete the user");
    }
    co_return user;
}

// The shared record as the write helper's token source: it lives as long as a write that holds it.
class SharedTokens final : public TokenSource
{
public:
    explicit SharedTokens(Shared s)
        : m_shared(std::move(s))
    {
    }
    // Both overrides work on the shared record, so a token renewed during a write is also the one
    // the service holds afterwards.
    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) override { return bootstrap(m_shared, forceRefresh); }
    QCoro::Task<QString> refreshCsrfFromSite() override { return refreshFromSite(m_shared); }

private:
    Shared m_shared;
};

std::shared_ptr<TokenSource> tokensOf(const Shared &s) { return std::make_shared<SharedTokens>(s); }

// A write to the older endpoints, answered as a map. `page` is the site page it is made from.
QCoro::Task<QJsonObject> siteWrite(Shared s, QString path, QString action, QString page, QJsonObject fields,
                                   ServiceWrite::Token token)
{
    ServiceWrite write;
    write.path = std::move(path);
    write.action = std::move(action);
    // The page only shapes the Referer; logout() passes an empty one.
    write.headers = {{"Origin", siteHeader()}, {"Referer", pageHeader(page)}, {"X-ZV-App", appHeader()}};
    write.body = WriteBody::json(fields);
    write.token = token;
    // Registration and the password reset (their fresh tokens) go once more when the refusal names
    // the token; a sign-in or sign-out never.
    if (token == ServiceWrite::Token::Fresh)
        write.repeat = ServiceWrite::Repeat::ErrorNamingTokenOrSecurity;
    const ApiReply reply = co_await ServiceWrite::send(s->client, tokensOf(s), std::move(write));
    // The HTTP status is dropped here. Callers judge the body alone and take the status for their
    // exceptions from bodyStatus().
    co_return mapOf(reply);
}

// Sign-in and sign-out through the mobile API. Their callers have just fetched a fresh token (its
// bootstrap also tells which road the site has): the write goes with that token in hand.
QCoro::Task<ApiReply> mobileWrite(Shared s, QString action, QJsonObject fields)
{
    ServiceWrite write = ServiceWrite::mobile(action, WriteBody::json(fields));
    write.token = ServiceWrite::Token::Held;
    // Returns the whole reply, not just its body, because the callers need the status: login()
    // requires 200 and logout() looks for 404.
    co_return co_await ServiceWrite::send(s->client, tokensOf(s), std::move(write));
}

QCoro::Task<ZvUser> login(Shared s, QString username, QString password)
{
    ApiClient *client = s->client;
    // Forced even when a token is held, since the mobile flag read below is settled by this call.
    // If no token can be had it throws, and the password is never sent.
    co_await bootstrap(s, true);
    // Only the username is trimmed; blanks in a password may belong to it.
    QJsonObject body{{QStringLiteral("username"), username.trimmed()},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("remember"), true}};
    const QString failed = QStringLiteral("Login failed");

    // One road is taken, not both: a sign-in refused by the mobile API is not tried again at the
    // older endpoint.
    if (client->mobileApi()) {
        const ApiReply reply = co_await mobileWrite(s, QStringLiteral("login"), std::move(body));
        const QJsonObject answer = mapOf(reply);
        if (!signedIn(reply, answer))
            throw ApiException(errorOr(answer, failed), reply.status);
        // Goes before the renewal: should that fail quietly, the token from this reply is the one
        // that stays held.
        takeReplyToken(s, answer);
        co_await adoptAccessToken(client, answer);
        co_await renewQuietly(s);
        co_return ZvUser::fromJson(answer.value(userKey).toObject());
    }

    const QJsonObject answer = co_await siteWrite(s, QStringLiteral("/api/auth.php"), QStringLiteral("login"),
                                                  QStringLiteral("/login"), std::move(body), ServiceWrite::Token::Held);
    // siteWrite() gives only the body, so signedIn() with its status check cannot be used; the
    // success flag and the user object decide.
    if (!ReplyReader::success(answer) || !hasUser(answer))
        throw ApiException(errorOr(answer, failed), bodyStatus(answer));
    co_await adoptAccessToken(client, answer);
    // On this road the reply's own anti-forgery token is not read; the new one comes from this
    // renewal.
    co_await renewQuietly(s);
    co_return ZvUser::fromJson(answer.value(userKey).toObject());
}

// A failure on the way is kept instead of thrown, so that the local state is cleared first in
// every case; it is raised again at the very end.
QCoro::Task<> logout(Shared s)
{
    ApiClient *client = s->client;
    std::exception_ptr failure;
    bool haveToken = false;
    try {
        // Forced for two reasons: the writes below go out with the token it fetches, and the
        // mobile flag has to be current before an endpoint is chosen.
        co_await bootstrap(s, true);
        haveToken = true;
    } catch (...) {
        // Without a token no sign-out request is sent; only the local part below still runs.
        failure = std::current_exception();
    }
    if (haveToken) {
        // The older endpoint ends the session wherever the mobile one cannot: known to be absent,
        // answering 404, or failing outright. Otherwise the service would keep a session we forgot.
        bool mobileFailed = !client->mobileApi();
        if (!mobileFailed) {
            try {
                const ApiReply reply = co_await mobileWrite(s, QStringLiteral("logout"), QJsonObject());
                mobileFailed = reply.status == 404;
            } catch (...) {
                // Not put into `failure`: sign-out raises for this road only if the older endpoint
                // then fails as well.
                ZvLog::swallowed(lcSession(), "the mobile sign-out failed; the older endpoint ends the session");
                mobileFailed = true;
            }
        }
        if (mobileFailed) {
            try {
                // The answer's body is not read, so only an exception counts as a failure here.
                co_await siteWrite(s, QStringLiteral("/api/auth.php"), QStringLiteral("logout"), QString(), QJsonObject(),
                                   ServiceWrite::Token::Held);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // Signed out locally whatever the service said.
    s->csrfToken.reset();
    // Has to come after the sign-out requests, which use the session they end, and before the
    // rethrow, which would otherwise skip it.
    co_await client->clearAccessToken();
    if (failure)
        std::rethrow_exception(failure);
}

// Asks the mobile API first, whatever the mobile flag says, and the older endpoint when that gave
// no user. It ends in one of three ways: a user, none when nobody is signed in, or an exception.
QCoro::Task<std::optional<ZvUser>> me(Shared s)
{
    ApiClient *client = s->client;
    std::optional<ZvUser> user;
    // The mobile API refused the session it was shown (status 401), and why.
    std::optional<QString> refused;
    try {
        QString action = QStringLiteral("me");
        const ApiReply reply = co_await client->mobileGet(std::move(action));
        const QJsonObject body = mapOf(reply);
        if (signedIn(reply, body)) {
            user = ZvUser::fromJson(body.value(userKey).toObject());
            // The user is set already and the renewal swallows its own failures, so neither can
            // send the call on to the older endpoint.
            co_await renewQuietly(s);
        } else if (reply.status == 404) {
            client->setMobileApi(false);
        } else if (reply.status == 401) {
            // Only noted for now: the older endpoint may still name a user, and then the refusal
            // is forgotten.
            refused = errorOr(body, QStringLiteral("Not signed in"));
        }
    } catch (...) {
        // The older endpoint answers instead.
        ZvLog::swallowed(lcSession(), "the mobile API did not say who is signed in");
    }
    if (!user) {
        ApiRequest request;
        request.path = QStringLiteral("/api/auth.php");
        request.headers = {{"Origin", siteHeader()}, {"Referer", siteHeader()}};
        request.query = {{QStringLiteral("action"), QStringLiteral("me")}};
        // Outside any try block: if this request throws, the caller gets the exception and does
        // not mistake a lost connection for "nobody signed in".
        const ApiReply reply = co_await client->send(std::move(request));
        const QJsonObject body = mapOf(reply);
        if (ReplyReader::success(body) && hasUser(body)) {
            user = ZvUser::fromJson(body.value(userKey).toObject());
            co_await renewQuietly(s);
        }
    }
    // A bearer token the service refuses: that session is over, and the caller ends it here too.
    // Without one a refusal only says that nobody is signed in.
    const std::optional<QString> bearer = client->accessToken();
    // For example, a 401 from the mobile API and no user from the older endpoint throw while a
    // bearer token is held, but give none without one. If the mobile request failed with an
    // exception instead, `refused` is empty and the result is none even with a bearer token.
    if (!user && refused && bearer && !bearer->isEmpty())
        throw ApiException(*refused, 401);
    if (!user)
        co_return std::nullopt;
    ZvUser read = *user;
    // Cannot turn a found user into a failure, since a profile that could not be read gives back
    // the same user.
    const ZvUser completed = co_await enrichProfile(client, std::move(read));
    std::optional<ZvUser> result = completed;
    co_return result;
}

QCoro::Task<ZvUser> claimGoogleOAuth(Shared s, QString token)
{
    ApiClient *client = s->client;
    // Google's token is the credential: the claim goes without an anti-forgery token.
    QJsonObject body{{QStringLiteral("token"), token.trimmed()}};
    ServiceWrite write = ServiceWrite::mobile(QStringLiteral("oauth_claim"), WriteBody::json(body));
    // No bootstrap runs before this write, so the mobile flag is neither read nor set, and the
    // older endpoint is not a fallback.
    const ApiReply reply = co_await ServiceContext(*client).withoutTokens().write(std::move(write));
    const QJsonObject answer = mapOf(reply);
    if (!signedIn(reply, answer))
        throw ApiException(errorOr(answer, QStringLiteral("Google login failed")), reply.status);
    // There may be no token held yet on this road, so the reply's is kept in case the renewal
    // below brings none.
    takeReplyToken(s, answer);
    co_await adoptAccessToken(client, answer);
    co_await renewQuietly(s);
    co_return ZvUser::fromJson(answer.value(userKey).toObject());
}

const QString authPath = QStringLiteral("/api/auth.php");
const QString resetPath = QStringLiteral("/api/password-reset.php");
const QString registerPage = QStringLiteral("/register");
const QString resetPage = QStringLiteral("/forgot-password");

// First step of a registration. Success changes nothing locally: no user, no access token;
// registerComplete() does that with the code. Both steps trim the phone, so stray blanks cannot
// make them differ.
QCoro::Task<> registerSendOtp(Shared s, QString username, QString phone, QString password, QString email)
{
    QString path = authPath, action = QStringLiteral("register_send_otp"), page = registerPage;
    QJsonObject fields{{QStringLiteral("username"), username.trimmed()},
                       {QStringLiteral("phone"), phone.trimmed()},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("email"), email.trimmed()}};
    const QJsonObject reply = co_await siteWrite(s, std::move(path), std::move(action), std::move(page), std::move(fields), ServiceWrite::Token::Fresh);
    if (!ReplyReader::success(reply))
        throw ApiException(errorOr(reply, QStringLiteral("Registration failed")), bodyStatus(reply));
}

// Second step, which also signs the new user in: the access token is adopted, the anti-forgery
// token renewed and the user completed from the profile.
QCoro::Task<ZvUser> registerComplete(Shared s, QString phone, QString code)
{
    ApiClient *client = s->client;
    QString path = authPath, action = QStringLiteral("register_complete"), page = registerPage;
    QJsonObject fields{{QStringLiteral("phone"), phone.trimmed()}, {QStringLiteral("code"), code.trimmed()}};
    const QJsonObject reply = co_await siteWrite(s, std::move(path), std::move(action), std::move(page), std::move(fields), ServiceWrite::Token::Fresh);
    // A success without a user object is refused too, since the rest of the method builds its
    // result from that object.
    if (!ReplyReader::success(reply) || !hasUser(reply))
        throw ApiException(errorOr(reply, QStringLiteral("Registration failed")), bodyStatus(reply));
    co_await adoptAccessToken(client, reply);
    co_await renewQuietly(s);
    ZvUser user = ZvUser::fromJson(reply.value(userKey).toObject());
    const ZvUser completed = co_await enrichProfile(client, std::move(user));
    co_return completed;
}

// Starts the reset. It returns nothing to keep; the caller passes the same phone with the received
// code to passwordResetSmsVerify().
QCoro::Task<> passwordResetSmsRequest(Shared s, QString phone)
{
    QString path = resetPath, action = QStringLiteral("sms_request"), page = resetPage;
    QJsonObject fields{{QStringLiteral("phone"), phone.trimmed()}};
    const QJsonObject reply = co_await siteWrite(s, std::move(path), std::move(action), std::move(page), std::move(fields), ServiceWrite::Token::Fresh);
    if (!ReplyReader::success(reply))
        throw ApiException(errorOr(reply, QStringLiteral("SMS failed")), bodyStatus(reply));
}

QCoro::Task<QString> passwordResetSmsVerify(Shared s, QString phone, QString code)
{
    QString path = resetPath, action = QStringLiteral("sms_verify"), page = resetPage;
    QJsonObject fields{{QStringLiteral("phone"), phone.trimmed()}, {QStringLiteral("code"), code.trimmed()}};
    const QJsonObject reply = co_await siteWrite(s, std::move(path), std::move(action), std::move(page), std::move(fields), ServiceWrite::Token::Fresh);
    const QJsonValue token = reply.value(QLatin1String("token"));
    // A success flag is not enough: a token that is missing, not a string or only blanks raises as
    // well, because the last step could do nothing with it.
    if (!ReplyReader::success(reply) || !token.isString() || token.toString().trimmed().isEmpty())
        throw ApiException(errorOr(reply, QStringLiteral("Invalid code")), bodyStatus(reply));
    co_return token.toString().trimmed();
}

QCoro::Task<> passwordResetWithToken(Shared s, QString token, QString password)
{
    QString path = resetPath, action = QStringLiteral("reset"), page = resetPage;
    // The token is sent as given, having been trimmed by passwordResetSmsVerify(). One password
    // fills both fields, so the service cannot notice a typing mistake; comparing two entries is
    // up to the caller.
    QJsonObject fields{{QStringLiteral("token"), token},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("confirm_password"), password}};
    const QJsonObject reply = co_await siteWrite(s, std::move(path), std::move(action), std::move(page), std::move(fields), ServiceWrite::Token::Fresh);
    if (!ReplyReader::success(reply))
        throw ApiException(errorOr(reply, QStringLiteral("Reset failed")), bodyStatus(reply));
}

} // namespace

AuthService::AuthService(ApiClient &client)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->client = &client;
}

// Lets go of this object's hold on the record only; running coroutines and token sources keep
// theirs.
AuthService::~AuthService() = default;

ApiClient &AuthService::client() const { return *m_shared->client; }

std::optional<QString> AuthService::csrfToken() const { return m_shared->csrfToken; }

// Each call makes a new wrapper, but all of them share the one record and therefore the one token.
std::shared_ptr<TokenSource> AuthService::tokenSource() const { return tokensOf(m_shared); }

QCoro::Task<QString> AuthService::bootstrapCsrf(bool forceRefresh) { return bootstrap(m_shared, forceRefresh); }

QCoro::Task<QString> AuthService::refreshCsrfFromSite() { return refreshFromSite(m_shared); }

QCoro::Task<ZvUser> AuthService::login(QString username, QString password)
{
    // The leading :: is needed, as the plain name would find this member again. The record is
    // passed by value into the coroutine, which keeps it alive after the service is gone.
    return ::login(m_shared, std::move(username), std::move(password));
}

QCoro::Task<> AuthService::logout() { return ::logout(m_shared); }

QCoro::Task<std::optional<ZvUser>> AuthService::me() { return ::me(m_shared); }

QCoro::Task<ZvUser> AuthService::claimGoogleOAuth(QString token) { return ::claimGoogleOAuth(m_shared, std::move(token)); }

QCoro::Task<> AuthService::registerSendOtp(QString username, QString phone, QString password, QString email)
{
    return ::registerSendOtp(m_shared, std::move(username), std::move(phone), std::move(password), std::move(email));
}

QCoro::Task<ZvUser> AuthService::registerComplete(QString phone, QString code)
{
    return ::registerComplete(m_shared, std::move(phone), std::move(code));
}

QCoro::Task<> AuthService::passwordResetSmsRequest(QString phone) { return ::passwordResetSmsRequest(m_shared, std::move(phone)); }

QCoro::Task<QString> AuthService::passwordResetSmsVerify(QString phone, QString code)
{
    return ::passwordResetSmsVerify(m_shared, std::move(phone), std::move(code));
}

QCoro::Task<> AuthService::passwordResetWithToken(QString token, QString password)
{
    return ::passwordResetWithToken(m_shared, std::move(token), std::move(password));
}

std::optional<QString> AuthService::extractCsrf(const QString &page)
{
    // Blanks, tabs and line breaks, possibly none; the order of the forms decides, not their place.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("csrfToken[ \\t\\r\\n]*:[ \\t\\r\\n]*\"([^\"]+)\"")),
        QRegularExpression(QStringLiteral("csrfToken[ \\t\\r\\n]*:[ \\t\\r\\n]*'([^']+)'")),
        QRegularExpression(QStringLiteral("ZV_CSRF_TOKEN[ \\t\\r\\n]*=[ \\t\\r\\n]*\"([^\"]+)\"")),
        QRegularExpression(QStringLiteral("\"csrf_token\"[ \\t\\r\\n]*:[ \\t\\r\\n]*\"([^\"]+)\"")),
    };
    // A page with "csrf_token":"a1" near its top and csrfToken: 'b2' further down gives b2,
    // because the second form is tried on the whole page before the fourth.
    for (const QRegularExpression &form : forms) {
        const QRegularExpressionMatch match = form.match(page);
        if (match.hasMatch())
            return match.captured(1);
    }
    // None is an ordinary answer here: refreshFromSite() goes on to its next page.
    return std::nullopt;
}
