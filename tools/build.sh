#!/usr/bin/env bash
# Configures and builds into build/ (or $ZARVO_BUILD_DIR); extra arguments go to cmake's
# configure step. $ZARVO_BUILD_TARGETS (names separated by blanks) builds only those
# targets and what they need; unset or empty, everything is built (tests and benchmarks too).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ZARVO_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
targets=()
read -ra names <<<"${ZARVO_BUILD_TARGETS:-}"
if ((${#names[@]})); then targets=(--target "${names[@]}"); fi
cmake --build "$build" ${targets[@]+"${targets[@]}"} -j"$(nproc)"
