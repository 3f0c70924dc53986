#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine on a display of its own: installed
# silently (/S) into a fresh Wine prefix, the Start-menu entry's program started, its main window
# shown, a rental added from the keyboard and saved, the bytes of data.txt in the user's
# application data checked, and the uninstaller run, which leaves data.txt in place.
#   InstallerSmokeTest.sh INSTALLER
set -euo pipefail
installer=$(realpath "$1")
# shellcheck source=OwnWine.sh disable=SC1091
. "$(dirname "$0")/OwnWine.sh"
step() { echo "smoke test: $*"; }
# A Russian desk: Wine gives its programs the user locale ru-RU and the code page 1251 (the
# locale need not be installed for Wine; this shell keeps its own).
ru() { env LC_ALL=ru_RU.UTF-8 "$@"; }

# A prefix and a display of its own, the display kept through the clients' comings and goings.
own_wine smoke

step "a fresh Wine prefix"
ru wineboot --init >/dev/null 2>&1
wineserver -w
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
programs=$user_dir/AppData/Local/Programs/Prokat
data=$user_dir/AppData/Roaming/prokat

step "the installer, silently"
ru wine "$installer" /S >/dev/null 2>&1
wineserver -w
[ -f "$programs/prokat.exe" ] || fail "no prokat.exe in the user's programs folder"
[ -f "$programs/uninstall.exe" ] || fail "no uninstaller"
shortcut=$(find "$user_dir" -name Prokat.lnk | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu entry"
case $shortcut in
  */"Start Menu"/Programs/Prokat.lnk) ;;
  *) fail "the entry is not in the Start menu: $shortcut" ;;
esac

step "the Start-menu entry's program"
ru wine start /unix "$shortcut" >/dev/null 2>&1 &
main="Прокат спортивного инвентаря"
# The program's shown window of that title, by its UTF-8 title (Wine writes the older WM_NAME in
# the locale's own code, which xdotool's search reads).
window_titled() {
  local w
  for w in $(xdotool search --onlyvisible --class prokat 2>/dev/null); do
    if [ "$(xprop -id "$w" _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
window=
for _ in $(seq 300); do
  window=$(window_titled "$main") && break
  sleep 0.2
done
[ -n "$window" ] || fail "the main window was not shown"
wait_for() {
  local name=$1 found=
  for _ in $(seq 100); do
    found=$(window_titled "$name") && break
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window \"$name\""
  xdotool windowfocus --sync "$found" 2>/dev/null || true
  sleep 0.5
}
press() {
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.15
  done
}
wait_for "$main"

step "a rental added from the keyboard and saved"
press Tab space  # the table, then "Добавить запись"
wait_for "Добавление записи"
press Tab Tab Tab Tab  # the duration, the price, the type, the name
xdotool type --delay 50 "Ivanov"
press Tab space  # "Добавить"
wait_for "$main"
press Tab Tab Tab Tab space  # from "Добавить запись" to "Сохранить изменения"
for _ in $(seq 50); do
  [ -s "$data/data.txt" ] && break
  sleep 0.1
done
[ -f "$data/data.txt" ] || fail "no data.txt in the user's application data"
expected=$(printf '19.06.2015 15:44:26\r\n10\r\n10\r\n\r\nIvanov\r\n' | od -An -c)
actual=$(od -An -c "$data/data.txt")
[ "$actual" = "$expected" ] || fail "data.txt holds:$actual"
xdotool key --clearmodifiers alt+F4
wineserver -w

step "the uninstaller"
ru wine "$programs/uninstall.exe" /S >/dev/null 2>&1
wineserver -w
# The NSIS uninstaller runs a copy of itself from the temporary folder and ends first.
for _ in $(seq 100); do
  [ ! -e "$programs/prokat.exe" ] && break
  sleep 0.1
done
[ ! -e "$programs" ] || fail "the program's folder is still there: $(ls "$programs")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
[ -f "$data/data.txt" ] || fail "the uninstaller removed the user's register"
echo "smoke test: passed"
