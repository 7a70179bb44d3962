#!/bin/sh
# Runs a command beside a notification-area host (trayer, an XEmbed system tray) on the X
# server of DISPLAY, and ends the host afterwards. A client that starts before the host has
# docked shows its icon at its next refresh.
trayer --edge top --align right --widthtype request --height 24 --SetDockType true &
host=$!
"$@"
status=$?
kill "$host"
wait "$host" 2>/dev/null
exit "$status"
