/*
 * Gives pages the signed-in user, the sign-in service and the app's navigator through free
 * functions. The session and the navigator are looked up in Providers on each call and no pointer
 * is kept, so every lookup is followed by a null check that ends in an empty answer or in nothing
 * done.
 */
#include "accountsession.h"

#include "core/navigation/navigator.h"
#include "core/registry/providers.h"
#include "session/authstate.h"

namespace AccountSession {

std::optional<ZvUser> viewer()
{
    const AuthState *state = Providers::get<AuthState>();
    return state ? state->user() : std::nullopt;
}

AuthService *auth()
{
    AuthState *state = Providers::get<AuthState>();
    return state ? &state->authService() : nullptr;
}

std::optional<qint64> idOf(const std::optional<ZvUser> &user)
{
    return user ? std::optional<qint64>(user->id()) : std::nullopt;
}

QCoro::Task<> openSignIn(QString from)
{
    Navigator *navigator = Providers::get<Navigator>();
    if (!navigator)
        co_return;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("from"), from);
    // Whatever the page closes with is dropped, so a caller has to read viewer() afterwards to
    // learn whether someone signed in.
    co_await navigator->openForResult(Routes::SignIn, std::move(arguments));
}

void notice(const QString &text)
{
    if (Navigator *navigator = Providers::get<Navigator>())
        navigator->showNotice(text);
}

} // namespace AccountSession
