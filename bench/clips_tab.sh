#!/usr/bin/env bash
# The clips tab's first visit as a viewer sees it: once the home stands, xdotool clicks the Clips tab
# and the X screen is read (bench_screen_read --tab) until the tab shows selected and the page's
# middle shows its spinner. The reference, in the same start: Home, then Clips again (its page made
# by then), each click read until its tab shows selected. A fresh start each round; the first, not
# counted, fills Mesa's shader cache.
# usage: bench/clips_tab.sh [rounds]   (after building with -DZELVANE_BUILD_BENCH=ON; needs xdotool)
#   ZELVANE_BENCH_CPUS (0-3) pins the app, ZELVANE_BENCH_READER_CPUS (4) the reader;
#   ZELVANE_BENCH_SHOTS=<folder> keeps the first visit's grabs (about one each 100 ms) of each round.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
cpus=${ZELVANE_BENCH_CPUS:-0-3}
reader_cpus=${ZELVANE_BENCH_READER_CPUS:-4}
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup --bench installs it)" >&2; exit 1; }
export ZELVANE_DEV_RELEASE_CODE=38 ZELVANE_DEV_TOAST_SECONDS=0
. bench/devscene.sh
# The probe says when the home stands ("card at"), clicks nothing, and traces the first frames after
# the press on the clips tab (what each shows, in-program).
export ZELVANE_BENCH_OPEN_LIVE=outside ZELVANE_BENCH_CLIPS=1
export MESA_SHADER_CACHE_DIR=$work/mesa-shaders

# The window's five tabs share the pill's width (18 px in from each side, 6 px of padding); the marks
# are the icons' row, 30 px above the bottom edge of the pill's 56 px. The page's middle: the spinner.
tab_x() { echo $((24 + (1232 * (2 * $1 + 1)) / 10)); }
tab_y=742
tab_box() { echo $(($(tab_x "$1") - 20)) 730 40 26; }
page_box="605 365 70 70"

# read_tab <label> <tab index> <key> [shots folder]
read_tab() {
  # shellcheck disable=SC2046
  ZELVANE_SCREEN_SHOTS=${4:-} taskset -c "$reader_cpus" "$build/bin/bench_screen_read" --tab "$(tab_x "$2")" $tab_y \
    $(tab_box "$2") $page_box 5 >"$work/screen" 2>&1 || true
  sed -n "s/^screen: tab selected after \([0-9]*\) ms$/$1 $3_tab \1/p;
          s/^screen: spinner after \([0-9]*\) ms$/$1 $3_spinner \1/p" "$work/screen"
  grep -v "after [0-9]* ms$" "$work/screen" | sed "s/^/$1 $3: /" >&2 || true
}

app=("$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
seen_first_start "${app[@]}"

once() {
  local shots=${1:-} home=$work/home out=$work/out
  rm -rf "$home"; mkdir -p "$home"
  cp -a "$work/seen/config" "$work/seen/data" "$home/" 2>/dev/null || true
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    taskset -c "$cpus" "${app[@]}" >"$out" 2>&1 &
  local pid=$!
  if wait_for_line "$out" "^zelvane: card at" 60 $pid; then
    # A click on the home's empty row first: a dialog still over the home takes it.
    xdotool mousemove --sync 300 200 click 1
    sleep 1
    [ -z "$shots" ] || mkdir -p "$shots"
    read_tab app 2 first "$shots"
    sleep 1
    read_tab app 0 home
    sleep 1
    read_tab app 2 again
  else
    echo "the app did not get ready" >&2
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  grep "^zelvane: clips frame [1-3] " "$out" | sed "s/^zelvane:/app:/" >&2 || true
  sed -n 's/^zelvane: clips frame 1 after \([0-9]*\) ms: tab spinner \([0-9.]*\),.*$/app program_frame \1\napp program_spinner_opacity \2/p' "$out"
}

once >/dev/null
for i in $(seq "$rounds"); do
  once ${ZELVANE_BENCH_SHOTS:+"$ZELVANE_BENCH_SHOTS/round$i"}
done | tee "$work/results" >&2
# The reference is a label of its own for ratio_row: the second visit's line, renamed.
awk '$1 == "app" && $2 == "again_tab" { print "again first_spinner", $3; print "again first_tab", $3 }' \
  "$work/results" >"$work/again"
cat "$work/again" >>"$work/results"
. bench/medians.sh
printf "%-52s %8s %8s %8s\n" "median (ms)" "1st visit" "2nd" "ratio"
ratio_row "$work/results" "click → spinner on screen (2nd: tab selected)" app again first_spinner
ratio_row "$work/results" "click → tab selected" app again first_tab
awk '$2 == "program_frame" { n++; t = t " " $3 } $2 == "program_spinner_opacity" { o = o " " $3 }
  END { printf "in-program, press → first frame (ms):%s; its spinner'"'"'s opacity:%s\n", t, o }' "$work/results"
