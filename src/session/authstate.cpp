/*
 * Runs the session's steps as coroutines: a step takes a new number, awaits the service, and after
 * that touches the shared user, loading and error fields while its guard still holds. Sign-in and
 * the last registration step go through signInStep, which stores the user and saves it to the
 * local cache; bootstrap reads that cache at the next start and lets the service's answer correct
 * it. Failures of the service are caught inside the steps and become a shown message or a log
 * entry. The start functions wrap the same coroutines for callers that cannot await them, and
 * answer with a signal.
 */
#include "authstate.h"

#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "authservice.h"
#include "localcacheservice.h"

#include <QPointer>
#include <functional>
#include <utility>

namespace {

// What a failed step shows.
QString describe(std::exception_ptr failure)
{
    return ZvError::fromException(failure).shownText(QStringLiteral("Unknown error"), ZvError::NetworkName::KindOnly);
}

// A token that is present but empty counts as no token.
bool hasToken(const ApiClient &client)
{
    const std::optional<QString> token = client.accessToken();
    return token && !token->isEmpty();
}

// The state may be destroyed while the task is awaited, so it is held by a QPointer and looked up
// again before the signal. A superseded step answers false, so its finished signal still arrives,
// with false.
QCoro::Task<> reportWhenDone(QPointer<AuthState> self, QCoro::Task<bool> task, void (AuthState::*finished)(bool))
{
    const bool ok = co_await std::move(task);
    if (AuthState *state = self.data())
        Q_EMIT std::invoke(finished, state, ok);
}

} // namespace

AuthState::AuthState(std::unique_ptr<AuthService> authService, QObject *parent)
    : QObject(parent)
    , m_authService(std::move(authService))
{
}

AuthState::~AuthState() = default;

// The number moves before the guard is made, which turns the guards of earlier steps stale: with
// m_generation at 4, the new step holds 5 and a step still holding 4 fails its next check. Callers
// take the guard before their first co_await.
LateGuard AuthState::newStep()
{
    ++m_generation;
    return LateGuard(this, m_generation);
}

// Leaves m_user alone, so somebody already signed in stays so while a new sign-in runs and also if
// it fails.
void AuthState::beginStep()
{
    m_loading = true;
    m_error.reset();
    m_failure = ZvError();
    Q_EMIT changed();
}

// A null `failure` means success. Callers check their guard first, because the fields written here
// belong to the newest step.
bool AuthState::endStep(std::exception_ptr failure)
{
    if (failure) {
        m_error = describe(failure);
        m_failure = ZvError::fromException(failure);
    }
    m_loading = false;
    Q_EMIT changed();
    return !failure;
}

QCoro::Task<> AuthState::bootstrap()
{
    const LateGuard guard = newStep();
    beginStep();
    ApiClient &client = m_authService->client();
    bool clientReady = false;
    std::optional<ZvUser> cached;
    bool tokenSaved = false;
    // Preparing the client and reading the cache share one try: if either throws, clientReady
    // stays false and the service is not asked; the else branch below reads the cache instead.
    try {
        co_await client.init();
        if (const LocalCacheService *cache = LocalCacheService::forApp())
            cached = cache->loadUserSession();
        tokenSaved = hasToken(client);
        clientReady = true;
    } catch (...) {
        ZvLog::swallowed(lcSession(), "the saved session could not be read", QtWarningMsg);
    }
    if (!guard)
        co_return;

    if (clientReady) {
        // Both are needed: a cached user without a saved token is not shown until the service has
        // confirmed somebody.
        if (cached && tokenSaved) {
            // Signed in at once; the service's answer follows.
            m_user = cached;
            m_loading = false;
            Q_EMIT changed();
        }
        bool refused = false;
        try {
            const std::optional<ZvUser> current = co_await m_authService->me();
            if (!guard)
                co_return;
            LocalCacheService *cache = LocalCacheService::forApp();
            if (current) {
                m_user = current;
                keepForNextStart(*current);
            } else if (!tokenSaved) {
                m_user.reset();
                if (cache)
                    cache->clearUserSession();
            }
            // No user but a bearer token: the cached user stays signed in.
        } catch (const ApiException &e) {
            // A 401 alone counts as a refusal; a 503, say, leaves the cached user signed in. The
            // flag carries the decision out of the handler because co_await is not allowed inside
            // a catch block.
            refused = e.status() == 401;
            if (!refused)
                ZvLog::swallowed(lcSession(), "the service did not confirm who is signed in");
        } catch (...) {
            // Unreachable: keep what we have.
            ZvLog::swallowed(lcSession(), "the service did not confirm who is signed in");
        }
        // The service refused the saved session: it ends here too, token, cookies and cached user
        // with it, so nobody looks signed in with a session that is gone.
        if (refused && guard)
            co_await endRefusedSession(guard, tokenSaved);
        if (!guard)
            co_return;
    } else {
        // The client may have failed before the cache was read, so it is read here. The user is
        // shown only if the client holds a token after all.
        const LocalCacheService *cache = LocalCacheService::forApp();
        const std::optional<ZvUser> again = cache ? cache->loadUserSession() : std::nullopt;
        if (again && hasToken(client))
            m_user = again;
    }
    m_loading = false;
    Q_EMIT changed();
}

// `guard` is a reference into bootstrap's frame, which stays alive because bootstrap awaits this
// call. Nothing is announced here: bootstrap emits `changed` once this returns and its guard still
// holds.
QCoro::Task<> AuthState::endRefusedSession(const LateGuard &guard, bool tokenSaved)
{
    ApiClient &client = m_authService->client();
    if (tokenSaved) {
        try {
            // A new sign-in can begin during either await, so the guard is asked again between the
            // two calls and after them; otherwise the newer session's credentials or user would be
            // wiped.
            co_await client.clearAccessToken();
            if (guard)
                co_await client.clearSessionLocal();
        } catch (...) {
            ZvLog::swallowed(lcSession(), "the refused session's token and cookies could not be cleared", QtWarningMsg);
        }
        if (!guard)
            co_return;
    }
    m_user.reset();
    try {
        if (LocalCacheService *cache = LocalCacheService::forApp())
            cache->clearUserSession();
    } catch (...) {
        ZvLog::swallowed(lcSession(), "the cached user could not be forgotten", QtWarningMsg);
    }
}

void AuthState::keepForNextStart(const ZvUser &user)
{
    LocalCacheService *cache = LocalCacheService::forApp();
    if (!cache)
        return;
    try {
        cache->saveUserSession(user);
    } catch (const CacheWriteError &) {
        // std::exchange sets the flag and returns its old value, so the first failed write logs
        // and signals and later ones pass silently.
        if (!std::exchange(m_toldNotKept, true)) {
            ZvLog::swallowed(lcSession(), "the session cannot be kept past this run (the data folder is not writable)",
                             QtWarningMsg);
            Q_EMIT notKeptForNextStart();
        }
    }
}

// Not a coroutine itself: it returns signInStep's task. The strings are moved into the lambda,
// which signInStep keeps as its parameter until the request has ended.
QCoro::Task<bool> AuthState::login(QString username, QString password)
{
    return signInStep([this, username = std::move(username), password = std::move(password)] {
        return m_authService->login(username, password);
    });
}

// Follows the same pattern as signInStep but on its own, since this step yields no user: m_user
// and the cache stay as they are.
QCoro::Task<bool> AuthState::registerSendOtp(QString username, QString phone, QString password, QString email)
{
    const LateGuard guard = newStep();
    beginStep();
    std::exception_ptr failure;
    try {
        co_await m_authService->registerSendOtp(std::move(username), std::move(phone), std::move(password), std::move(email));
    } catch (...) {
        // Kept for later so that the guard is checked before a failure is shown; a superseded
        // step's error is dropped like its answer.
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;
    co_return endStep(failure);
}

QCoro::Task<bool> AuthState::registerComplete(QString phone, QString code)
{
    return signInStep([this, phone = std::move(phone), code = std::move(code)] {
        return m_authService->registerComplete(phone, code);
    });
}

QCoro::Task<bool> AuthState::signInStep(std::function<QCoro::Task<ZvUser>()> request)
{
    // The step's number is taken before the request leaves, so a newer step always wins.
    const LateGuard guard = newStep();
    beginStep();
    std::exception_ptr failure;
    try {
        // The request is made inside the try, so an exception thrown while creating the task ends
        // as a failed step too.
        QCoro::Task<ZvUser> pending = request();
        const ZvUser user = co_await std::move(pending);
        if (!guard)
            co_return false;
        // The user is set before `changed` goes out in endStep, so listeners see the new user and
        // the end of loading together. An unwritable cache is handled in keepForNextStart and does
        // not fail the sign-in.
        m_user = user;
        keepForNextStart(user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return false;
    co_return endStep(failure);
}

// Sets user, error and loading by itself, because the steps it supersedes will find their guards
// stale and leave all three untouched.
QCoro::Task<> AuthState::applyUser(ZvUser user)
{
    ++m_generation; // nothing to await here: it only supersedes the steps still running
    m_user = user;
    m_error.reset();
    m_failure = ZvError();
    m_loading = false;
    keepForNextStart(user);
    Q_EMIT changed();
    // Nothing is awaited above, so this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> AuthState::logout()
{
    const LateGuard guard = newStep();
    ApiClient &client = m_authService->client();
    try {
        // The service is told first, while the client still has its credentials; the local
        // clearing follows whether or not this succeeded.
        co_await m_authService->logout();
    } catch (...) {
        // Without a connection the local session still ends.
        ZvLog::swallowed(lcSession(), "the service did not confirm the sign-out", QtInfoMsg);
    }
    // A step begun meanwhile (a new sign-in) owns the session now: clearing it would undo that step.
    if (!guard)
        co_return;
    try {
        co_await client.clearSessionLocal();
    } catch (...) {
        ZvLog::swallowed(lcSession(), "the session's cookies and token could not be cleared", QtWarningMsg);
    }
    // Asked again after the second await: a sign-in that began during the clearing may already
    // have cached its own user.
    if (!guard)
        co_return;
    try {
        if (LocalCacheService *cache = LocalCacheService::forApp())
            cache->clearUserSession();
    } catch (...) {
        ZvLog::swallowed(lcSession(), "the cached user could not be forgotten", QtWarningMsg);
    }
    m_user.reset();
    // The steps this one superseded will not end `loading`.
    m_loading = false;
    Q_EMIT changed();
}

// The strings are copied into login's by-value parameters, so the caller's references need not
// outlive this call.
void AuthState::startLogin(const QString &username, const QString &password)
{
    zvStart(reportWhenDone(this, login(username, password), &AuthState::loginFinished),
            lcSession(), "signing in");
}

void AuthState::startRegisterSendOtp(const QString &username, const QString &phone, const QString &password,
                                     const QString &email)
{
    zvStart(reportWhenDone(this, registerSendOtp(username, phone, password, email), &AuthState::registerSendOtpFinished),
            lcSession(), "sending the registration code");
}

void AuthState::startRegisterComplete(const QString &phone, const QString &code)
{
    zvStart(reportWhenDone(this, registerComplete(phone, code), &AuthState::registerCompleteFinished),
            lcSession(), "completing the registration");
}

void AuthState::startLogout()
{
    [](QPointer<AuthState> self) -> QCoro::Task<> {
        co_await self->logout();
        if (self)
            Q_EMIT self->logoutFinished();
    }(this);
}
