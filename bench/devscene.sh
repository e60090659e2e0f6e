# Sourced by the running benchmarks: starts the dev service and an Xvfb display of 1280x800, both
# ended when the script exits, and sets work (a scratch folder), build, site, chat and playlist.
for tool in xdotool gst-launch-1.0 Xvfb; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing: run scripts/setup --bench" >&2; exit 2; }
done
build=$(realpath "${ZELVANE_BUILD_DIR:-build}")
# The app's trace lines are read in Qt's default message pattern ("zelvane.trace: <step> at <ms> ms").
unset QT_MESSAGE_PATTERN
work=$(mktemp -d)
"$build/bin/zelvane-devservice" --port 0 --chat-port 0 --quiet >"$work/service" 2>/dev/null &
service=$!
xvfb=
cleanup() { kill $service 2>/dev/null || true; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do [ "$(wc -l <"$work/service")" -ge 2 ] && break; sleep 0.1; done
port=$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$work/service" | head -1)
chat=$(sed -n 's/^chat listening on \([0-9]*\)$/\1/p' "$work/service" | head -1)
[ -n "$port" ] || { echo "the dev service did not start" >&2; exit 1; }
site=http://127.0.0.1:$port

# wait_for_line <file> <text> <seconds> [pid]: true once the file holds the text; false after the
# seconds, or as soon as the process pid (when given) has ended without writing it.
wait_for_line() {
  local i
  for ((i = 0; i < $3 * 20; i++)); do
    if grep -q "$2" "$1" 2>/dev/null; then return 0; fi
    if [ -n "${4:-}" ] && ! kill -0 "$4" 2>/dev/null; then grep -q "$2" "$1" 2>/dev/null; return; fi
    sleep 0.05
  done
  return 1
}
playlist=$site/hls/nightowl/master.m3u8

# notes_seen <home>: this build's notes already seen in the app's settings under <home> (its XDG data
# directory is <home>/data), as on every start after the first: no What's new over the home.
notes_seen() {
  mkdir -p -m 700 "$1" "$1/data/zelvane"
  printf '{"format":1,"values":{"zv_changelog_seen_code":{"type":"int","value":"1000000"}}}' \
    >"$1/data/zelvane/preferences.json"
  chmod 600 "$1/data/zelvane/preferences.json"
}

# seen_first_start <app command...>: the screen-read benches' start before their rounds. A first start
# shows What's new over the home, which would take their clicks: this one closes it, and each round
# starts from its settings, copied from $work/seen. The app's probe must say "card at"
# (ZELVANE_BENCH_OPEN_LIVE=outside).
seen_first_start() {
  mkdir -p "$work/seen"
  XDG_DATA_HOME=$work/seen/data XDG_CACHE_HOME=$work/seen/cache XDG_CONFIG_HOME=$work/seen/config \
    "$@" >"$work/out" 2>&1 &
  local seen=$!
  wait_for_line "$work/out" "^zelvane: card at" 60 $seen || true
  xdotool key Escape
  sleep 1
  kill $seen 2>/dev/null || true
  wait $seen 2>/dev/null || true
}

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
# A runtime folder of its own: another running copy of the app would take the launch over.
mkdir -p -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime DISPLAY=$display QT_QPA_PLATFORM=xcb ZELVANE_SECRET_BACKEND=file ZELVANE_REPORT_FIRST_FRAME=1
unset QT_QUICK_BACKEND
# GStreamer's plugin registry, built once for the whole run and shared by every process in it, as an
# installed system has it after its first start. Without it each run's fresh cache folder makes the
# first media player scan every plugin (2+ s), which only the app's clock counted (the bare player's
# starts after its player is made).
export GST_REGISTRY=$work/gst-registry.bin
if [ -x "$build/bin/bench_bare_player" ]; then
  XDG_CACHE_HOME=$work/warm-cache "$build/bin/bench_bare_player" "$playlist" >"$work/warm" 2>&1 &
  warm=$!
  wait_for_line "$work/warm" "first video frame" 30 $warm || true
  kill $warm 2>/dev/null || true
  wait $warm 2>/dev/null || true
fi
