#!/bin/sh
# Runs a command on the X server of DISPLAY under a window manager (openbox, as a plain desktop
# has one): it places, stacks and focuses the windows, and keeps a window above the window it
# belongs to (its transient parent) and windows kept on top above the others. The command
# starts once openbox manages the screen; openbox ends with it.
ready=$(mktemp -u "${TMPDIR:-/tmp}/openbox-ready.XXXXXX")
mkfifo "$ready" || exit 1
log=$(mktemp "${TMPDIR:-/tmp}/openbox-log.XXXXXX")
openbox --sm-disable --startup "sh -c 'echo ready > $ready'" >"$log" 2>&1 &
manager=$!
# openbox runs its start-up command once it holds the screen; one that failed never does.
if ! timeout 60 sh -c "read line < '$ready'"; then
  echo "with_window_manager.sh: openbox did not start:" >&2
  cat "$log" >&2
  kill "$manager" 2>/dev/null
  rm -f "$ready" "$log"
  exit 1
fi
rm -f "$ready"
"$@"
status=$?
kill "$manager"
wait "$manager" 2>/dev/null
rm -f "$log"
exit "$status"
