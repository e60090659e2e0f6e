#!/usr/bin/env bash
# Where the live screen's making goes: the app (bench build) taps the first stream card under the QML
# profiler, and the recording up to a few seconds after "live screen complete" is summed per QML file
# (creating, compiling, bindings, JavaScript; inclusive and self time), largest first.
# usage: bench/page_profile.sh [output.qtd]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-/tmp/zelvane-page.qtd}")
. bench/devscene.sh
qport=$((20000 + RANDOM % 20000))
# A home kept between runs (caches warm, as for a viewer who has run the app before) when given.
home=${ZELVANE_PROFILE_HOME:-$work/home}
mkdir -p "$home"
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
  ZELVANE_QML_PROFILE_PORT=$qport ZELVANE_BENCH_OPEN_LIVE=1 ZELVANE_TRACE_OPEN=1 \
  "$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"} >"$work/app" 2>&1 &
app=$!
mkfifo "$work/ctl"
/usr/lib/qt6/bin/qmlprofiler --interactive --attach 127.0.0.1 -p "$qport" -o "$out" \
  --include creating,compiling,binding,javascript,handlingsignal <"$work/ctl" >"$work/profiler" 2>&1 &
profiler=$!
exec 3>"$work/ctl"
wait_for_line "$work/app" "live screen complete" 60 $app || true
sleep 3
echo r >&3   # recording off: the app sends what it has
sleep 5
echo "o $out" >&3
sleep 3
echo q >&3
exec 3>&-
# The profiler has written the file by now; it does not always end on its quit command.
for _ in $(seq 50); do kill -0 $profiler 2>/dev/null || break; sleep 0.1; done
kill $profiler 2>/dev/null || true
wait $profiler 2>/dev/null || true
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
grep "zelvane.trace" "$work/app" | grep -E "tap|live screen complete" || true
python3 bench/page_profile_sum.py "$out"
