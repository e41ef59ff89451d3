#!/usr/bin/env bash
# A portable copy of the program on a FAT file system (a USB stick), which
# has no hard links and no unnamed files: its first scan creates Rindova.ini
# beside it and a later scan rewrites it; a right-click copies a picture into
# a FAT folder, to a new name and over the copy made before, with the
# picture's modification time; no temporary file stays anywhere on the
# stick.  The kernel here may have no vfat: the image is mounted through
# fusefat, which answers hard links and O_TMPFILE as vfat does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
for tool in mkfs.vfat fusefat fusermount; do
  command -v "$tool" >/dev/null || { echo "skip: no $tool (dosfstools, fusefat)"; exit 77; }
done
[ -c /dev/fuse ] && [ -r /dev/fuse ] && [ -w /dev/fuse ] ||
  { echo "skip: /dev/fuse is missing or not open to this user"; exit 77; }

stick="$E2E_DIR/stick"
mkdir -p "$stick"
truncate -s 64M "$E2E_DIR/stick.img"
mkfs.vfat "$E2E_DIR/stick.img" >/dev/null
fusefat -o rw+ "$E2E_DIR/stick.img" "$stick" >"$E2E_DIR/fusefat.log" 2>&1 ||
  { echo "skip: fusefat cannot mount here: $(tail -n1 "$E2E_DIR/fusefat.log")"; exit 77; }
unmount_stick() {
  local status=$?
  if [ -n "$APP_PID" ]; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
  fi
  fusermount -u "$stick" 2>/dev/null || true
  e2e_cleanup
  exit "$status"
}
trap unmount_stick EXIT
grep -q " $stick fuse" /proc/mounts || fail "the stick is not mounted"
# Proof that this is the file system the test is about.
: >"$stick/probe"
! ln "$stick/probe" "$stick/probe2" 2>/dev/null || fail "the stick takes hard links"
rm -f "$stick/probe"

mkdir -p "$stick/app" "$stick/pictures" "$stick/dest"
cp "$E2E_PROGRAM" "$stick/app/rindova"
convert -size 64x64 xc:'rgb(0,200,0)' -quality 95 "$stick/pictures/green.jpg"
start_xvfb

# The first start: no settings file; the scan creates it beside the program.
start_app "$stick/app/rindova"
scan_typed_folder "$stick/pictures" $PCHECK_JPG "$stick/app" 1 || fail "no result list on the stick"
[ -f "$stick/app/Rindova.ini" ] || fail "Rindova.ini was not created on the stick"
grep -qaF "Path=$stick/pictures"$'\r' "$stick/app/Rindova.ini" || fail "the criteria were not kept"
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"

# The destination folder, as ｺﾋﾟｰ先ﾌｫﾙﾀﾞ would keep it; the next scan, with
# GIF ticked too (criteria the file does not hold yet), rewrites the file in
# place of the old one.
# (fusefat takes no O_APPEND.)
{ cat "$stick/app/Rindova.ini"; printf 'CopyF=%s\r\n' "$stick/dest"; } >"$E2E_DIR/settings"
cat "$E2E_DIR/settings" >"$stick/app/Rindova.ini"
start_app "$stick/app/rindova"
before=$(stat -c %Y "$stick/app/Rindova.ini")
sleep 2  # FAT keeps times to 2 s
click_at $PCHECK_GIF
click_at $SCAN_START
wait_until 50 0.1 sh -c "[ \"\$(stat -c %Y '$stick/app/Rindova.ini')\" != $before ]" ||
  fail "the second scan did not rewrite Rindova.ini"
grep -qaF "CopyF=$stick/dest"$'\r' "$stick/app/Rindova.ini" || fail "the rewrite lost CopyF"
sleep 1

copy_cell 1 "to a new name"
cmp -s "$stick/dest/green.jpg" "$stick/pictures/green.jpg" || fail "the copy to a new name differs"
convert -size 64x64 xc:'rgb(0,200,0)' -quality 50 "$stick/pictures/green.jpg"
copy_cell 1 "over the first copy"
cmp -s "$stick/dest/green.jpg" "$stick/pictures/green.jpg" || fail "the copy over the first differs"
[ "$(stat -c %Y "$stick/dest/green.jpg")" = "$(stat -c %Y "$stick/pictures/green.jpg")" ] ||
  fail "the copy has not the picture's modification time"
shot copied >/dev/null
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"

left=$(find "$stick" -name '.rindova-*')
[ -z "$left" ] || fail "temporary files left on the stick: $left"
echo "ok: settings and copies on a FAT file system"
