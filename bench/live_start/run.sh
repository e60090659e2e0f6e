#!/usr/bin/env bash
# Time from making a live player to its first decoded frame, against the dev service's live HLS, under
# Xvfb. Each process starts the stream a few times: "cold" is its first start (GStreamer loads its
# plugins), "warm" the later ones (the next channel, a quality switch).
# usage: bench/live_start/run.sh [processes] [starts per process]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
processes=${1:-5}
starts=${2:-4}
build=${ZELVANE_BUILD_DIR:-build}
out=$(mktemp)
"$build/bin/zelvane-devservice" --port 0 --chat-port 0 --quiet >"$out" 2>/dev/null &
service=$!
trap 'kill $service 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do grep -q '^listening on' "$out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$out")
[ -n "$port" ] || { echo "the dev service did not start" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  for i in $(seq '"$processes"'); do
    "'"$build"'/bin/bench_live_start" http://127.0.0.1:'"$port"'/hls/nightowl/master.m3u8 '"$starts"' 2>/dev/null
  done' | awk '
  { print; t[$1, ++n[$1]] = $2 }
  function median(kind,   i, j, k, v, c) {
    c = n[kind]; if (!c) return "-"
    for (i = 1; i <= c; i++) v[i] = t[kind, i]
    for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j-1] + 0 > v[j] + 0; j--) { k = v[j]; v[j] = v[j-1]; v[j-1] = k }
    return v[int((c + 1) / 2)] " ms over " c
  }
  END { print "median to first frame, cold: " median("cold") ", warm: " median("warm") }'
