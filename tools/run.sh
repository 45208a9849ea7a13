#!/usr/bin/env bash
# Installs what is missing, builds, starts simulated printers on loopback (one
# per parameter-settings family among them) and opens the utility on a demo
# program folder that lists them. The demo's
# printer list is kept between runs; demo printers it lacks are added.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# Only what this run needs: the program, the command-line tool, the simulator
# and the data beside them. The tests and benchmarks are built by tools/test.sh.
ZARVO_BUILD_TARGETS="zarvo-utility zarvo-cli zarvo-sim zarvo_data" bash tools/build.sh
bin="$(pwd)/${ZARVO_BUILD_DIR:-build}/bin"
demo="${ZARVO_DEMO_DIR:-$(pwd)/${ZARVO_BUILD_DIR:-build}/demo}"
mkdir -p "$demo/files"
cp -r "$bin/icons" "$demo/"
# A sample logo and label template for the file window.
cp -r "$bin/samples" "$demo/"
# The stand-in external DFU tool the firmware dispatch starts.
[ -d "$bin/FWUpdate" ] && cp -r "$bin/FWUpdate" "$demo/"
for f in "$bin"/files/*; do
  name="$(basename "$f")"
  # The user's own files stay as they are.
  case "$name" in PrinterList.txt|CurrentPrinter.ini|PortAliases.ini) [ -e "$demo/files/$name" ] && continue ;; esac
  cp "$f" "$demo/files/"
done
# The network search goes to the simulator's search socket on loopback
# (an option file that already names a search target is left alone).
grep -q '^\[NetSearch\]' "$demo/files/Option.ini" ||
  printf '\r\n[NetSearch]\r\nTarget=127.0.0.1\r\nPickerPort=3289\r\nBatchPort=8089\r\n' >>"$demo/files/Option.ini"
# ZARVO_DEMO_EDITION=<edition code> runs the demo as that customer edition
# (Label_Harbor: the font window downloads in the printer's own language).
sed -i "s/^OemCo=.*\r\?$/OemCo=${ZARVO_DEMO_EDITION:-}\r/" "$demo/files/Option.ini"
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
# Text commands (cover open; Ethernet settings under Advanced settings),
# key-number frames (each status condition in turn on Refresh), a DPL printer
# with control codes, an older raw-query printer, then one printer per
# parameter-settings family (the Seagull forms are for the older firmware that
# does not answer the version query), then the key/value forms: the DPL
# print-area printer (settings file), a key-number and a text-command printer
# of the large label family (settings kept only by a save, so a Set that
# resets without saving would show), and the reduced text-command sibling.
printers=(
  127.0.0.2:9100,profile=tspl-flavour1,status=CoverOpen
  127.0.0.3:9100,profile=flavour2,status=cycle
  127.0.0.4:9100,profile=dpl
  127.0.0.5:9100,profile=raw-query
  127.0.0.10:9100,profile=godwit
  127.0.0.11:9100,profile=dunlin
  127.0.0.12:9100,profile=dunlin,version=none
  127.0.0.13:9100,profile=avocet
  127.0.0.14:9100,profile=avocet,version=none
  127.0.0.15:9100,profile=avocet_bittern
  127.0.0.16:9100,profile=siskin
  127.0.0.17:9100,profile=siskin,version=none
  127.0.0.18:9100,profile=thrush
  127.0.0.19:9100,profile=warbler
  127.0.0.20:9100,profile=merlin
  127.0.0.21:9100,profile=vireo
  127.0.0.22:9100,profile=tanager
  127.0.0.23:9100,profile=shrike
  127.0.0.24:9100,profile=puffin
  127.0.0.25:9100,profile=oriole
  127.0.0.26:9100,profile=curlew
  127.0.0.27:9100,profile=linnet
  127.0.0.28:9100,profile=ibis
  "127.0.0.29:9100,profile=ibis,model=Zarvo ZM-310BT"
  127.0.0.34:9100,profile=egret-wifi,savefirst=1
  127.0.0.35:9100,profile=egret-ethernet,savefirst=1
  # file management: TSPL image and template, DPL image, ZPL image, the block
  # transfer, the chunk transfer, the reduced window (received files and
  # rendered pictures go to the demo folder's received/)
  "127.0.0.40:9100,profile=tspl-flavour1"
  "127.0.0.41:9100,profile=dpl"
  "127.0.0.42:9100,model=Zarvo ZL-430Z,set.ppl=zpl"
  "127.0.0.43:9100,model=Zarvo ZL-460E,set.ppl=epl"
  "127.0.0.44:9100,profile=flavour2,model=Zarvo ZL-428K"
  "127.0.0.45:9100,profile=flavour2"
  127.0.0.30:9100,profile=kestrel-dpl,savefirst=1
  127.0.0.31:9100,profile=kestrel-flavour2,savefirst=1
  127.0.0.32:9100,profile=kestrel,savefirst=1
  127.0.0.33:9100,profile=plover
  # firmware packages through the package window (samples/FirmwareTwoSections.pkg)
  "127.0.0.50:9100,model=Zarvo ZL-428K,set.update_method=DFU"
  "127.0.0.51:9100,model=Zarvo ZL-428K,pkgstatus=4,pkgat=2"
  "127.0.0.52:9100,model=Zarvo ZL-428K,pkgsilentat=1"
  "127.0.0.53:9100,model=Zarvo ZL-428K,pkgflash=30000"
  # firmware update: package window through the DFU choice, update-mode window
  # through the BIN choice (a reboot into update mode), directly (Linnet), the
  # external DFU tool, the Wi-Fi module, a quick-OTA printer with "^END"
  "127.0.0.54:9100,model=Zarvo ZL-428K,set.version=1.0,set.update_method=DFU"
  "127.0.0.55:9100,model=Zarvo ZL-428K,set.version=1.0,set.update_method=BIN,reboot=3000"
  "127.0.0.56:9100,profile=linnet,reboot=2000"
  "127.0.0.57:9100,model=Zarvo ZL-100"
  "127.0.0.58:9100,profile=egret-wifi"
  "127.0.0.59:9100,model=Zarvo ZM-220,set.printer_version=2.0,quickota=1"
  # test text printing: one printer per print window and command language
  # (TSPL label, CPCL label on label paper, CPCL page, text mode 7, ZPL
  # fonts, plain text, EPL, a key-206 label with fixed size)
  "127.0.0.70:9100,model=Zarvo ZL-100"
  "127.0.0.71:9100,profile=cpcl,set.media_sensor=gap"
  "127.0.0.72:9100,profile=cpcl,model=Zarvo ZR-80"
  "127.0.0.73:9100,model=Zarvo ZM-220,key312=7"
  "127.0.0.74:9100,model=Zarvo ZL-430Z,set.ppl=zpl"
  "127.0.0.75:9100,profile=esc,model=Zarvo ZR-58W"
  "127.0.0.76:9100,model=Zarvo ZL-430Z,set.ppl=epl"
  "127.0.0.77:9100,model=Zarvo ZM-230,key206=1"
  # RFID settings: an ordinary RFID printer and the RFID special model; scan test: a
  # scan of two lines (one with double quotes), a scanner that answers from the 4th try
  "127.0.0.90:9100,profile=rfid"
  "127.0.0.91:9100,profile=rfid-special"
  "127.0.0.92:9100,profile=scanner,scan=ZARVO-SCAN-0001\\r\\nLOT \\\"A7\\\" 6901234567892"
  "127.0.0.93:9100,profile=scanner,scanmiss=3"
  # fonts: the font window by the TSPL, DPL and ZPL paths (in the edition
  # Label_Harbor; otherwise by the block transfer), by the chunk transfer, with a
  # font that will not delete (SampleFont.ttf); the font library window (4096-byte
  # packets) and the user font window, each also with a fault
  "127.0.0.80:9100,profile=tspl-flavour1"
  "127.0.0.81:9100,profile=dpl"
  "127.0.0.82:9100,model=Zarvo ZL-430Z,set.ppl=zpl"
  "127.0.0.83:9100,profile=flavour2"
  "127.0.0.84:9100,profile=flavour2,fontkeep=SampleFont.ttf"
  "127.0.0.85:9100,profile=tspl-flavour1,set.font_packet_size=4096"
  "127.0.0.86:9100,profile=tspl-flavour1,set.font_packet_size=4096,acksum=1"
  "127.0.0.87:9100,model=Zarvo ZL-430Z,fontstatusat=3"
  # spare printers for Read IP (every printer above answers the search too):
  # one on another TCP port, one answering twice, one whose answer has no
  # usable address (dropped), one that does not answer
  "127.0.0.60:9100,profile=tspl-flavour1,name=Front desk"
  "127.0.0.61:9101,profile=tspl-flavour1,name=Warehouse,answerdelay=400"
  "127.0.0.62:9100,profile=flavour2,name=Packing,answer=twice"
  "127.0.0.63:9100,profile=tspl-flavour1,answer=badip"
)
args=()
for p in "${printers[@]}"; do args+=(--printer "$p"); done
args+=(--files "$demo/received")
# The search is answered on 127.0.0.1 (Read IP's port 3289), spread as real printers answer.
args+=(--discovery 127.0.0.1 --answer-spread 300)
args+=(--discovery-port 3289)
"$bin/zarvo-sim" "${args[@]}" &
sim=$!
# Batch update: five ZL-420T printers on 127.0.0.64 to .68 that answer the
# batch search (port 8089) and take a package, flashing for 4 s; the last one
# refuses section 2 with a CRC error.
"$bin/zarvo-sim" --printers "4,first=127.0.0.64,model=Zarvo ZL-420T,pkgflash=4000" \
  --printer "127.0.0.68:9100,model=Zarvo ZL-420T,pkgflash=4000,pkgstatus=3,pkgat=2,name=Packing line 5" \
  --files "$demo/received" --discovery 127.0.0.1 --discovery-port 8089 --answer-spread 300 &
batchsim=$!
trap 'kill $sim $batchsim 2>/dev/null || true' EXIT INT TERM
ZARVO_PROGRAM_DIR="$demo" "$bin/zarvo-utility" "$@"
