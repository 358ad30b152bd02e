#!/usr/bin/env bash
# Installs what the build, the program and the tests need, on Debian 12 as root. Safe to re-run.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libnotify-dev libgl1-mesa-dri fonts-noto-color-emoji
  libboost-dev nlohmann-json3-dev libbrotli-dev libssl-dev libsodium-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth openbox webkit2gtk-driver x11-utils xdotool wmctrl imagemagick
  librsvg2-bin icoutils icnsutils
  minisign iproute2 python3 dbus-daemon poppler-utils bsdextrautils
  g++-mingw-w64-x86-64-posix wine wine64
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  apt-get install -y -qq --no-install-recommends nodejs npm
fi

(cd web && npm ci --no-audit --no-fund --loglevel=error)
