#!/usr/bin/env bash
# Installs what is missing, builds the standalone effect program and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target Vindrel_Standalone
exec "$root/build/Vindrel_artefacts/Release/Standalone/Vindrel" "$@"
