#!/usr/bin/env bash
# Listens to the program through Orca (OrcaTest.py): a display of its own (Xvfb) with a window
# manager (openbox), a session bus with the accessibility bus, speech-dispatcher writing what it
# is given to a file instead of a sound card, and Orca itself, each with a home and XDG folders
# of this run only. Exits 77, which CTest counts as skipped, when one of them cannot be had here.
# Usage: OrcaTest.sh PROGRAM [--print]   (--print: what is heard at each step, nothing checked;
# KEEP=1 keeps the run's folder, with Orca's log, and prints its path)
set -euo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in Xvfb dbus-run-session dbus-send openbox xdotool orca speech-dispatcher; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
dbus-run-session -- true 2>/dev/null || skip "the session bus does not start"
orca=$(command -v orca)
# Orca's own interpreter, from its first line: it needs that one's modules.
python=$(sed -n '1s/^#! *//p' "$orca")
if ! [ -x "$python" ] || ! "$python" -c 'import pyatspi, speechd' 2>/dev/null; then
  skip "Orca's python ($python) has no pyatspi or speechd"
fi
generic=""
for dir in /usr/lib/speech-dispatcher-modules /usr/lib/*/speech-dispatcher-modules; do
  [ -x "$dir/sd_generic" ] && generic=$dir/sd_generic && break
done
[ -n "$generic" ] || skip "no generic output module of speech-dispatcher"

display_server=""  # set by own_display
# shellcheck source=OwnDisplay.sh disable=SC1091
. "$here/OwnDisplay.sh"
root=$(mktemp -d)
cleanup() {
  [ -z "$display_server" ] || kill "$display_server" 2>/dev/null
  if [ -n "${KEEP:-}" ]; then echo "kept: $root"; else rm -rf "$root"; fi
}
trap cleanup EXIT

# A home of this run: Orca's settings, speech-dispatcher's configuration and socket, and an ALSA
# default device that swallows sound (the output module opens one even when it plays nothing).
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
export XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_DATA_HOME" \
  "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$root/orca" "$root/speechd"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
AddModule "file" "$generic" "file.conf"
DefaultModule file
AudioOutputMethod "alsa"
DefaultLanguage "ru"
LogLevel 3
LogDir "$root/speechd"
EOF
# Each message is appended to a file, one line each, as it would be spoken.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/file.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $root/spoken"
GenericLanguage "ru" "ru" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "ru" "MALE1" "ru"
AddVoice "en" "MALE1" "en"
DefaultVoice "ru"
EOF

own_display

# Orca speaks Russian (its messages through gettext, which reads LANGUAGE) whatever locales the
# machine has; the program's regional settings under C are the Russian ones.
export LANG=C.UTF-8 LC_ALL='' LANGUAGE=ru QT_QPA_PLATFORM=xcb
unset QT_ACCESSIBILITY NO_AT_BRIDGE QT_LINUX_ACCESSIBILITY_ALWAYS_ON

# Orca refuses to start while a process named "orca" runs for this user, in any session, and
# "orca --replace" elsewhere kills every such process: this one runs Orca's own start-up under
# the interpreter's name, without that check, on the buses of this session only.
# Its debug output, which holds every string it speaks, goes to a file written line by line
# (Orca's own --debug-file is buffered), so that each step can wait for what it should hear.
launcher='import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_launcher", sys.argv[1])
module = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_launcher", loader))
loader.exec_module(module)
module.otherOrcas = lambda: []
module.setProcessName = lambda name: False
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[2], "w", buffering=1, encoding="utf-8")
sys.argv = sys.argv[:1] + sys.argv[3:]
sys.exit(module.main())'

# In the session: the accessibility bus, the window manager, Orca, then the steps.
# shellcheck disable=SC2016  # expanded by the session's shell
inner='root=$1 python=$2 orca=$3 launcher=$4 here=$5 program=$6
shift 6
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress >/dev/null 2>&1 || { echo "skipped: no accessibility bus"; exit 77; }
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$python" -c "$launcher" "$orca" "$root/orca.log" --user-prefs="$root/orca" --disable=braille \
  >"$root/orca.out" 2>&1 &
reader=$!
status=0
"$python" "$here/OrcaTest.py" "$program" "$root/orca.log" "$@" || status=$?
# What Orca said went on to speech, not only into its log.
if ! grep -q . "$root/spoken" 2>/dev/null; then
  echo "FAILED: speech-dispatcher was given no speech"
  status=1
fi
kill "$reader" "$wm" 2>/dev/null
for _ in $(seq 50); do
  kill -0 "$reader" 2>/dev/null || break
  sleep 0.1
done
kill -9 "$reader" 2>/dev/null
wait 2>/dev/null
if [ "$status" -ne 0 ]; then
  echo "--- what speech-dispatcher was given"
  cat "$root/spoken" 2>/dev/null
  echo "--- Orca said"
  grep -e "SPEECH OUTPUT" -e "Traceback" -e "Error" "$root/orca.log" 2>/dev/null | tail -n 80
  grep -v "dbus-daemon" "$root/orca.out" | tail -n 20
fi
exit "$status"'
dbus-run-session -- bash -c "$inner" orca "$root" "$python" "$orca" "$launcher" "$here" \
  "$program" "$@" 2> >(grep -v -e 'dbus-daemon\[' -e 'XDG_RUNTIME_DIR' -e 'SpiRegistry daemon' \
  -e 'X connection to' >&2)
