#!/usr/bin/env bash
# Time from the program's start to the first frame of the app's view, under Xvfb with real OpenGL.
# usage: bench/first_frame.sh [runs]   (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
bin=${ZELVANE_BUILD_DIR:-build}/bin/zelvane
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=xcb ZELVANE_EXIT_AFTER_FIRST_FRAME=1 ZELVANE_SECRET_BACKEND=file
# A runtime folder of its own: another running copy of the app would take the launch over.
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p -m 700 "$home/runtime"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  for i in $(seq '"$runs"'); do
    start=$(date +%s%N)
    line=$("'"$bin"'" 2>&1 | grep -o "first frame after [0-9]* ms" || true)
    end=$(date +%s%N)
    echo "${line#first frame after } (process $(( (end - start) / 1000000 )) ms)"
  done' | sort -n | awk '{ a[NR]=$1; print } END { print "median first frame: " a[int((NR+1)/2)] " ms over " NR " runs" }'
