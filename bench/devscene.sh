# Sourced by the running benchmarks: starts the dev service and an Xvfb display of 1280x800, both
# ended when the script exits, and sets work (a scratch folder), build, site, chat and playlist.
build=$(realpath "${ZELVANE_BUILD_DIR:-build}")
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
playlist=$site/hls/nightowl/master.m3u8

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb ZELVANE_SECRET_BACKEND=file ZELVANE_REPORT_FIRST_FRAME=1
# A runtime folder of the run's own: the app is one program per user and hands its start to a running
# one through a socket there, so a shared folder (or none) let a start end at once in another run's app.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QUICK_BACKEND
