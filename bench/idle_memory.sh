#!/usr/bin/env bash
# Where the memory of the app idle on its home tab goes, next to the bare window's in the same minute:
# both started together under Xvfb against the dev service, left `settle` seconds after their first
# frame, then their mappings grouped (bench/rss_breakdown.sh) side by side, the anonymous memory split
# into executable (JIT code: QML's and llvmpipe's) and data, and the heap the allocator holds but
# nothing uses (what malloc_trim would give back, measured with gdb on a copy of the figures when
# ZELVANE_BENCH_TRIM=1: the process is trimmed, so it is the last figure taken).
# usage: bench/idle_memory.sh [settle seconds] [rows]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
settle=${1:-20}
rows=${2:-22}
. bench/devscene.sh

start() {
  local label=$1; shift
  local home=$work/home.$label
  mkdir -p "$home"
  mkdir -p -m 700 "$home/runtime"
  # A runtime folder of its own: the app hands its start to a running one found there and ends.
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime \
    "$@" >"$work/out.$label" 2>&1 &
  echo $!
}
wait_for() {
  wait_for_line "$work/out.$1" "$2" 60 && return 0
  echo "$1 did not show its first frame" >&2
  return 1
}
anon_split() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { anon = (NF < 6); exec = ($2 ~ /x/); next }
    /^Rss:/ && anon { if (exec) x += $2; else d += $2 }
    END { printf "%8.1f  anonymous, executable (JIT code)\n%8.1f  anonymous, data\n", x / 1024, d / 1024 }
  ' "/proc/$1/smaps"
}

bare=$(start bare "$build/bin/bench_bare_window")
app=$(start app "$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
trap 'kill $bare $app 2>/dev/null || true; cleanup' EXIT
wait_for bare "bare: shell frame"
wait_for app "zelvane: shell frame"
sleep "$settle"

bench/rss_breakdown.sh "$app" "$rows" >"$work/rss.app"
bench/rss_breakdown.sh "$bare" "$rows" >"$work/rss.bare"
anon_split "$app" >>"$work/rss.app"
anon_split "$bare" >>"$work/rss.bare"
echo "app (MiB)                                         | bare window (MiB)"
paste -d'|' <(awk '{ printf "%-50s\n", $0 }' "$work/rss.app") "$work/rss.bare"

if [ "${ZELVANE_BENCH_TRIM:-0}" = 1 ]; then
  for label in app bare; do
    pid=${!label}
    before=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    gdb -p "$pid" -batch -ex 'call (int) malloc_trim(0)' >/dev/null 2>&1 || true
    after=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    awk -v l=$label -v b="$before" -v a="$after" \
      'BEGIN { printf "%s: RSS %.1f MiB, after malloc_trim %.1f MiB (%.1f held free)\n", l, b / 1024, a / 1024, (b - a) / 1024 }'
  done
fi
