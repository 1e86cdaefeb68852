#!/bin/sh
# Runs inside the virtual X server of gtk_smoke_test.sh: starts qor, waits for its project
# window, runs the xdotool actions given after QOR on it ("then" between two calls), closes it with Ctrl+Q and answers the
# close question with Return (its first button, which has the focus). Writes the run's exit
# status to exit_status and its output to run.log.
set -u
qor=$1
shift
# A keyboard layout asked for (QOR_TEST_KEYMAP, say "de") is set before the window opens, so that
# the keys its actions press are keys of the layout: xdotool types a character the layout lacks
# by remapping a spare key for a moment, which the window may read after the mapping is undone.
# On a loaded machine the virtual server can take a while to accept clients, and once it was
# never reached ("Can't open display"): a session that cannot reach it within 30 s, or whose
# window does not show within 60 s, ends as a failed try (the test may try again) instead of
# waiting for ever.
waited=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  waited=$((waited + 1))
  [ "$waited" -ge 300 ] && { echo "the virtual display could not be reached" >run.log; echo none >exit_status; exit 0; }
  sleep 0.1
done
[ -n "${QOR_TEST_KEYMAP:-}" ] && setxkbmap $QOR_TEST_KEYMAP
"$qor" --work . --display gtk program.qor >run.log 2>&1 &
pid=$!
window_count() { xdotool search --onlyvisible --class qor 2>/dev/null | wc -l; }
main=$(timeout 60 xdotool search --sync --onlyvisible --class qor | head -n 1)
if [ -z "$main" ]; then
  kill "$pid" 2>/dev/null
  wait "$pid"
  echo "no window showed within 60 s" >>run.log
  echo none >exit_status
  exit 0
fi
xdotool windowfocus --sync "$main"
# The actions run as xdotool calls, an argument "then" starting the next call (xdotool's type
# takes every argument after it as text to type).
run_actions() {
  call=""
  for argument in "$@"; do
    if [ "$argument" = "then" ]; then
      [ -n "$call" ] && eval "xdotool $call"
      call=""
    else
      call="$call '$(printf '%s' "$argument" | sed "s/'/'\"'\"'/g")'"
    fi
  done
  [ -n "$call" ] && eval "xdotool $call"
  return 0
}
run_actions "$@"
xdotool key ctrl+q
while [ "$(window_count)" -lt 2 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
if command -v import >/dev/null 2>&1; then import -window root window.png; fi
question=$(xdotool search --onlyvisible --class qor | grep -v "^$main\$" | head -n 1)
[ -n "$question" ] && xdotool windowfocus --sync "$question" key Return
wait "$pid"
echo $? >exit_status
