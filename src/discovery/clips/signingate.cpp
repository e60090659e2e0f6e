#include "signingate.h"

#include "core/navigation/navigator.h"
#include "session/authstate.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<bool> askForSignIn(QString from)
{
    const auto signedIn = [] {
        const AuthState *auth = Providers::get<AuthState>();
        return auth && auth->signedIn();
    };
    if (signedIn())
        co_return true;
    QPointer<Navigator> navigator = Providers::get<Navigator>();
    if (!navigator)
        co_return false;
    const int depth = navigator->depth();
    if (!navigator->open(Routes::SignIn, {{QStringLiteral("from"), from}}))
        co_return false;
    // The page is on the stack once the view reports it; it has closed when the depth is back.
    bool shown = navigator->depth() > depth;
    while (navigator) {
        co_await qCoro(navigator.data(), &Navigator::depthChanged);
        if (!navigator)
            break;
        if (navigator->depth() > depth)
            shown = true;
        else if (shown)
            break;
    }
    co_return signedIn();
}
