/*
 * Connects the embedded sign-in page to the session. The page asks allowNavigation about an
 * address; the finish address is stopped there and its token goes to claim, which runs the claim
 * function from the dependencies. The default one exchanges the token for a user and hands it to
 * the shared AuthState. Success is announced by signedIn, while a failure becomes the error text;
 * the page's own events update the shown place and the loading flag.
 */
#include "externalsigninmodel.h"

#include "core/app/appcontext.h"
#include "core/async/zvstart.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "core/async/lateguard.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/embeddedpage.h"
#include "core/registry/providers.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "session/externalsignin.h"

namespace {

// Owns its service for the whole claim, so the claim completes whether or not the page is still there.
QCoro::Task<> claimIntoSession(QString token)
{
    auto service = std::make_shared<AuthService>(zvApp().client());
    const ZvUser user = co_await service->claimGoogleOAuth(token);
    // Looked up after the await, so no pointer to the session is held while the service answers.
    // Without a session the claim fails, and the model shows that as its error.
    QPointer<AuthState> auth = Providers::get<AuthState>();
    if (!auth)
        throw ApiException(QStringLiteral("Google login failed"));
    co_await auth->applyUser(user);
}

} // namespace

ExternalSignInModel::Dependencies ExternalSignInModel::defaultDependencies()
{
    return {.site = QUrl(AppConfig::siteUrl()), .claim = claimIntoSession};
}

ExternalSignInModel::ExternalSignInModel(QObject *parent)
    : ExternalSignInModel(defaultDependencies(), parent)
{
}

ExternalSignInModel::ExternalSignInModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

void ExternalSignInModel::setMode(const QString &mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

QUrl ExternalSignInModel::startUrl() const
{
    return ExternalSignIn::startUrl(m_deps.site, m_mode);
}

bool ExternalSignInModel::allowNavigation(const QUrl &url, bool mainFrame)
{
    const ExternalSignIn::Navigation navigation = ExternalSignIn::navigation(url, mainFrame, m_deps.site);
    switch (navigation.step) {
    case ExternalSignIn::Navigation::Step::Load:
        return true;
    case ExternalSignIn::Navigation::Step::Refuse:
        return false;
    case ExternalSignIn::Navigation::Step::Finish:
        zvStart(claim(navigation.token), lcSession(), "claiming the external sign-in");
        // The answer goes back without waiting for the claim, whose result arrives later through
        // the signals.
        return false;
    }
    // Reached only by a value outside the three steps, which is refused.
    return false;
}

void ExternalSignInModel::pageAt(const QUrl &url)
{
    const QString place = EmbeddedPage::shownPlace(url);
    // Compares the shown place and not the whole address, so moves that leave it unchanged emit
    // nothing.
    if (place == m_place)
        return;
    m_place = place;
    Q_EMIT changed();
}

void ExternalSignInModel::pageStarted()
{
    m_loading = true;
    Q_EMIT changed();
}

void ExternalSignInModel::pageFinished()
{
    m_loading = false;
    Q_EMIT changed();
}

// The token is taken by value: the caller's navigation is gone once allowNavigation returns, while
// this coroutine still needs the text.
QCoro::Task<> ExternalSignInModel::claim(QString token)
{
    // The finish page caught again while the first claim runs.
    if (m_claiming)
        co_return;
    const LateGuard guard(this);
    m_claiming = true;
    m_error.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await m_deps.claim(token);
    } catch (...) {
        // Held until the guard is checked, because the page may close during the claim and then no
        // member may be touched, whatever the outcome.
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (!failure) {
        // Claiming stays on until the page is gone.
        Q_EMIT signedIn();
        co_return;
    }
    // Released on failure, so that a finish page reached by another attempt can be claimed.
    m_claiming = false;
    m_error = zvFriendlyNetworkError(failure, zvApp().texts());
    Q_EMIT changed();
}
