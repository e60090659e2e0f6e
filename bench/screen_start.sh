#!/usr/bin/env bash
# Start → the splash's first frame as a viewer sees it: bench_screen_read starts the program and reads
# the X screen's pixels until the middle of the screen shows the splash's brand (light drawing), and
# also until it shows the window's first colour (the splash's backdrop); the bare Qt Quick window
# (bench/bare, the web engine initialised as the app does) is read the same way until its colour
# shows. Interleaved rounds, the programs pinned to the same CPUs (the reader to others), against the
# dev service; medians and the ratios to the bare window at the end, with the programs' own marks.
# Twice: a first start on the machine (Mesa's shader cache empty: with llvmpipe the splash's first frame
# waits for its shaders to be compiled) and a start after that (the cache kept between the rounds, as
# an installed system keeps it; an uncounted start of each fills it).
# usage: bench/screen_start.sh [rounds]   (after building with -DZELVANE_BUILD_BENCH=ON)
#   ZELVANE_BENCH_CPUS (0-3) pins the programs, ZELVANE_BENCH_READER_CPUS (4) the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
cpus=${ZELVANE_BENCH_CPUS:-0-3}
reader_cpus=${ZELVANE_BENCH_READER_CPUS:-4}
. bench/devscene.sh

# once <label> <colour|bright> <x y w h> <command...>: prints "<label> screen <ms>" and the program's mark
once() {
  local label=$1 look=$2 x=$3 y=$4 w=$5 h=$6; shift 6
  local home=$work/home
  rm -rf "$home"; mkdir -p "$home"
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    taskset -c "$reader_cpus" "$build/bin/bench_screen_read" --start "$look" "$x" "$y" "$w" "$h" \
    taskset -c "$cpus" "$@" >"$work/out" 2>&1 || true
  sed -n "s/^screen: first frame after \([0-9]*\) ms$/$label screen \1/p;
          s/^zelvane: first frame after \([0-9]*\) ms$/$label program \1/p;
          s/^bare: shell frame after \([0-9]*\) ms$/$label program \1/p" "$work/out"
}

app=("$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
# rounds <shader cache folder, or "fresh" for a new one each start>
rounds() {
  local cache=$1 i
  for i in $(seq "$rounds"); do
    [ "$1" = fresh ] && cache=$work/mesa.$RANDOM$RANDOM
    MESA_SHADER_CACHE_DIR=$cache once bare '#0e0e10' 620 380 40 40 "$build/bin/bench_bare_window"
    [ "$1" = fresh ] && cache=$work/mesa.$RANDOM$RANDOM
    MESA_SHADER_CACHE_DIR=$cache once splash bright 540 300 200 200 "${app[@]}"
    [ "$1" = fresh ] && cache=$work/mesa.$RANDOM$RANDOM
    MESA_SHADER_CACHE_DIR=$cache once backdrop '#0a1024' 630 390 20 20 "${app[@]}"
  done
}
. bench/medians.sh
table() {
  printf "%-52s %8s %8s %8s\n" "median (ms), $2" "the app" "bare" "ratio"
  ratio_row "$1" "start → the splash's first frame, screen-read" splash bare screen
  ratio_row "$1" "start → the window's first colour, screen-read" backdrop bare screen
  ratio_row "$1" "main() → first frame of the app's view, in-program" splash bare program
}
rounds fresh | tee "$work/cold" >&2
MESA_SHADER_CACHE_DIR=$work/mesa-warm once warm bright 540 300 200 200 "${app[@]}" >/dev/null
MESA_SHADER_CACHE_DIR=$work/mesa-warm once warm '#0e0e10' 620 380 40 40 "$build/bin/bench_bare_window" >/dev/null
rounds "$work/mesa-warm" | tee "$work/warm" >&2
table "$work/cold" "first start (no shader cache)"
table "$work/warm" "later starts (shader cache kept)"
