#!/usr/bin/env bash
# under-x.sh COMMAND [ARG...]: runs a command on an X server of its own with a window manager,
# as on a desktop, in a session of its own: start_session in tests/xdriver.sh, the one place
# that starts X for the end-to-end scripts as well (Xvfb on a free display, openbox so that
# windows get the focus and activation events, a temporary prefix, HOME and XDG folders).
# BRIKX_X_SCREEN sets the screen's size (a test at scale factor 2 needs room). Used by tests
# and benchmarks that need real windows; the unit tests themselves run on Qt's offscreen
# platform. Ends with the command's exit code.
set -euo pipefail
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../tests/xdriver.sh"
start_session
# Not exec: the session is stopped and removed when this script ends.
"$@"
