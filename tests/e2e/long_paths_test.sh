#!/usr/bin/env bash
# A path longer than a record (600 bytes, in folders of 190-byte names) is
# kept whole: on page 2 read from the file, in the viewer, copied, after a
# restart, and after a kill -9 in the middle of a scan.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/t"
deep="$tree/$(printf 'a%.0s' $(seq 190))/$(printf 'b%.0s' $(seq 190))/$(printf 'c%.0s' $(seq 190))"
mkdir -p "$deep"
for i in $(seq 1 98); do convert -size 40x30 xc:'rgb(128,128,128)' "$tree/g$i.jpg"; done
long="$deep/red.bmp"
convert -size 64x64 xc:'rgb(255,0,0)' "BMP3:$long"
[ ${#long} -ge 600 ] || fail "the long path has only ${#long} bytes"
dest="$E2E_DIR/dest"
mkdir -p "$dest"

# Decodes the result list: every record's path, a marked one from the
# companion file (checked), one a line; "?" for a mark that does not match.
decoded_list() {
  python3 - "$E2E_APP/Rindova.pth" "$E2E_APP/Rindova.lpth" <<'PY'
import sys
records = open(sys.argv[1], "rb").read()
try: companion = open(sys.argv[2], "rb").read()
except FileNotFoundError: companion = b""
def fnv(data):
    h = 14695981039346656037
    for b in data: h = ((h ^ b) * 1099511628211) % (1 << 64)
    return h
out = sys.stdout.buffer
for at in range(0, len(records) - len(records) % 255, 255):
    r = records[at:at + 255]
    if r.startswith(b"\0RINDOVA-LONG "):
        off, n, check = r[14:].split()[:3]
        path = companion[int(off):int(off) + int(n)]
        out.write((path if len(path) == int(n) and fnv(path) == int(check, 16) else b"?") + b"\n")
    else:
        out.write(r.rstrip(b" ") + b"\n")
PY
}

# Listed walk (the folder ends in /): the 98 pictures of the top folder are
# records 1 to 98, the long path record 99, the first cell of page 2.
write_settings PIC0=1 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$tree/" Size=0 "CopyF=$dest"
start_xvfb
start_app
click_at $SCAN_START
wait_until 200 0.1 records_at_least 99 || fail "the scan wrote $(records) records"
sleep 2
[ "$(decoded_list | sed -n 99p)" = "$long" ] || fail "record 99 is not the long path whole"
[ "$(decoded_list | grep -c '?')" = 0 ] || fail "a mark names nothing"

expect_long_on_page2() {  # label
  click_at $CMD_NEXT
  sleep 1
  local p2
  p2=$(page_colours "$(shot "$1_page2")" 1)
  [ "$p2" = "red=1 " ] || fail "$1: page 2 cell 1 shows $p2"
}
expect_long_on_page2 scan
click_at $CMD_END
wait_app_exit >/dev/null

start_app
sleep 1
expect_long_on_page2 restart
xdotool mousemove --window "$WID" $(cell_centre 1)
sleep 0.2
viewer=$(open_viewer_here "the long path")
title=$(xdotool getwindowname "$viewer")
[ "$title" = "64*64 $long" ] || fail "viewer title: $title"
xdotool mousemove 5 5 click 1
wait_until 30 0.1 no_visible_window "$VIEWER_TITLE" || fail "the viewer did not close"
copy_cell 1
cmp -s "$dest/red.bmp" "$long" || fail "the long path was not copied"
click_at $CMD_END
wait_app_exit >/dev/null

# Killed in the middle of a scan whose long paths come first: every record
# written, marked ones included, names its file, and the restart shows them.
python3 -c '
import os, sys
for i in range(30000): open(os.path.join(sys.argv[1], "x%d.jpg" % i), "w").close()
' "$deep"
# (The walk starts at the first of the long folders.)
write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=${deep%%/b*}" Size=0
scan_killed_and_restarted decoded_list
[ "$(decoded_list | grep -c "^$deep/x")" = "$KILLED_RECORDS" ] || fail "not every record is a long path"
echo "ok: long paths on page 2, in the viewer, copied, after a restart and a kill"
