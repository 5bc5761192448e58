#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# The soak test plays a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# only its one program is built there.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRILLOX_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --parallel "$(nproc)" --target vrillox-headless
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)"
