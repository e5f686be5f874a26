#!/usr/bin/env bash
# Installs every Debian package the product, its tests and its benchmarks need.
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev
  libcurl4-openssl-dev librestinio-dev libasio-dev libfmt-dev libhttp-parser-dev
  libjwt-dev libxlsxwriter-dev libsodium-dev libssl-dev zlib1g-dev libdeflate-dev libzstd-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  postgresql xvfb xauth poppler-utils python3-openpyxl
  qt6-translations-l10n
  dpkg-dev
  fonts-dejavu-core fonts-liberation fonts-liberation2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "These Debian packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
