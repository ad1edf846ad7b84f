#!/usr/bin/env bash
# isolation.sh setup|check DIR: the proof that the tests write nothing outside the build folder
# and the system's temporary folder. Every test runs with DIR/home as its HOME, its XDG folders
# unset so that they fall below that HOME too (the unit tests' main and brikx_isolate() set
# this); each end-to-end script then makes a session of its own in the temporary folder.
#   setup   empties DIR/home and notes the Brikx entries of the user's real desktop menu
#   check   after every test: fails when anything was written into DIR/home, or when an entry
#           appeared in the real menu (a test that reached the user's own desktop)
set -euo pipefail
mode=$1
dir=$2
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
menu_entries() { (cd "$apps" 2>/dev/null && ls -A | grep '^brikx-.*\.desktop$') || true; }

case $mode in
  setup)
    rm -rf "$dir/home" "$dir/runtime"
    mkdir -p "$dir/home"
    mkdir -m 700 "$dir/runtime"
    menu_entries >"$dir/menu-before.txt"
    ;;
  check)
    written=$(cd "$dir/home" && find . -mindepth 1 | sort)
    if [ -n "$written" ]; then
      echo "the tests wrote into their HOME ($dir/home), which stands for the user's:" >&2
      echo "$written" >&2
      exit 1
    fi
    menu_entries >"$dir/menu-after.txt"
    if ! diff "$dir/menu-before.txt" "$dir/menu-after.txt" >&2; then
      echo "the tests changed the entries of the user's desktop menu in $apps" >&2
      exit 1
    fi
    echo "isolation: the tests' HOME is still empty and the desktop menu in $apps is as before"
    ;;
  *)
    echo "usage: isolation.sh setup|check DIR" >&2
    exit 2
    ;;
esac
