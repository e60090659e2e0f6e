#pragma once

#include "core/errors/zverror.h"

#include <QString>

// What a failed sign-in, registration or password reset step says under its form. A refusal the app
// knows (a wrong name or password) reads as its own sentence in the app's language; any other
// reason the service gave is shown as the service wrote it; a failure of the connection reads as the
// sentence of its kind, and the client's other failures as the general one.
QString signInFailureText(const ZvError &failure, bool persian);
