#!/usr/bin/env bash
# The question box under a Wayland compositor that activates no window (headless weston): it
# must still be a child of the window that asks (xdg_toplevel.set_parent), so that the
# compositor keeps it over that window (WaylandParentTest.py). A compositor, a runtime folder,
# a session bus and the accessibility bus of this run only. Exits 77, which CTest counts as
# skipped, when weston, Qt's Wayland platform or the buses cannot be had here.
# Usage: WaylandParentTest.sh PROGRAM
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in weston dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
    python=$candidate
    break
  fi
done
[ -n "$python" ] || skip "no python3 with pyatspi"
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
  skip "no Qt Wayland platform (qt6-wayland)"

root=$(mktemp -d)
compositor=""
cleanup() {
  [ -z "$compositor" ] || kill "$compositor" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$root/run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 \
  >"$root/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break
  kill -0 "$compositor" 2>/dev/null || break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/wayland-test" ] || skip "weston did not start"
export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export LANG=C.UTF-8 LC_ALL=
unset QT_ACCESSIBILITY NO_AT_BRIDGE DISPLAY

# shellcheck disable=SC2016  # expanded by the session's shell
inner='dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
         org.a11y.Bus.GetAddress >/dev/null 2>&1 || { echo "skipped: no accessibility bus"; exit 77; }
exec "$@"'
dbus-run-session -- bash -c "$inner" wayland "$python" "$here/WaylandParentTest.py" "$program" \
  "$root" 2> >(grep -v -e 'dbus-daemon\[' -e 'SpiRegistry daemon' >&2)
