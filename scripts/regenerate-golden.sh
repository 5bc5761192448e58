#!/usr/bin/env bash
# Writes the expected files of the golden replays anew, after a change of the
# game's behaviour that is meant. Usage: scripts/regenerate-golden.sh [BUILD_DIR]
# (default build/). Look at the difference, then commit it with a message that
# says which change made the replays play differently, and why that is right.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target vrillox-headless
VRILLOX_GOLDEN_REGENERATE=1 ctest --test-dir "$build" -R '^golden\.' --output-on-failure
git -C "$root" status --short -- tests/golden
git -C "$root" diff --stat -- tests/golden
