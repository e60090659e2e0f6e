#!/usr/bin/env bash
# The open as a viewer sees it: xdotool clicks the first stream card on the app's home tab, and the X
# screen's pixels are read (bench_screen_read) until the video's place shows the dev service's test
# pattern (first picture) and then a different picture of it (first moving picture). The bare Qt QML
# player (bench/bare, MediaPlayer + VideoOutput on the same HLS address) is clicked and read the same
# way, interleaved round by round, both pinned to the same CPUs (the reader to others). Each round also
# prints the programs' own marks (the press they saw → the first window frame after the first decoded
# frame), which do not see the window's presentation. A first round, not counted, finds where each one
# draws its picture (and fills Mesa's shader cache). Medians and the ratios to the bare player at the end.
# usage: bench/screen_open.sh [rounds]   (after building with -DZELVANE_BUILD_BENCH=ON; needs xdotool)
#   ZELVANE_BENCH_CPUS (0-3) pins the app and the bare player, ZELVANE_BENCH_READER_CPUS (4) the reader;
#   ZELVANE_SCREEN_TRACE=1 prints every grab, ZELVANE_BENCH_SHOTS=<folder> keeps a screenshot before
#   each click (and after the first round's).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
cpus=${ZELVANE_BENCH_CPUS:-0-3}
reader_cpus=${ZELVANE_BENCH_READER_CPUS:-4}
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup --bench installs it)" >&2; exit 1; }
# No update offer and no live toasts over the page.
export ZELVANE_DEV_RELEASE_CODE=38 ZELVANE_DEV_TOAST_SECONDS=0
. bench/devscene.sh
export ZELVANE_BENCH_OPEN_LIVE=outside ZELVANE_TRACE_OPEN=1
# Mesa's compiled shaders kept for the whole run, as an installed system keeps them after its first
# start (each round's cache folder is new): with llvmpipe a cold cache costs every start hundreds of
# ms of shader compiling. The first, uncounted round fills it.
export MESA_SHADER_CACHE_DIR=$work/mesa-shaders

# once <label> <prefix> <command...>: one open; prints "<label> <key> <ms>" lines. Without the
# picture's place yet (region.<label> missing), it finds it instead.
once() {
  local label=$1 prefix=$2; shift 2
  local home=$work/home out=$work/out
  rm -rf "$home"; mkdir -p "$home"
  # The app's settings of a start before (What's new seen), its caches empty.
  [ "$label" != app ] || cp -a "$work/seen/config" "$work/seen/data" "$home/" 2>/dev/null || true
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    taskset -c "$cpus" "$@" >"$out" 2>&1 &
  local pid=$!
  if wait_for_line "$out" "^$prefix: card at" 60 $pid; then
    local at
    at=$(sed -n "s/^$prefix: card at \([0-9-]*\) \([0-9-]*\)$/\1 \2/p" "$out" | head -1)
    # A click on the home's empty row first: a dialog still over the home (What's new) takes it.
    if [ "$label" = app ]; then xdotool mousemove --sync 300 200 click 1; sleep 1; fi
    if [ -n "${ZELVANE_BENCH_SHOTS:-}" ]; then import -window root "$ZELVANE_BENCH_SHOTS/$label-before.png"; fi
    if [ -f "$work/region.$label" ]; then
      # shellcheck disable=SC2046
      taskset -c "$reader_cpus" "$build/bin/bench_screen_read" $at $(cat "$work/region.$label") 20 \
        >"$work/screen" 2>&1 || true
      sed -n "s/^screen: first picture after \([0-9]*\) ms$/$label screen_first \1/p;
              s/^screen: first moving picture after \([0-9]*\) ms$/$label screen_moving \1/p" "$work/screen"
      grep -v "after [0-9]* ms$" "$work/screen" | sed "s/^/$label: /" >&2 || true
      sleep 0.3
    else
      # shellcheck disable=SC2086
      xdotool mousemove --sync $at click 1
      wait_for_line "$out" "^$prefix: video picture at" 30 $pid || true
      sed -n "s/^$prefix: video picture at \(.*\)$/\1/p" "$out" | head -1 >"$work/region.$label"
      if [ -n "${ZELVANE_BENCH_SHOTS:-}" ]; then import -window root "$ZELVANE_BENCH_SHOTS/$label-after.png"; fi
      [ -s "$work/region.$label" ] || { rm -f "$work/region.$label"; echo "$label showed no picture" >&2; }
      echo "$label: picture at $(cat "$work/region.$label" 2>/dev/null)" >&2
    fi
  else
    echo "$label did not get ready" >&2
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  sed -n "s/^zelvane: live frame on screen after \([0-9]*\) ms$/$label program_frame \1/p;
          s/^zelvane: live decoded frame after \([0-9]*\) ms$/$label program_decoded \1/p;
          s/^bare: first video frame after \([0-9]*\) ms$/$label program_frame \1/p;
          s/^bare: decoded frame after \([0-9]*\) ms$/$label program_decoded \1/p" "$out"
}

app=("$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
seen_first_start "${app[@]}"
bare=("$build/bin/bench_bare_player" "$playlist")
once app zelvane "${app[@]}" >/dev/null
once bare bare "${bare[@]}" >/dev/null
[ -f "$work/region.app" ] && [ -f "$work/region.bare" ] || exit 1
for i in $(seq "$rounds"); do
  once app zelvane "${app[@]}"
  once bare bare "${bare[@]}"
done | tee "$work/results" >&2
. bench/medians.sh
printf "%-52s %8s %8s %8s\n" "median (ms)" "the app" "bare" "ratio"
ratio_row "$work/results" "click → first moving picture, screen-read" app bare screen_moving
ratio_row "$work/results" "click → first picture, screen-read" app bare screen_first
ratio_row "$work/results" "press → first frame after decode, in-program" app bare program_frame
ratio_row "$work/results" "press → first decoded frame, in-program" app bare program_decoded
