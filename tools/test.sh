#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
ZARVO_BUILD_TARGETS= bash tools/build.sh "$@"   # everything: tests and benchmarks too
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ZARVO_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
