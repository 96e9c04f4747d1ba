#!/usr/bin/env bash
# Runs a command inside a private desktop session: an X server (Xvfb), a D-Bus session
# bus and an unlocked gnome-keyring serving the Secret Service. CI has none of these.
#   scripts/session.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${ORVANE_IN_SESSION:-}" ]; then
  export ORVANE_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d /tmp/orvane-session.XXXXXX)
export XDG_RUNTIME_DIR="$runtime"
export HOME="${ORVANE_TEST_HOME:-$runtime/home}"
mkdir -p "$HOME"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_DATA_HOME"

cleanup() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${KEYRING_PID:-}" ] && kill "$KEYRING_PID" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# A display, unless one was handed to us.
if [ -z "${DISPLAY:-}" ] || [ -n "${ORVANE_FORCE_XVFB:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    break
  done
fi

# The Secret Service, its login keyring created and unlocked with a throwaway password
# (an empty one does not create the keyring).
eval "$(printf 'orvane-session' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
KEYRING_PID="${GNOME_KEYRING_PID:-}"
export GNOME_KEYRING_CONTROL="${GNOME_KEYRING_CONTROL:-}"
# Wait until the daemon owns the bus name.
for _ in $(seq 1 50); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  sleep 0.1
done

"$@"
