#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ZARVO_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
