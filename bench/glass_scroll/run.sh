#!/usr/bin/env bash
# Frame times of the glass over a scrolling list, under Xvfb with real OpenGL (Mesa's llvmpipe), at
# pixel ratio 2 (where the glass blurs): three surfaces blurring, the same without blur, and no glass.
# usage: bench/glass_scroll/run.sh [frames]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
frames=${1:-600}
bin=${ZELVANE_BUILD_DIR:-build}/bin/bench_glass_scroll
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=${QT_SCALE_FACTOR:-2} ZELVANE_SECRET_BACKEND=file
unset QT_QUICK_BACKEND
xvfb-run -a -s "-screen 0 1920x1600x24" bash -c '
  "'"$bin"'" --frames '"$frames"' --panels 3
  "'"$bin"'" --frames '"$frames"' --panels 3 --no-blur
  "'"$bin"'" --frames '"$frames"' --panels 0'
