#pragma once

#include "session/zvuser.h"

#include <optional>

class AuthService;

// The session as the channel pages read it by default: who is signed in (none when signed out or
// before the app's session exists) and the sign-in service whose tokens their writes carry.
namespace AccountSession {
std::optional<ZvUser> viewer();
AuthService *auth();
} // namespace AccountSession
