#!/usr/bin/env bash
# Sets up the machine, builds the program (portal-client and the stand-alone demo backend,
# portal-demo-backend) and runs portal-client (by default against the built-in demo portal).
# Arguments go to portal-client.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target portal-client portal-demo-backend
exec "$BUILD_DIR/portal-client" "$@"
