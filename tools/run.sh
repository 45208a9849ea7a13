#!/usr/bin/env bash
# Installs what is missing, builds, starts simulated printers on loopback and
# opens the utility on a demo program folder that lists them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
bin="$(pwd)/${ZARVO_BUILD_DIR:-build}/bin"
demo="${ZARVO_DEMO_DIR:-$(pwd)/${ZARVO_BUILD_DIR:-build}/demo}"
mkdir -p "$demo"
cp -r "$bin/files" "$bin/icons" "$demo/"
[ -f "$demo/files/PrinterList.txt" ] || cp tools/demo/PrinterList.txt "$demo/files/PrinterList.txt"
"$bin/zarvo-sim" --address 127.0.0.1 --port 9100 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
ZARVO_PROGRAM_DIR="$demo" "$bin/zarvo-utility" "$@"
