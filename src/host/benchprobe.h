#pragma once

class QQuickWindow;

// For the running benchmarks (bench/running.sh), off unless ZELVANE_BENCH_OPEN_LIVE is set: once the
// shell shows, taps the first stream card on the home tab the way a pointer does and reports, on
// standard error, the time from that tap to the first decoded video frame and to the first window
// frame that shows it. Nothing else of the app changes.
namespace BenchProbe {
void installIfAsked(QQuickWindow *window);
}
