# Sourced by the test scripts. The display tests need an X server: without
# one (no DISPLAY), a virtual display large enough for the editor window at
# its largest tested size (2600 x 1753) and a window manager, ended by their
# process ids when the sourcing script ends.
xvfb_pid=""
openbox_pid=""
stop_display() {
  if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
if [ -z "${DISPLAY:-}" ]; then
  trap stop_display EXIT
  trap 'exit 130' INT TERM
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2800x1900x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  tries=0
  while [ ! -s "$display_file" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  DISPLAY=":$(cat "$display_file")"
  export DISPLAY
  rm -f "$display_file"
  openbox >/dev/null 2>&1 &
  openbox_pid=$!
fi
