#!/usr/bin/env bash
# Runs a command on a private D-Bus session with a fresh, unlocked Secret Service (gnome-keyring).
set -euo pipefail
if [ -z "${ZELVANE_IN_PRIVATE_BUS:-}" ]; then
  ZELVANE_IN_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
mkdir -p "$HOME/.local/share/keyrings"
eval "export $(printf 'zelvane' | gnome-keyring-daemon --daemonize --unlock --components=secrets 2>/dev/null)"
# The daemon answers once its name is on the bus.
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
ZELVANE_EXPECT_KEYCHAIN=1 "$@"
