#!/usr/bin/env bash
# The real program on a display of its own (Xvfb) under an address-space limit (prlimit --as)
# at several sizes, over a register of RENTALS rentals made by the data generator: at every
# size it either works or shows its error box, and in both cases it stays usable (the boxes
# close with Enter, each of two clicks on "Сохранить изменения" is answered: a save, or the
# box that refuses it), it neither hangs nor crashes, and data.txt keeps its bytes. Exits 77, which CTest
# counts as skipped, where Xvfb, xdotool, xwininfo or prlimit is missing.
# Usage: MemoryLimitTest.sh PROGRAM DATAGEN RENTALS SIZE_MIB...
set -euo pipefail
program=$1
datagen=$2
rentals=$3
shift 3
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in Xvfb xdotool xwininfo prlimit md5sum; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=
work=$(mktemp -d)
displayfile=$work/display
# No session bus; the first free display (-displayfd), never reset (-noreset: a reset when the
# last client leaves would drop a connection made meanwhile, xdotool's or xwininfo's).
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$displayfile" 2>/dev/null &
server=$!
pid=""
trap 'if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; fi; kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  kill -0 "$server" 2>/dev/null || skip "Xvfb does not start"
  sleep 0.1
done
[ -s "$displayfile" ] || skip "Xvfb gave no display"
DISPLAY=:$(head -n 1 "$displayfile")
export DISPLAY
"$datagen" "$rentals" "$work" >/dev/null
rm -f "$work/data.tsv"
sum=$(md5sum <"$work/data.txt")
main="Прокат спортивного инвентаря"

# The program's shown top-level windows but the main one (its boxes), one name a line.
boxes() {
  xwininfo -root -children 2>/dev/null | grep -F '("prokat" "prokat")' |
    grep -v -F "\"$main\"" | sed -n 's/^ *0x[0-9a-f]* "\(.*\)": .*/\1/p' || true
}
alive() { kill -0 "$pid" 2>/dev/null; }
# Waits up to $1 tenths of a second for the main window or a box; false when neither came.
shown() {
  for _ in $(seq "$1"); do
    alive || return 1
    if xdotool search --onlyvisible --name "^$main\$" >/dev/null 2>&1 || [ -n "$(boxes)" ]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Closes the boxes with Enter, one after another; false when the program ended meanwhile or a
# box stayed.
close_boxes() {
  for _ in $(seq 40); do
    alive || return 1
    [ -z "$(boxes)" ] && return 0
    xdotool key --clearmodifiers Return
    sleep 0.5
  done
  return 1
}

failed=0
for size in "$@"; do
  outcome=""
  (cd "$work" && exec prlimit --as=$((size * 1024 * 1024)) "$program") >"$work/log" 2>&1 &
  pid=$!
  if ! shown 600; then
    outcome="nothing shown (hung or ended: $(alive && echo running || echo ended))"
  else
    sleep 1
    errors=$(boxes | wc -l)
    if ! close_boxes; then
      outcome="a box did not close, or the program ended"
    elif ! window=$(xdotool search --onlyvisible --name "^$main\$" | head -n 1); then
      outcome="no main window"
    else
      # "Сохранить изменения" stands at 424, 8 (121 x 25) in the main window; pressed twice
      # (the second press once crashed in the error box).
      answered=""
      for _ in 1 2; do
        before=$(stat -c %Y.%i "$work/data.txt")
        xdotool mousemove --window "$window" 484 20 click 1
        answer=""
        for _ in $(seq 300); do
          alive || break
          if [ -n "$(boxes)" ]; then
            answer="refused with a box"
            break
          fi
          if [ "$(stat -c %Y.%i "$work/data.txt")" != "$before" ]; then
            answer="saved"
            break
          fi
          sleep 0.1
        done
        close_boxes || true
        [ -n "$answer" ] || { answered=""; break; }
        answered="${answered:+$answered, }$answer"
      done
      if ! alive; then
        outcome="ended (crashed) after the save"
      elif [ -z "$answered" ]; then
        outcome="the save was not answered"
      elif [ "$errors" -gt 0 ]; then
        outcome="ok: $errors error box(es) at start, then $answered"
      else
        outcome="ok: started without an error, then $answered"
      fi
    fi
  fi
  if alive; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  else
    wait "$pid" 2>/dev/null || outcome="$outcome; ended with status $?"
  fi
  pid=""
  if [ "$(md5sum <"$work/data.txt")" != "$sum" ]; then
    outcome="$outcome; data.txt changed"
  fi
  rm -f "$work/data.txt~"
  echo "--as=${size}M, $rentals rentals: $outcome"
  case $outcome in
    ok:*data.txt*) failed=1 ;;
    ok:*) ;;
    *) failed=1; sed 's/^/    /' "$work/log" | grep -v XDG_RUNTIME_DIR | tail -n 5 ;;
  esac
done
exit "$failed"
