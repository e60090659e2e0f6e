#!/usr/bin/env bash
# Time from the program's start to the first frame of the main shell, which follows the splash's fixed
# 1100 ms; the rest is start-up and building the shell. Under Xvfb with real OpenGL, against the dev
# service. usage: bench/shell_frame.sh [runs]   (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=${ZELVANE_BUILD_DIR:-build}
home=$(mktemp -d)
port=${ZELVANE_BENCH_PORT:-18470}
"$build/bin/zelvane-devservice" --port "$port" --chat-port $((port + 1)) >/dev/null 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=xcb ZELVANE_EXIT_AFTER_SHELL_FRAME=1 ZELVANE_SECRET_BACKEND=file
# A runtime folder of its own: another running copy of the app would take the launch over.
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p -m 700 "$home/runtime"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  for i in $(seq '"$runs"'); do
    line=$("'"$build"'/bin/zelvane" --site-url http://127.0.0.1:'"$port"' --chat-url http://127.0.0.1:'"$((port + 1))"' 2>&1 \
      | grep -o "shell frame after [0-9]* ms" || true)
    echo "${line#shell frame after }"
  done' | sort -n | awk '{ a[NR]=$1; print } END { print "median shell frame: " a[int((NR+1)/2)] " ms over " NR " runs" }'
