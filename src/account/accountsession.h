#pragma once

#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AuthService;

// The session as the channel pages read it by default: who is signed in (none when signed out or
// before the app's session exists) and the sign-in service whose tokens their writes carry.
namespace AccountSession {
std::optional<ZvUser> viewer();
AuthService *auth();
// The user's id, none for none: what a page compares to know the session changed under it.
std::optional<qint64> idOf(const std::optional<ZvUser> &user);
// Opens the sign-in page over the page on top and waits until it closes; `from` names the asker.
QCoro::Task<> openSignIn(QString from);
// A notice for the page below, through the app's navigator (none without the app).
void notice(const QString &text);
} // namespace AccountSession
