#pragma once

#include "core/errors/zverror.h"
#include "design/s.h"

#include <QString>

// What a failed sign-in, registration or password reset step says under its form, in the app's
// language. A dead connection (a security token that could not be fetched included) and the client's
// other failures read as the friendly sentence of their kind; the service's refusal shows its own
// words only when they are in the app's language, else `refused`, the step's own sentence.
QString signInFailureText(const ZvError &failure, S::Text refused, bool persian);
