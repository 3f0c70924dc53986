#!/usr/bin/env bash
# Reads the program through AT-SPI from outside the process (AtSpiTest.py), as a screen reader
# does, on a display of its own (Xvfb) with a session bus and the accessibility bus started in
# it. Exits 77, which CTest counts as skipped, when one of them cannot be had here: Xvfb,
# a session bus (dbus-run-session), the accessibility bus (at-spi2-core) or python3 with
# pyatspi. Usage: AtSpiTest.sh PROGRAM [--tree]
set -euo pipefail
program=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
command -v Xvfb >/dev/null || skip "no Xvfb"
command -v dbus-run-session >/dev/null || skip "no dbus-run-session"
command -v dbus-send >/dev/null || skip "no dbus-send"
dbus-run-session -- true 2>/dev/null || skip "the session bus does not start"
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
    python=$candidate
    break
  fi
done
[ -n "$python" ] || skip "no python3 with pyatspi"

# In the session: the accessibility bus starts when asked for its address.
inner='dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
         org.a11y.Bus.GetAddress >/dev/null 2>&1 || { echo "skipped: no accessibility bus"; exit 77; }
exec "$@"'
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=
unset QT_ACCESSIBILITY NO_AT_BRIDGE
display_server=""  # set by own_display
# shellcheck source=OwnDisplay.sh disable=SC1091
. "$here/OwnDisplay.sh"
root=$(mktemp -d)
trap '[ -z "$display_server" ] || kill "$display_server" 2>/dev/null; rm -rf "$root"' EXIT
# A home and runtime folder of this run: the accessibility bus puts its socket there (named
# after the display number alone, which a display elsewhere may share).
export HOME=$root/home XDG_RUNTIME_DIR=$root/run XDG_CACHE_HOME=$root/cache
export XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
own_display
dbus-run-session -- bash -c "$inner" atspi "$python" "$here/AtSpiTest.py" "$program" "$@" \
  2> >(grep -v -e 'dbus-daemon\[' -e 'XDG_RUNTIME_DIR' -e 'SpiRegistry daemon' -e 'X connection to' >&2)
