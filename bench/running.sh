#!/usr/bin/env bash
# The app's running figures against bare references, in interleaved rounds under Xvfb against the dev
# service, medians at the end:
#   idle:  the app on its home tab vs an empty Qt Quick window with the web engine initialised
#          (CPU-seconds a minute over the sample, RSS at its end)
#   play:  the app after a tap on the first stream card vs a bare Qt Multimedia QML player on the
#          dev service's playlist: tap (setSource) → first frame on screen, then CPU, RSS and PSS while
#          playing (the app with its chat running), and gst-launch's playbin on the same playlist (the
#          cost of decoding and showing alone, no scene graph: the software road's floor)
# Both of the app's roads in one run: the one it picks here (the software renderer, where the only
# OpenGL is Mesa's llvmpipe as under Xvfb) and the OpenGL road a machine with a graphics card takes
# (QSG_RHI_BACKEND=opengl; on llvmpipe its GPU work shows as CPU).
# usage: bench/running.sh [rounds] [sample seconds]   (after building with -DZELVANE_BUILD_BENCH=ON)
#   ZELVANE_BENCH_CPUS (0-3) pins the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-11}
sample=${2:-20}
settle=${ZELVANE_BENCH_SETTLE:-4}
cpus=${ZELVANE_BENCH_CPUS:-0-3}
# No update offer and no live toasts over the app while it is measured (the offer's dialog and its
# dimming drawn over every frame of the video would be counted as playing).
export ZELVANE_DEV_RELEASE_CODE=38 ZELVANE_DEV_TOAST_SECONDS=0
. bench/devscene.sh
hz=$(getconf CLK_TCK)

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
pss_mib() { awk '/^Pss:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
# CPU of the process and its children (the web engine's helpers) over the sample.
tree_ticks() {
  local total=0 p
  for p in $1 $(pgrep -P "$1" 2>/dev/null); do [ -r "/proc/$p/stat" ] && total=$((total + $(ticks "$p"))); done
  echo $total
}
tree_rss() {
  local total=0 p
  for p in $1 $(pgrep -P "$1" 2>/dev/null); do [ -r "/proc/$p/status" ] && total=$((total + $(rss_mib "$p"))); done
  echo $total
}
tree_pss() {
  local total=0 p
  for p in $1 $(pgrep -P "$1" 2>/dev/null); do [ -r "/proc/$p/status" ] && total=$((total + $(pss_mib "$p"))); done
  echo $total
}

# run <label> <line to wait for> <command...>: prints "<label> <ms or -> <cpu s/min> <rss MiB> <pss MiB>"
run() {
  local label=$1 wait_for=$2; shift 2
  local home=$work/home.$label
  rm -rf "$home"
  # A start after the first: no What's new over the home or the live (its glass would blur the video).
  notes_seen "$home"
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    taskset -c "$cpus" "$@" >"$work/out.$label" 2>&1 &
  local pid=$! ms=-
  wait_for_line "$work/out.$label" "$wait_for" 30 $pid || true
  if grep -q "$wait_for" "$work/out.$label"; then
    ms=$(grep -o "$wait_for after [0-9]*" "$work/out.$label" | head -1 | grep -o '[0-9]*$')
  fi
  sleep "$settle"
  local t0 t1
  t0=$(tree_ticks $pid)
  sleep "$sample"
  t1=$(tree_ticks $pid)
  local rss pss
  rss=$(tree_rss $pid)
  pss=$(tree_pss $pid)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  awk -v l="$label" -v ms="$ms" -v d=$((t1 - t0)) -v hz="$hz" -v s="$sample" -v r="$rss" -v p="$pss" \
    'BEGIN { printf "%s %s %.1f %s %s\n", l, ms, d / hz * 60 / s, r, p }'
}

app=("$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
for i in $(seq "$rounds"); do
  run bare_window "bare: shell frame" "$build/bin/bench_bare_window"
  run app_home "zelvane: shell frame" "${app[@]}"
  run bare_player "bare: first video frame" "$build/bin/bench_bare_player" "$playlist"
  ZELVANE_BENCH_OPEN_LIVE=1 run app_live "zelvane: live frame on screen" "${app[@]}"
  ZELVANE_BENCH_OPEN_LIVE=1 QSG_RHI_BACKEND=opengl run app_live_gl "zelvane: live frame on screen" "${app[@]}"
  # Its sound to the null sink, as nothing here plays sound; it prints no first-frame mark.
  run gst_playbin "no mark" gst-launch-1.0 -q playbin uri="$playlist" video-sink=ximagesink \
    audio-sink="fakesink sync=true"
done | tee "$work/results" >&2
awk '
  { ms[$1, ++n[$1]] = $2; cpu[$1, n[$1]] = $3; rss[$1, n[$1]] = $4; pss[$1, n[$1]] = $5 }
  function median(arr, kind,   i, j, k, v, c) {
    c = 0
    for (i = 1; i <= n[kind]; i++) if (arr[kind, i] != "-") v[++c] = arr[kind, i] + 0
    if (!c) return "-"
    for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { k = v[j]; v[j] = v[j-1]; v[j-1] = k }
    return v[int((c + 1) / 2)]
  }
  function ratio(a, b) { return (a == "-" || b == "-" || b + 0 == 0) ? "-" : sprintf("%.2f×", a / b) }
  END {
    printf "%-34s %10s %10s %8s\n", "median of " n["app_home"] " rounds", "the app", "bare", "ratio"
    for (road = 1; road <= 2; road++) {
      app = road == 1 ? "app_live" : "app_live_gl"
      printf "%s\n", road == 1 ? "-- the software road (what the app picks here)" : "-- the OpenGL road (QSG_RHI_BACKEND=opengl)"
      a = median(ms, app); b = median(ms, "bare_player")
      printf "%-34s %10s %10s %8s\n", "open → first frame (ms)", a, b, ratio(a, b)
      a = median(cpu, app); b = median(cpu, "bare_player")
      printf "%-34s %10s %10s %8s\n", "CPU playing (CPU-s a minute)", a, b, ratio(a, b)
      b = median(cpu, "gst_playbin")
      printf "%-34s %10s %10s %8s\n", "  against gst-launch playbin", a, b, ratio(a, b)
      a = median(rss, app); b = median(rss, "bare_player")
      printf "%-34s %10s %10s %8s\n", "RSS playing (MiB)", a, b, ratio(a, b)
      a = median(pss, app); b = median(pss, "bare_player")
      printf "%-34s %10s %10s %8s\n", "PSS playing (MiB)", a, b, ratio(a, b)
    }
    printf "%s\n", "-- idle"
    a = median(cpu, "app_home"); b = median(cpu, "bare_window")
    printf "%-34s %10s %10s %8s\n", "CPU idle on home (CPU-s a minute)", a, b, ratio(a, b)
    a = median(rss, "app_home"); b = median(rss, "bare_window")
    printf "%-34s %10s %10s %8s\n", "RSS idle on home (MiB)", a, b, ratio(a, b)
    a = median(pss, "app_home"); b = median(pss, "bare_window")
    printf "%-34s %10s %10s %8s\n", "PSS idle on home (MiB)", a, b, ratio(a, b)
  }' "$work/results"
