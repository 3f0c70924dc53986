# shellcheck shell=bash
# Sourced by the desktop tests. own_display starts Xvfb on the first free display, which Xvfb
# picks and tells itself (-displayfd), so that tests running at the same time never race for one
# as xvfb-run -a can; it exports DISPLAY and leaves the server's process id in display_server
# for the caller to end. Where no display can be had it calls the caller's skip.
own_display() {
  local file
  file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$file" 2>/dev/null &
  display_server=$!
  for _ in $(seq 100); do
    [ -s "$file" ] && break
    kill -0 "$display_server" 2>/dev/null || break
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$file")
  rm -f "$file"
  [ "$DISPLAY" != ":" ] || skip "Xvfb gave no display"
  export DISPLAY
}
