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
// ZELVANE_BENCH_QUALITY=<label> (with "outside", bench/screen_quality.sh) then says where the quality
// button is and, once the sheet is open, where that label's row is ("quality row at <x> <y>"), and
// counts from the press there to the first frame of another size, decoded and on screen, and to the
// first moving one after it. ZELVANE_BENCH_CLIPS (with "outside", bench/clips_tab.sh) traces the first
// frames after a press on the clips tab: the tab's spinner, its pager and a clip page's spinner.
namespace BenchProbe {
void installIfAsked(QQuickWindow *window);
}
