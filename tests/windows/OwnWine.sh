# shellcheck shell=bash
# Sourced by the Windows tests that run a program under Wine on a display of their own
# (InstallerSmokeTest.sh, FirstStartTest.sh). own_wine NAME makes a work folder of the test's own,
# prokat-NAME.XXXXXX, with the test's Wine prefix in it (exported in WINEPREFIX, Wine's messages
# kept quiet), and a display (../app/OwnDisplay.sh, exported in DISPLAY); at the exit the
# prefix's server and the display end and the folder goes. fail says why a test failed and ends
# it.
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
skip() { fail "$@"; }  # a Windows test that cannot have its display fails
display_server=""      # set by own_display
# shellcheck source=../app/OwnDisplay.sh disable=SC1091
. "$(dirname "${BASH_SOURCE[0]}")/../app/OwnDisplay.sh"

own_wine_cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$display_server" ] || kill "$display_server" 2>/dev/null || true
  rm -rf "$work"
}

own_wine() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/prokat-$1.XXXXXX")
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap own_wine_cleanup EXIT
  own_display
}
