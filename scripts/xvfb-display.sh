# Sourced by the scripts that show the Qt corvane on a display of their own.
# startXvfb <work folder> <screen, such as 1024x768x24>: starts Xvfb on a free display, sets
# `xvfb` to its process and exports DISPLAY and QT_QPA_PLATFORM. stopXvfb ends it; it never
# fails, so an EXIT trap under set -e always gets to the end.
startXvfb() {
  exec 3> >(cat >"$1/display")
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$1/display")" QT_QPA_PLATFORM=xcb
}

stopXvfb() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
}
