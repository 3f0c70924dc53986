# shellcheck shell=bash
# Sourced by the desktop tests (and scripts/screenshots). own_display [XVFB_OPTION...] starts
# Xvfb on the first free display, which Xvfb picks and tells itself (-displayfd), so that runs
# at the same time never race for one as xvfb-run -a can, and with -noreset, so that the server
# does not reset whenever its last client leaves and drop a connection made meanwhile (short-lived
# clients such as xdotool and xwininfo come and go all the time). The options replace the default
# screen (1280x1024x24). It exports DISPLAY and leaves the server's process id in display_server
# for the caller to end. Where no display can be had it calls the caller's skip.
own_display() {
  local file
  file=$(mktemp)
  if [ $# -eq 0 ]; then set -- -screen 0 1280x1024x24; fi
  Xvfb -displayfd 3 -noreset -nolisten tcp "$@" 3>"$file" 2>/dev/null &
  display_server=$!
  for _ in $(seq 300); do
    [ -s "$file" ] && break
    kill -0 "$display_server" 2>/dev/null || break
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$file")
  rm -f "$file"
  [ "$DISPLAY" != ":" ] || skip "Xvfb gave no display"
  export DISPLAY
}
