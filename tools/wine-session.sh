#!/bin/sh
# The wine session the Windows build's programs run in. cmake/WindowsCross.cmake
# runs them in the build folder's own prefix, <build folder>/wineprefix.
#
#   tools/wine-session.sh start <build folder>
#     Makes the prefix once, starts its server kept alive between programs (a
#     program then starts in a fraction of a second instead of about three),
#     and its desktop, kept open until the session ends. Start it inside the X
#     session that windows are to appear in: the desktop takes the display it
#     starts on.
#   tools/wine-session.sh stop <build folder>
#     Ends every wine process of the prefix.
#
# Graphics: X11 when DISPLAY names a display, else wine's null driver, which
# still makes windows (off-screen). JUCE's message queue is a hidden window;
# without one, a message posted from another thread lands in that thread's own
# queue, which nothing reads, and JUCE posts nothing more until it is read.
#
# The desktop: the first program that opens a window starts wine's desktop
# process, which inherits that program's output and stays a second after the
# program ends, so ctest waited for it after every test. Started here, its
# output goes nowhere, and a resident cmd keeps it open until the session ends.
set -eu

if [ $# -ne 2 ] || { [ "$1" != start ] && [ "$1" != stop ]; }; then
  echo "usage: $0 start|stop <build folder>" >&2
  exit 2
fi

WINEPREFIX="$(cd "$2" && pwd)/wineprefix"
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG

if [ "$1" = stop ]; then
  wineserver -k 2>/dev/null || true
  exit 0
fi

# A server already running (one a program started, which ends with its last
# program) is ended first: the session's own is kept alive.
wineserver -k 2>/dev/null || true
mkdir -p "$WINEPREFIX"
wineserver -p
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log="$WINEPREFIX/../wineboot.log"
  wineboot -i > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f > /dev/null 2>&1

# cmd (a desktop user) waits on the batch files' sleep, a ping a second.
wine cmd /c "ping -n 1000000 127.0.0.1" < /dev/null > /dev/null 2>&1 &
wine rundll32.exe user32.dll,GetDesktopWindow < /dev/null > /dev/null 2>&1
