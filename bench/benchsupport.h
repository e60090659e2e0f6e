#pragma once

// What the benchmarks of the real app share: figures over samples and waiting on a condition while
// the event loop runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <functional>

namespace Bench {

// The value at fraction `p` (0..1) of the sorted samples; 0 without any.
inline double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5)));
}

// Runs the event loop until `done` or `ms` have passed; false when the time ran out.
inline bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace Bench
