#!/usr/bin/env bash
# Runs a command on a fresh X server with a window manager, as on a desktop: Xvfb on a free
# display, openbox so that windows get the focus and activation events. Used by tests that
# need real windows; the unit tests themselves run on Qt's offscreen platform.
set -euo pipefail
# BRIKX_X_SCREEN sets the screen's size (a test at scale factor 2 needs room).
exec xvfb-run -a -s "-screen 0 ${BRIKX_X_SCREEN:-1024x768x24}" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null" EXIT
  # Windows mapped before the window manager has finished starting are never managed (they stay
  # unmapped), so wait for the last of its root properties. xprop succeeds for a missing
  # property too: look at what it prints.
  for _ in $(seq 100); do
    xprop -root _OB_THEME 2>/dev/null | grep -q "=" && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  QT_QPA_PLATFORM=xcb "$@"
' under-x "$@"
