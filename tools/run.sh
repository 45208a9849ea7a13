#!/usr/bin/env bash
# Installs what is missing, builds, starts four simulated printers on loopback
# and opens the utility on a demo program folder that lists them. The demo's
# printer list is kept between runs; demo printers it lacks are added.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# Only what this run needs: the program, the simulator and the data beside them.
# The tests and benchmarks are built by tools/test.sh.
ZARVO_BUILD_TARGETS="zarvo-utility zarvo-sim zarvo_data" bash tools/build.sh
bin="$(pwd)/${ZARVO_BUILD_DIR:-build}/bin"
demo="${ZARVO_DEMO_DIR:-$(pwd)/${ZARVO_BUILD_DIR:-build}/demo}"
mkdir -p "$demo/files"
cp -r "$bin/icons" "$demo/"
for f in "$bin"/files/*; do
  name="$(basename "$f")"
  # The user's own files stay as they are.
  case "$name" in PrinterList.txt|CurrentPrinter.ini|PortAliases.ini) [ -e "$demo/files/$name" ] && continue ;; esac
  cp "$f" "$demo/files/"
done
list="$demo/files/PrinterList.txt"
if [ ! -f "$list" ]; then
  cp tools/demo/PrinterList.txt "$list"
else
  # A list from an earlier run keeps the user's own entries; demo printers it
  # lacks (by address) are added at its end.
  [ -s "$list" ] && [ -n "$(tail -c1 "$list")" ] && printf '\r\n' >>"$list"
  while IFS= read -r line; do
    address="$(printf '%s' "$line" | cut -d'|' -f3)"
    cut -d'|' -f3 "$list" | grep -qxF "$address" || printf '%s\n' "$line" >>"$list"
  done <tools/demo/PrinterList.txt
fi
# Text commands (cover open; Ethernet settings under Advanced settings), key-number frames (each status condition in turn
# on Refresh), a DPL printer with control codes, an older raw-query printer.
"$bin/zarvo-sim" --printer 127.0.0.2:9100,profile=tspl-flavour1,status=CoverOpen \
  --printer 127.0.0.3:9100,profile=flavour2,status=cycle \
  --printer 127.0.0.4:9100,profile=dpl --printer 127.0.0.5:9100,profile=raw-query &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT INT TERM
ZARVO_PROGRAM_DIR="$demo" "$bin/zarvo-utility" "$@"
