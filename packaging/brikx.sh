#!/bin/sh
# brikx: Brikx for a player of the packaged game. The package holds the game's distribution
# folder (the installer and the archive it unpacks) and two helpers in /usr/lib/brikx; the game
# itself goes into the player's own prefix through its installer and leaves it through its
# uninstaller, as it would on Windows.
#   brikx              the first time: the installer, then the game; later: the game
#   brikx --uninstall  the game's uninstaller, through its Start menu link
set -eu

# The library folder sits beside the one this script is in (/usr/games -> /usr/lib/brikx).
here=$(dirname "$(readlink -f "$0")")
lib=$(readlink -f "$here/../lib/brikx")
game_link='Orvel\Brikx.lnk'
uninstall_link='Orvel\Uninstall Brikx.lnk'

usage() {
  echo "usage: brikx [--uninstall | --help | --version]" >&2
  exit 2
}

prefix_dir() { echo "${BRIKX_PREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/brikx}"; }

# The player's Start menu Programs folder, from the prefix's registry (made on first use).
programs_folder() {
  "$lib/brikxreg" query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' Programs
}

# Installed: the settings key is there and the game's link names a program that exists.
installed() {
  "$lib/brikxreg" query 'HKLM\SOFTWARE\Orvel\Brikx' >/dev/null 2>&1 &&
    "$lib/brikxstart" --check "$(programs_folder)\\$game_link" 2>/dev/null
}

# Opens a Start menu link (relative to the Programs folder) as the desktop would.
start_link() {
  exec "$lib/brikxstart" "$(programs_folder)\\$1"
}

[ $# -le 1 ] || usage
case "${1:-}" in
  "")
    if ! installed; then
      # The installer reads Brikx.edt from its current directory, as it would from a CD.
      echo "brikx: Brikx is not installed in the prefix $(prefix_dir); starting the installer" >&2
      (cd "$lib" && ./installer)
      installed || { echo "brikx: Brikx was not installed; run brikx again to install it" >&2; exit 1; }
    fi
    start_link "$game_link"
    ;;
  --uninstall)
    installed || { echo "brikx: Brikx is not installed in the prefix $(prefix_dir)" >&2; exit 1; }
    start_link "$uninstall_link"
    ;;
  --version)
    echo "brikx @PROJECT_VERSION@"
    ;;
  --help)
    cat <<'TEXT'
usage: brikx [--uninstall | --help | --version]
  brikx              install Brikx into your prefix the first time (the installer asks where),
                     then start the game
  brikx --uninstall  start the game's uninstaller
The prefix is $BRIKX_PREFIX, else $XDG_DATA_HOME/brikx (~/.local/share/brikx). See brikx(6).
TEXT
    ;;
  *)
    usage
    ;;
esac
