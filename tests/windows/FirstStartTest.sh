#!/usr/bin/env bash
# The first start on Windows, prokat.exe under Wine on a display of its own with the platform's
# own windows, in a Wine prefix of its own (so %APPDATA% is the test's): started as the Start
# menu starts it (--user-data) it opens straight onto its main window, with no error box before
# it, since the folder it made for itself has the two files, empty. Started in a folder without
# the files, it shows the box about the missing data.txt first, as it always has; and so it
# does in a data folder that was there already without the files. The windows are read from the
# X server, by their UTF-8 titles (Wine writes the older WM_NAME in the locale's own code).
#   FirstStartTest.sh PROKAT_EXE
set -euo pipefail
program=$(realpath "$1")
work=""  # set by own_wine
# shellcheck source=OwnWine.sh disable=SC1091
. "$(dirname "$0")/OwnWine.sh"
own_wine first-start
wineboot --init >/dev/null 2>&1
wineserver -w
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
data=$user_dir/AppData/Roaming/prokat

# The titles of the program's shown windows, one a line, sorted.
titles() {
  local w
  for w in $(xdotool search --onlyvisible --class prokat 2>/dev/null); do
    xprop -id "$w" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
  done | sort
}

# Starts the program in folder with the arguments, and prints the titles of the first windows
# it shows; the program is ended afterwards.
first_windows() {
  local folder=$1 shown=
  shift
  (cd "$folder" && exec wine "$program" "$@" >/dev/null 2>&1) &
  for _ in $(seq 300); do
    shown=$(titles)
    [ -n "$shown" ] && break
    sleep 0.1
  done
  # The box would have come before the main window; none comes after it either.
  sleep 0.5
  titles
  wineserver -k 2>/dev/null || true
  wineserver -w
}

main="Прокат спортивного инвентаря"
box=prokat

echo "first start: from the menu"
[ ! -e "$data" ] || fail "the prefix has a data folder already"
mkdir "$work/start"
seen=$(first_windows "$work/start" --user-data)
[ "$seen" = "$main" ] || fail "from the menu the windows were: ${seen:-none}"
for file in data.txt types.txt; do
  if [ ! -f "$data/$file" ] || [ -s "$data/$file" ]; then fail "no empty $file in $data"; fi
done

echo "first start: from a terminal in a folder without the files"
mkdir "$work/terminal"
seen=$(first_windows "$work/terminal")
[ "$seen" = "$box" ] || fail "from a terminal the windows were: ${seen:-none}"
[ -z "$(ls -A "$work/terminal")" ] || fail "the folder got files: $(ls -A "$work/terminal")"

echo "first start: a data folder that was there already"
rm -f "$data/data.txt" "$data/types.txt"
seen=$(first_windows "$work/start" --user-data)
[ "$seen" = "$box" ] || fail "in an emptied data folder the windows were: ${seen:-none}"
[ -z "$(ls -A "$data")" ] || fail "the data folder got files: $(ls -A "$data")"
echo "first start: passed"
