#pragma once

class QString;

// A timeline of the steps of opening a stream, for finding where the time goes. Logged at info in the
// zelvane.trace category (core/diag/zvlog.h), which is off unless the environment has ZELVANE_TRACE_OPEN
// (or the logging rules turn it on); then every step logs the milliseconds since the trace began
// ("zelvane.trace: <step> at <ms> ms" in Qt's default message pattern). Only a step's first time is
// logged until the trace begins again. Costs one flag test when off.
namespace StepTrace {
bool enabled();
// Starts the timeline over: the viewer's tap on a card.
void begin(const char *step);
void mark(const char *step);
// Printed every time (a request going out, one coming back).
void note(const QString &what);
} // namespace StepTrace
