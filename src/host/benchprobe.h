#pragma once

class QQuickWindow;

// For the running benchmarks (bench/running.sh), off unless ZELVANE_BENCH_OPEN_LIVE is set: once the
// shell shows, taps the first stream card on the home tab the way a pointer does and reports, on
// standard error, the time from that tap to the first decoded video frame and to the first window
// frame that shows it. Nothing else of the app changes. With ZELVANE_BENCH_OPEN_LIVE=outside
// (bench/screen_open.sh) it taps nothing: it says where the card is ("card at <x> <y>", on the
// screen), counts from the first press the window gets, and a moment after the first frame says
// where the picture lies ("video picture at <x> <y> <width> <height>"). ZELVANE_BENCH_CLOSE_AFTER_LIVE=<ms>
// closes the window that long after the live's first frame on screen ("closing the window").
namespace BenchProbe {
void installIfAsked(QQuickWindow *window);
}
