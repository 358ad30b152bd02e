#!/bin/sh
# wine reads routes and adapters in its server's helper processes; a server started outside
# this network namespace would answer for the wrong network. So the prefix in WINEPREFIX is
# used only here: its server is started in this namespace and waited for before leaving.
set -u
: "${WINEPREFIX:?set WINEPREFIX to a prefix used by this test alone}"
wineserver -k 2>/dev/null
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i && wineserver -w
fi
wine "$@"
status=$?
wineserver -w
exit $status
