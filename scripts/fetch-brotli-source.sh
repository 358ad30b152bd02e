#!/bin/sh
# Puts the brotli sources of this Debian release into $1 (once): the Windows build compiles its
# decoder from them, since Debian ships brotli for the build machine only. apt fetches and checks
# the source package with a sources list of its own, so the system's apt setup stays untouched.
set -eu
target=$1
[ -f "$target/c/include/brotli/decode.h" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. /etc/os-release
mkdir -p "$work/lists/partial"
# The archive this machine installs its release from, asked for a source package instead.
archive=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v release="$VERSION_CODENAME" '
  /^URIs:/ { uri = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == release) { print uri; exit } }')
[ -n "$archive" ] || archive=$(awk -v release="$VERSION_CODENAME" \
  '$1 == "deb" && $3 == release { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$archive" ] || { echo "fetch-brotli-source: no Debian archive for $VERSION_CODENAME in apt's sources" >&2; exit 1; }
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $VERSION_CODENAME main" \
  >"$work/sources.list"
apt_options="-q -o Dir::Etc::SourceList=$work/sources.list -o Dir::Etc::SourceParts=/nonexistent -o Dir::State::Lists=$work/lists -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $apt_options update >/dev/null
# shellcheck disable=SC2086
(cd "$work" && apt-get $apt_options source --download-only brotli >/dev/null)
mkdir -p "$target"
tar -xzf "$work"/brotli_*.orig.tar.gz -C "$target" --strip-components=1
