#!/usr/bin/env bash
# Installs what is missing, builds all four deliverables and every test program,
# then runs the tests: a Release build, and a sanitizer build of the test programs.
# Display-bound tests run under an Xvfb that this script starts; HOME is a fresh folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

jobs="${VINDREL_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --parallel "$jobs"

sanitize_targets=()
if [ "${VINDREL_SKIP_SANITIZERS:-0}" != 1 ]; then
    cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVINDREL_SANITIZE=address,undefined -DVINDREL_BUILD_BENCHMARKS=OFF
    sanitize_targets=(vindrel_dsp_tests vindrel_unit_tests)
    cmake --build "$root/build-sanitize" --parallel "$jobs" --target "${sanitize_targets[@]}"
fi

# A private display and home for the tests.
test_home="$(mktemp -d)"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1200x24 3>"$test_home/display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$test_home"' EXIT
for _ in $(seq 50); do [ -s "$test_home/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$test_home/display")"
mkdir -p "$test_home/home"
export HOME="$test_home/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

status=0
echo "== Release tests"
ctest --test-dir "$root/build" --no-tests=error --output-on-failure --timeout 300 -j "$jobs" || status=1
if [ "${#sanitize_targets[@]}" -gt 0 ]; then
    echo "== Sanitizer tests (address, undefined, float-cast-overflow)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$root/build-sanitize" --no-tests=error --output-on-failure --timeout 600 -j "$jobs" -L 'dsp|unit' || status=1
fi
# The development view's data, written by the real processor; the page tests read it too.
"$root/build/vindrel_dev_data" "$root/WebUI"

echo "== Browser tests (headless Chromium, stand-in native side)"
( cd "$root" && node --test --test-concurrency=4 tests/web/ ) || status=1

echo "== The real editor: standalone programs under Xvfb (WebKitGTK)"
export VINDREL_STANDALONE="$root/build/Vindrel_artefacts/Release/Standalone/Vindrel"
export VINDREL_SYNTH_STANDALONE="$root/build/VindrelSynth_artefacts/Release/Standalone/Vindrel Synth"
node --test --test-concurrency=1 "$root"/tests/e2e/*.test.mjs || status=1
exit "$status"
