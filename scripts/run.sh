#!/usr/bin/env bash
# Starts the client; the client starts ServerOrvalis itself when its host is the local machine.
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
Orvalis is a desktop program and this session has no display (DISPLAY is not set).
Run it on a desktop session, or under a virtual display:
    xvfb-run -a -s "-screen 0 1280x1024x24" $BIN/Orvalis
MSG
  exit 1
fi
cd "$BIN"
exec ./Orvalis
