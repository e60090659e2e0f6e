#!/bin/sh
# with-xvfb.sh WxHxD command...: runs the command on an X display of its own. Xvfb picks a free display
# itself (-displayfd) and says which one; only the command's cookie opens it. (xvfb-run -a first guesses
# a free number from the lock files, and tests started at the same moment can end up on one display.)
set -eu
geometry=$1
shift
dir=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
cookie=$(mcookie)
# The server takes every cookie of its file, whatever display the entry names.
: >"$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -auth "$dir/auth" 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
if ! read -r number <"$dir/display"; then
  cat "$dir/log" >&2
  echo "with-xvfb.sh: Xvfb did not start" >&2
  exit 1
fi
xauth -q -f "$dir/auth" add ":$number" . "$cookie"
set +e
DISPLAY=":$number" XAUTHORITY="$dir/auth" "$@"
status=$?
set -e
# Said in words, since the wrappers around this one only pass the status on: scripts/test counts a
# crash (a segfault, an abort) as a failure even when a second run passes.
if [ "$status" -gt 128 ]; then
  for program; do :; done
  echo "with-xvfb.sh: $program ended by signal $((status - 128))" >&2
fi
exit "$status"
