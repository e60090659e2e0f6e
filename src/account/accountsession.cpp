#include "accountsession.h"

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

} // namespace AccountSession
