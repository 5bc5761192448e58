#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the game through the launcher
# the build makes, so that it plays in the data directory as the installed
# vrillox does, not in the clone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
exec "$root/build/vrillox-launcher" "$@"
