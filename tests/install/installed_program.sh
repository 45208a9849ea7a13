#!/usr/bin/env bash
# Installs the build into a temporary root and starts the installed program as
# a user whose per-user folder is empty: it must come up, seed the user's files
# and write nothing into the installed tree.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$tmp/root/usr"
for f in bin/zarvo-utility bin/zarvo-cli bin/zarvo-sim "libexec/zarvo-utility/FWUpdate/Dfu Update Tool" \
         share/zarvo-utility/files/UtilityForLabelLanguage.ini share/zarvo-utility/files/Option.ini \
         share/zarvo-utility/icons/icon.ico \
         share/applications/com.zarvo.LabelUtility.desktop \
         share/metainfo/com.zarvo.LabelUtility.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.zarvo.LabelUtility.svg \
         lib/udev/rules.d/70-zarvo-label-printers.rules; do
  [ -e "$usr/$f" ] || fail "not installed: $f"
done

listing() { (cd "$tmp/root" && find . -printf '%p %y %s %T@\n' | sort); }
listing >"$tmp/before"
home="$tmp/home"
mkdir -p "$home"
# Leaks are the window tests' business; under the sanitizer build this run
# checks only that the installed program starts and where it writes.
env -u XDG_DATA_HOME -u ZARVO_PROGRAM_DIR -u LOCALAPPDATA HOME="$home" QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  ZARVO_QUIT_AFTER_START=1 "$usr/bin/zarvo-utility" || fail "the installed program did not start and end cleanly"
listing >"$tmp/after"
diff "$tmp/before" "$tmp/after" >&2 || fail "the program wrote into the installed tree"

mine="$home/.local/share/zarvo-utility"
cmp -s "$mine/files/Option.ini" "$usr/share/zarvo-utility/files/Option.ini" || fail "Option.ini not seeded"
cmp -s "$mine/files/UtilityForLabelLanguage.ini" "$usr/share/zarvo-utility/files/UtilityForLabelLanguage.ini" ||
  fail "language file not seeded"
[ -e "$mine/icons/icon.ico" ] || fail "icons not reachable from the user's folder"
[ -x "$mine/FWUpdate/Dfu Update Tool" ] || fail "firmware tool not reachable from the user's folder"
echo "installed program started; user's folder seeded: $(cd "$mine/files" && ls | tr '\n' ' ')"
