#!/usr/bin/env bash
# A quality switch as a viewer sees it: the app opens the first stream card (on its automatic quality),
# xdotool opens the quality sheet and clicks a label's row, and the X screen's pixels are read
# (bench_screen_read --switch) until the picture, gone behind the player's waiting view, shows the
# test pattern again (the new quality's first picture) and then a different picture of it (its first
# moving one). The reference is the bare Qt QML player (bench/bare) playing the master playlist and
# given that quality's playlist as its source at a click, its picture hidden the same way until the
# first frame of the new size; interleaved round by round, pinned like bench/screen_open.sh. Each
# round also prints the programs' own marks: from the press on the row to the first frame of another
# size reaching the picture, to the window frame after it, and to the next window frame after another
# one. A first round of each, not counted, fills Mesa's shader cache.
# usage: bench/screen_quality.sh [rounds]   (after building with -DZELVANE_BUILD_BENCH=ON; needs xdotool)
#   ZELVANE_BENCH_QUALITY (360p) the label picked; ZELVANE_BENCH_CPUS (0-3) pins the app and the bare
#   player, ZELVANE_BENCH_READER_CPUS (4) the reader; ZELVANE_BENCH_SHOTS=<folder> keeps a screenshot
#   with the sheet open and one after the switch.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
label=${ZELVANE_BENCH_QUALITY:-360p}
cpus=${ZELVANE_BENCH_CPUS:-0-3}
reader_cpus=${ZELVANE_BENCH_READER_CPUS:-4}
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup --bench installs it)" >&2; exit 1; }
export ZELVANE_DEV_RELEASE_CODE=38 ZELVANE_DEV_TOAST_SECONDS=0
. bench/devscene.sh
export ZELVANE_BENCH_OPEN_LIVE=outside ZELVANE_BENCH_QUALITY=$label ZELVANE_TRACE_OPEN=1
export MESA_SHADER_CACHE_DIR=$work/mesa-shaders

# line_value <file> <prefix>: what follows the prefix on its first line.
line_value() { sed -n "s/^$2 //p" "$1" | head -1; }

# once <label> <prefix> <command...>: one switch; prints "<label> <key> <ms>" lines.
once() {
  local who=$1 prefix=$2; shift 2
  local home=$work/home out=$work/out
  rm -rf "$home"; mkdir -p "$home"
  [ "$who" != app ] || cp -a "$work/seen/config" "$work/seen/data" "$home/" 2>/dev/null || true
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    taskset -c "$cpus" "$@" >"$out" 2>&1 &
  local pid=$!
  if ! wait_for_line "$out" "^$prefix: card at" 60 $pid; then
    echo "$who did not get ready" >&2
  else
    if [ "$who" = app ]; then xdotool mousemove --sync 300 200 click 1; sleep 1; fi
    # shellcheck disable=SC2046
    xdotool mousemove --sync $(line_value "$out" "$prefix: card at") click 1
    if [ "$who" = app ] && wait_for_line "$out" "^$prefix: quality button at" 40 $pid; then
      # The controls show while the pointer moves over the picture; a click they were not ready for
      # is made again.
      # shellcheck disable=SC2046
      set -- $(line_value "$out" "$prefix: quality button at")
      for _ in 1 2 3; do
        xdotool mousemove --sync $(($1 + 40)) $(($2 - 40)) mousemove --sync "$1" "$2" click 1
        ! wait_for_line "$out" "^$prefix: quality row at" 5 $pid || break
      done
    fi
    if wait_for_line "$out" "^$prefix: quality row at" 40 $pid && wait_for_line "$out" "^$prefix: video picture at" 10 $pid; then
      [ -z "${ZELVANE_BENCH_SHOTS:-}" ] || import -window root "$ZELVANE_BENCH_SHOTS/$who-sheet.png"
      # shellcheck disable=SC2046
      taskset -c "$reader_cpus" "$build/bin/bench_screen_read" --switch $(line_value "$out" "$prefix: quality row at") \
        $(line_value "$out" "$prefix: video picture at") 20 >"$work/screen" 2>&1 || true
      sed -n "s/^screen: picture gone after \([0-9]*\) ms$/$who screen_gone \1/p;
              s/^screen: first picture after \([0-9]*\) ms$/$who screen_first \1/p;
              s/^screen: first moving picture after \([0-9]*\) ms$/$who screen_moving \1/p" "$work/screen"
      grep -v "after [0-9]* ms$" "$work/screen" | sed "s/^/$who: /" >&2 || true
      sleep 0.5
      [ -z "${ZELVANE_BENCH_SHOTS:-}" ] || import -window root "$ZELVANE_BENCH_SHOTS/$who-switched.png"
    else
      echo "$who offered no quality row" >&2
    fi
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  sed -n "s/^\(zelvane\|bare\): quality decoded frame after \([0-9]*\) ms$/$who program_decoded \2/p;
          s/^\(zelvane\|bare\): quality frame on screen after \([0-9]*\) ms$/$who program_frame \2/p;
          s/^\(zelvane\|bare\): quality moving frame on screen after \([0-9]*\) ms$/$who program_moving \2/p" "$out"
}

app=("$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
seen_first_start "${app[@]}"
bare=("$build/bin/bench_bare_player" "$playlist" "${playlist%/master.m3u8}/$label.m3u8")
once app zelvane "${app[@]}" >/dev/null
once bare bare "${bare[@]}" >/dev/null
for i in $(seq "$rounds"); do
  once app zelvane "${app[@]}"
  once bare bare "${bare[@]}"
done | tee "$work/results" >&2
. bench/medians.sh
printf "%-52s %8s %8s %8s\n" "median (ms), switch to $label" "the app" "bare" "ratio"
ratio_row "$work/results" "click → new quality moving, screen-read" app bare screen_moving
ratio_row "$work/results" "click → new quality's first picture, screen-read" app bare screen_first
ratio_row "$work/results" "click → old picture gone, screen-read" app bare screen_gone
ratio_row "$work/results" "press → new size's frame on screen, in-program" app bare program_frame
ratio_row "$work/results" "press → next frame on screen, in-program" app bare program_moving
ratio_row "$work/results" "press → new size's frame at the picture, in-program" app bare program_decoded
