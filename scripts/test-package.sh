#!/usr/bin/env bash
# Builds the Debian package from the programs already built in BUILD and checks its metadata,
# its contents, the service unit and the maintainer scripts. Run by CTest (label "package").
set -euo pipefail
BUILD=$(cd "${1:?build folder}" && pwd)
OUT=$(mktemp -d /tmp/orvalis-pkg-XXXXXX)
trap 'rm -rf "$OUT"' EXIT

falha() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 || {
  cat "$OUT/cpack.log" >&2; falha "cpack"; }
DEB=$(ls "$OUT"/*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || falha "no .deb produced"

campo() { dpkg-deb -f "$DEB" "$1"; }
[ "$(campo Package)" = orvalis ] || falha "Package: $(campo Package)"
EXPECTED=${ORVALIS_VERSION:-$(sed -n 's/^project(Orvalis VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")}
[ "$(campo Version)" = "$EXPECTED" ] || falha "Version: $(campo Version), expected $EXPECTED"
[ "$(campo Architecture)" = "$(dpkg --print-architecture)" ] || falha "Architecture: $(campo Architecture)"
[ -n "$(campo Maintainer)" ] || falha "no Maintainer"
[ -n "$(campo Description)" ] || falha "no Description"
DEPENDS=$(campo Depends)
# Found from the linked libraries, and the run-time pieces named by hand.
for d in libqt6core6 libqt6widgets6 libqt6network6 libqt6sql6 libcurl4 libsodium23 libjwt \
         libqt6sql6-sqlite qt6-qpa-plugins adduser fonts-liberation; do
  echo "$DEPENDS" | grep -q "$d" || falha "Depends lacks $d: $DEPENDS"
done

LISTA=$(dpkg-deb -c "$DEB" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
for f in ./opt/orvalis/bin/Orvalis ./opt/orvalis/bin/ServerOrvalis ./usr/share/applications/orvalis.desktop \
         ./usr/share/icons/hicolor/scalable/apps/orvalis.svg ./lib/systemd/system/orvalis-server.service \
         ./usr/share/doc/orvalis/README.md ./opt/orvalis/bin/Help2.html ./opt/orvalis/bin/manual/completo.html \
         ./opt/orvalis/bin/manual/manual-orvalis.pdf "./usr/bin/orvalis -> /opt/orvalis/bin/Orvalis" \
         "./usr/bin/orvalis-server -> /opt/orvalis/bin/ServerOrvalis"; do
  echo "$LISTA" | grep -qxF "$f" || falha "missing in the package: $f"
done
# Only the product: no test programs, no build folders.
! echo "$LISTA" | grep -Eq 'tst_|test_|/build/' || falha "test or build files in the package"
# Programs executable by everyone (the manual beside them is read-only), nothing writable by others.
dpkg-deb -c "$DEB" | awk '$1 ~ /^-/ && $6 ~ /\/bin\// && $6 !~ /\/bin\/(Help2\.html|manual\/)/ && $1 !~ /^-rwxr-xr-x/ {bad=1} END {exit bad}' ||
  falha "programs without mode 0755"
dpkg-deb -c "$DEB" | awk '$1 ~ /^[-d]/ && substr($1,9,1) == "w" {bad=1} END {exit bad}' ||
  falha "world-writable entries"

mkdir -p "$OUT/x" "$OUT/ctl"
dpkg-deb -x "$DEB" "$OUT/x"
dpkg-deb -e "$DEB" "$OUT/ctl"
# Stripped programs that still start.
file "$OUT/x/opt/orvalis/bin/ServerOrvalis" 2>/dev/null | grep -q "not stripped" && falha "ServerOrvalis not stripped"
"$OUT/x/opt/orvalis/bin/ServerOrvalis" --version | grep -q "ServerOrvalis $EXPECTED" || falha "ServerOrvalis --version"

UNIT="$OUT/x/lib/systemd/system/orvalis-server.service"
grep -qx 'User=orvalis' "$UNIT" || falha "unit: User"
grep -qx 'Group=orvalis' "$UNIT" || falha "unit: Group"
grep -qx 'ExecStart=/opt/orvalis/bin/ServerOrvalis --config /var/lib/orvalis/Config2.ini' "$UNIT" || falha "unit: ExecStart"
grep -qx 'ReadWritePaths=/var/lib/orvalis' "$UNIT" || falha "unit: ReadWritePaths"
grep -qx 'WantedBy=multi-user.target' "$UNIT" || falha "unit: WantedBy"
if command -v systemd-analyze >/dev/null 2>&1; then
  systemd-analyze verify "$UNIT" >/dev/null 2>&1 || true # needs the installed binary; informative only
fi

DESK="$OUT/x/usr/share/applications/orvalis.desktop"
grep -qx 'Exec=/opt/orvalis/bin/Orvalis' "$DESK" || falha "desktop entry: Exec"
grep -qx 'Icon=orvalis' "$DESK" || falha "desktop entry: Icon"
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$DESK" || falha "desktop entry invalid"; fi

# Maintainer scripts: the account and the data folder; the service is never enabled or started
# by installing.
for s in postinst prerm postrm; do
  [ -x "$OUT/ctl/$s" ] || falha "$s missing or not executable"
  sh -n "$OUT/ctl/$s" || falha "$s: syntax"
done
grep -q 'adduser --system' "$OUT/ctl/postinst" || falha "postinst: no system account"
grep -q '/var/lib/orvalis' "$OUT/ctl/postinst" || falha "postinst: no data folder"
! grep -Eq 'systemctl (enable|start)|deb-systemd-invoke start' "$OUT/ctl/postinst" || falha "postinst enables or starts the service"
! grep -Eq 'rm -rf|deluser' "$OUT/ctl/postrm" || falha "postrm removes data or the account"

echo "package ok: $(basename "$DEB") ($(du -h "$DEB" | cut -f1))"
