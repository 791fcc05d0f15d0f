#!/usr/bin/env bash
# Installs everything the build and the tests need. Idempotent: a second run
# finds everything in place and returns in seconds.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${VINDREL_CACHE:-$root/.cache}"
juce_version="8.0.6+ds-2"
juce_dir="$cache/juce-8.0.6"

packages=(
  build-essential cmake ninja-build ccache pkg-config dpkg-dev patch
  libwebkit2gtk-4.1-dev libgtk-3-dev libasound2-dev libjack-jackd2-dev
  libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxrender-dev
  libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth python3
  chromium xdotool imagemagick x11-utils
)
# The page's tools run on Node.js; the machine's own is used when it has one.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The framework: JUCE 8 source package from Debian's next release, fetched with
# apt's own client into a private apt state so the system's set-up stays as it is.
if [ ! -f "$juce_dir/CMakeLists.txt" ]; then
  mirror="$(
    { cat /etc/apt/sources.list 2>/dev/null | awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }';
      cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
        /^Types:/ { deb = ($0 ~ /deb/) } /^URIs:/ { uri = $2 }
        /^Suites:/ && deb && $0 ~ /(bookworm|trixie|stable)( |$)/ && uri !~ /security/ { print uri; exit }'; } | head -n 1
  )"
  if [ -z "$mirror" ]; then echo "setup: no Debian mirror found in the apt configuration" >&2; exit 1; fi
  apt_root="$cache/apt"
  mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/parts" "$cache/src"
  echo "deb-src $mirror trixie main" > "$apt_root/sources.list"
  apt_opts=(
    -o "Dir::Etc::sourcelist=$apt_root/sources.list"
    -o "Dir::Etc::sourceparts=$apt_root/parts"
    -o "Dir::State::Lists=$apt_root/lists"
    -o "Dir::Cache=$apt_root/cache"
  )
  apt-get "${apt_opts[@]}" update -q
  ( cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only "juce=$juce_version" )
  rm -rf "$juce_dir"
  ( cd "$cache/src" && dpkg-source -x juce_"${juce_version}".dsc "$juce_dir" )
fi

# Our fixes to the framework, in the order of the series file (a fix may build on those
# before it), each applied once: a marker beside the tree says which are in.
patches="$root/scripts/patches"
for fix in "$patches"/*.patch; do
  grep -qxF "$(basename "$fix")" "$patches/series" || { echo "setup: $fix is not in $patches/series" >&2; exit 1; }
done
while read -r fix; do
  marker="$juce_dir/.applied-${fix%.patch}"
  if [ ! -f "$marker" ]; then
    patch -d "$juce_dir" -p1 --forward --quiet < "$patches/$fix"
    touch "$marker"
  fi
done < "$patches/series"

# The page's bundler and browser driver, exactly as locked.
if [ ! -f "$root/node_modules/.package-lock.json" ] || ! cmp -s "$root/package-lock.json" "$root/node_modules/.lock-copy"; then
  ( cd "$root" && npm ci --no-audit --no-fund --ignore-scripts ) && cp "$root/package-lock.json" "$root/node_modules/.lock-copy"
fi

echo "setup: ready (JUCE in $juce_dir)"
