#!/usr/bin/env bash
# The real program started under limits too low for it to work, on a display of its own (Xvfb)
# with a session bus and the accessibility bus, as a desktop has them (the accessibility bridge
# waits on a thread of the session bus's): an address-space limit (prlimit --as) at every 4 MiB
# from the lowest at which its libraries load up to the first at which its main window shows,
# and a limit of 1 to 4 processes (prlimit --nproc; as the user nobody where the test runs as
# root, whom the limit does not bind). Every such start ends with status 1 within 20 seconds,
# having shown the error box (closed with Enter) or said why in one line on standard error; it
# neither hangs nor crashes. Exits 77, which CTest counts as skipped, where Xvfb, a session bus,
# the accessibility bus, xdotool, xwininfo or prlimit is missing.
# Usage: StartUnderLimitsTest.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$program")
main="Прокат спортивного инвентаря"
skip() {
  echo "skipped: $*"
  exit 77
}
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=
unset QT_ACCESSIBILITY NO_AT_BRIDGE

# The program's shown top-level windows, one name a line.
windows() {
  xwininfo -root -children 2>/dev/null | grep -F "(\"$name\" \"$name\")" |
    sed -n 's/^ *0x[0-9a-f]* "\(.*\)": .*/\1/p' || true
}

# Starts the program under the limit given (a prlimit option: --as in bytes, --nproc) in a folder of its own with empty
# registers and follows it for up to 20 seconds, closing its boxes with Enter. Prints one line:
# what happened. Sets outcome to "failed", "started" (its main window showed) or "ended".
start_under() {
  local limit=$1 dir pid shown="" status=0 lines
  local label=$limit
  case $limit in --as=*) label="--as=$((${limit#--as=} >> 20))M" ;; esac
  dir=$(mktemp -d)
  : >"$dir/data.txt"
  : >"$dir/types.txt"
  (cd "$dir" && exec prlimit "$limit" "$program") >"$dir/log" 2>&1 &
  pid=$!
  outcome=""
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    local names
    names=$(windows)
    if grep -qxF "$main" <<<"$names"; then
      outcome=started
      break
    fi
    if [ -n "$names" ]; then
      shown=yes
      sleep 0.3
      xdotool key --clearmodifiers Return
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    if [ "$outcome" = started ]; then
      echo "$label: its main window showed"
    else
      outcome=failed
      echo "$label: FAILED: still running after 20 s, $([ -n "$shown" ] && echo "a box shown" || echo "no window")"
    fi
  else
    wait "$pid" || status=$?
    lines=$(grep -v -e XDG_RUNTIME_DIR -e '^$' "$dir/log" || true)
    if [ "$status" = 1 ] && [ -n "$shown" ]; then
      outcome=ended
      echo "$label: status 1 after its box"
    elif [ "$status" = 1 ] && [ "$(wc -l <<<"$lines")" = 1 ] && [[ $lines == "$name: "* ]]; then
      outcome=ended
      echo "$label: status 1 after one line: $lines"
    else
      outcome=failed
      echo "$label: FAILED: status $status, $([ -n "$shown" ] && echo "a box shown" || echo "no box"); it said:"
      sed 's/^/    /' "$dir/log" | tail -n 5
    fi
  fi
  rm -rf "$dir"
}

# Inside the session: the accessibility bus starts when asked for its address.
if [ "${2:-}" = --cases ]; then
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null 2>&1 || skip "no accessibility bus"
  failed=0
  case $3 in
    as)
      # The lowest limit at which the program's libraries load (below it the loader refuses).
      lowest=16
      until prlimit --as=$((lowest << 20)) "$program" --version >/dev/null 2>&1; do
        lowest=$((lowest + 4))
        [ "$lowest" -le 1024 ] || { echo "the program does not load under 1 GiB"; exit 1; }
      done
      for ((size = lowest; size <= lowest + 256; size += 4)); do
        start_under --as=$((size << 20))
        [ "$outcome" != failed ] || failed=1
        [ "$outcome" != started ] || break
      done
      [ "$outcome" = started ] || { echo "the main window never showed"; failed=1; }
      ;;
    nproc)
      for n in 1 2 3 4; do
        start_under --nproc=$n
        [ "$outcome" = ended ] || failed=1
      done
      ;;
  esac
  exit "$failed"
fi

for tool in Xvfb xdotool xwininfo prlimit dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
dbus-run-session -- true 2>/dev/null || skip "the session bus does not start"
display_server=""  # set by own_display
# shellcheck source=../app/OwnDisplay.sh disable=SC1091
. "$here/../app/OwnDisplay.sh"
home=$(mktemp -d)
trap '[ -z "$display_server" ] || kill "$display_server" 2>/dev/null; rm -rf "$home"' EXIT
own_display
quiet() { grep -v -e 'dbus-daemon\[' -e 'XDG_RUNTIME_DIR' -e 'SpiRegistry daemon' >&2; }

status=0
dbus-run-session -- bash "$0" "$program" --cases as 2> >(quiet) || status=$?
[ "$status" != 77 ] || exit 77
# The process limit binds no root: the user nobody runs that part, in a session of its own.
as_user=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups test -x "$program" -a -r "$0"; then
    chmod 777 "$home"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME="$home")
  else
    echo "the process limits are not tried: as root they bind nobody, and the user nobody cannot run the program here"
    exit "$status"
  fi
fi
"${as_user[@]}" dbus-run-session -- bash "$0" "$program" --cases nproc 2> >(quiet) || {
  code=$?
  [ "$code" = 77 ] || status=1
}
exit "$status"
