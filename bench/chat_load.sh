#!/usr/bin/env bash
# The chat under load: the live screen while the dev service sends RATE (200) lines a second in every
# channel for SECONDS (60), then the same at the bots' own pace as the reference. Under Xvfb.
# usage: bench/chat_load.sh [rate] [seconds]   (after a build with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
rate=${1:-200}
seconds=${2:-60}
build=${ZELVANE_BUILD_DIR:-build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=xcb ZELVANE_SECRET_BACKEND=file GST_PLUGIN_FEATURE_RANK=hlsdemux2:NONE
# A runtime folder of its own: another running copy of the app would take the launch over.
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p -m 700 "$home/runtime"
for r in "$rate" 0; do
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/bench_chat_load" "$r" "$seconds" 2>/dev/null || echo "(exit $?)"
done
