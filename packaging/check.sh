#!/usr/bin/env bash
# The Debian package as a whole, made inside the build folder and installed nowhere: cpack
# builds it from the build's install rules, lintian finds no error or warning (those accepted
# are overridden in lintian-overrides, each with its reason), the AppStream metadata and the
# menu entry pass their validators, and a player's round trip through the unpacked package
# runs on an X server in a session of its own.
#   check.sh SOURCE_DIR BUILD_DIR OUT_DIR CPACK
set -euo pipefail
top=$1
build=$2
out=$3
cpack=$4
rm -rf "$out"
mkdir -p "$out"

"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/brikx_*.deb)
echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Version Installed-Size Depends

echo "== lintian"
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"

root=$out/root
dpkg-deb -x "$deb" "$root"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "== desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop

echo "== round trip"
# under-x.sh gives it a session of its own: prefix, HOME, XDG folders and X server.
"$top/cmake/under-x.sh" "$top/packaging/roundtrip.sh" "$root/usr/games/brikx" "$out/shots"
