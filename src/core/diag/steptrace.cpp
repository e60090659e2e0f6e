#include "steptrace.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace {

struct Timeline
{
    QElapsedTimer since;
    QSet<QByteArray> seen;
};

Timeline &timeline()
{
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
    static const bool on = qEnvironmentVariableIsSet("ZELVANE_TRACE_OPEN");
    return on;
}

void StepTrace::begin(const char *step)
{
    if (!enabled())
        return;
    timeline().since.start();
    timeline().seen.clear();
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
    std::fprintf(stderr, "zelvane trace: %s at %lld ms\n", step, static_cast<long long>(line.since.elapsed()));
}

void StepTrace::note(const QString &what)
{
    if (!enabled())
        return;
    std::fprintf(stderr, "zelvane trace: %s at %lld ms\n", qPrintable(what),
                 static_cast<long long>(timeline().since.elapsed()));
}
