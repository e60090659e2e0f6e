/*
 * Logs how many milliseconds after a common start a step is reached, from one clock and one set of
 * seen names: begin() resets both, mark() uses the set to drop repeats, and note() only reads the
 * clock.
 */
#include "steptrace.h"

#include "zvlog.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSet>
#include <QString>

namespace {

struct Timeline
{
    QElapsedTimer since;
    QSet<QByteArray> seen;
};

Timeline &timeline()
{
    // The clock runs from first use, so a mark() or note() before any begin() still reads a
    // started timer.
    static Timeline line = [] {
        Timeline made;
        made.since.start();
        return made;
    }();
    return line;
}

} // namespace

bool StepTrace::enabled()
{
    return lcTrace().isInfoEnabled();
}

void StepTrace::begin(const char *step)
{
    if (!enabled())
        return;
    timeline().since.start();
    timeline().seen.clear();
    // Comes after the clear, or a first step seen in the last run would be dropped.
    mark(step);
}

void StepTrace::mark(const char *step)
{
    if (!enabled())
        return;
    Timeline &line = timeline();
    const QByteArray name(step);
    if (line.seen.contains(name))
        return;
    line.seen.insert(name);
    qCInfo(lcTrace, "%s at %lld ms", step, static_cast<long long>(line.since.elapsed()));
}

void StepTrace::note(const QString &what)
{
    if (!enabled())
        return;
    qCInfo(lcTrace, "%s at %lld ms", qUtf8Printable(ZvLog::scrubbed(what)),
           static_cast<long long>(timeline().since.elapsed()));
}
