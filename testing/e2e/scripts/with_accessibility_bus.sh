#!/bin/sh
# Runs a command with Qt's accessibility on, as on a desktop where a screen reader listens: in a
# D-Bus session of its own, with the accessibility bus started there (the session bus starts
# at-spi2-core's launcher on the first call for it, and answers once it runs) and Qt told to
# serve accessibility tools without asking whether a screen reader is on.
exec dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null || {
    echo "with_accessibility_bus.sh: no accessibility bus" >&2
    exit 1
  }
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$@"' sh "$@"
