#!/usr/bin/env bash
# `make manual`: retakes every picture of the user's manual from the program (a server with the
# demonstration company, the real windows, report pages through pdftoppm) into docs/manual/img,
# then rebuilds the manual (BUILD/bin/Help2.html, BUILD/bin/manual/ with the PDF).
# The pictures are never edited by hand: when a window changes, run this again and commit them.
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FOTOS="$BUILD/tools/manual-fotos/Orvalis"
[ -x "$FOTOS" ] || { echo "$FOTOS not built (tests are off?)" >&2; exit 1; }
NOVAS=$(mktemp -d /tmp/orvalis-manual-XXXXXX)
trap 'rm -rf "$NOVAS"' EXIT
mkdir -p "$BUILD/xdg-runtime" && chmod 700 "$BUILD/xdg-runtime"
export XDG_RUNTIME_DIR="$ROOT/$BUILD/xdg-runtime"
if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$FOTOS" "$NOVAS"
else
  echo "xvfb-run not found: pictures taken off screen" >&2
  QT_QPA_PLATFORM=offscreen "$FOTOS" "$NOVAS"
fi
# The new set replaces the old one whole, so a picture no chapter takes any more disappears.
rm -f "$ROOT"/docs/manual/img/*.png
cp "$NOVAS"/*.png "$ROOT/docs/manual/img/"
cmake --build "$BUILD" --target manual_livro
echo "manual: $BUILD/bin/Help2.html, $BUILD/bin/manual/manual-orvalis.pdf ($(ls "$ROOT"/docs/manual/img/*.png | wc -l) figuras)"
