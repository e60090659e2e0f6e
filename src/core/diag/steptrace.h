#pragma once

class QString;

// A timeline of the steps of opening a stream, for finding where the time goes. Off unless the
// environment has ZELVANE_TRACE_OPEN; then every step prints, on standard error, the milliseconds
// since the trace began ("zelvane trace: <step> at <ms> ms"). Only a step's first time is printed
// until the trace begins again. Costs one flag test when off.
namespace StepTrace {
bool enabled();
// Starts the timeline over: the viewer's tap on a card.
void begin(const char *step);
void mark(const char *step);
// Printed every time (a request going out, one coming back).
void note(const QString &what);
}
