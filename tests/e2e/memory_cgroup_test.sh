#!/usr/bin/env bash
# Hostile pages inside a 512 MiB memory cgroup: the program sizes its
# decode budget from the cgroup's limit and stays alive through a page of
# pictures that would each take hundreds of MiB (top-down and RLE bitmaps,
# a GIF screen of 9,600 x 9,600, metafiles carrying 6,000 x 6,000 PNGs),
# the viewer on one of them, and the next page.  Needs a cgroup it can make:
# cgroup v2 with the memory controller, cgroup v1's memory hierarchy, or
# systemd-run --scope; skipped (77) where none is there.
source "$(dirname "$0")/lib.sh"
limit=$((512 << 20))
own=$(awk -F: '$1 == "0" && $2 == "" { print $3 }' /proc/self/cgroup)
v1=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ { print $3 }' /proc/self/cgroup)
group=""
if [ -n "$own" ] && grep -qw memory "/sys/fs/cgroup$own/cgroup.controllers" 2>/dev/null &&
  mkdir "/sys/fs/cgroup$own/rindova-e2e-$$" 2>/dev/null; then
  group="/sys/fs/cgroup$own/rindova-e2e-$$"
  echo "$limit" >"$group/memory.max" || group=""
elif [ -n "$v1" ] && mkdir "/sys/fs/cgroup/memory$v1/rindova-e2e-$$" 2>/dev/null; then
  group="/sys/fs/cgroup/memory$v1/rindova-e2e-$$"
  echo "$limit" >"$group/memory.limit_in_bytes" || group=""
fi
if [ -n "$group" ]; then
  # The program moves itself in, then runs.
  cat >"$E2E_DIR/in_cgroup.sh" <<SCRIPT
#!/bin/sh
echo \$\$ >"$group/cgroup.procs" && exec "\$@"
SCRIPT
  chmod +x "$E2E_DIR/in_cgroup.sh"
  APP_PREFIX="$E2E_DIR/in_cgroup.sh"
  trap 'e2e_cleanup; rmdir "$group" 2>/dev/null || true' EXIT
elif systemd-run --scope --quiet -p MemoryMax=512M true 2>/dev/null; then
  APP_PREFIX="systemd-run --scope --quiet -p MemoryMax=512M"
else
  echo "skipped: no memory cgroup can be made here (no writable cgroup v2 or v1 memory" \
    "hierarchy, no systemd to run a scope)"
  exit 77
fi

tree="$E2E_DIR/hostile"
mkdir -p "$tree"
python3 - "$tree" <<'PY'
import struct, sys, zlib
tree = sys.argv[1]
def bmp(info, table, pixels):
    head = b"BM" + struct.pack("<IIII", 14 + len(info) + len(table) + len(pixels), 0,
                               14 + len(info) + len(table), 0)[:12]
    return head + info + table + pixels
def info(w, h, bits, compression):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, 0, 2835, 2835, 0, 0)
# A top-down 24-bit bitmap of 2,500 x 2,000 (15 MB).
open(f"{tree}/top-down.bmp", "wb").write(
    bmp(info(2500, -2000, 24, 0), b"", b"\x60" * (7500 * 2000)))
# An RLE8 bitmap of 13,000 x 13,000 whose data ends at once (64 bytes).
open(f"{tree}/rle8.bmp", "wb").write(
    bmp(info(13000, 13000, 8, 1), b"\0\0\0\0\0\0\xff\0", b"\x00\x01"))
# A GIF whose screen is 9,600 x 9,600 around one pixel (35 bytes).
open(f"{tree}/screen.gif", "wb").write(
    b"GIF89a" + struct.pack("<HH", 9600, 9600) + b"\x80\0\0\0\0\0\xff\xff\xff" +
    b"," + struct.pack("<HHHH", 0, 0, 1, 1) + b"\0\x02\x02\x44\x01\x00;")
# A metafile of 100 x 100 whose four StretchDIBits records each carry a
# white 6,000 x 6,000 PNG.
side = 6000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = (b"\0" + b"\xff" * (side * 4)) * side
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
dib = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 0, 5, len(png), 0, 0, 0, 0) + png
params = struct.pack("<IH8h", 0x00CC0020, 0, side, side, 0, 0, 100, 100, 0, 0) + dib
if len(params) % 2: params += b"\0"
record = struct.pack("<IH", 3 + len(params) // 2, 0x0F43) + params
records = record * 4 + struct.pack("<IH", 3, 0)
header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(records) // 2, 0, 0, 0)
placeable = struct.pack("<IH5hI", 0x9AC6CDD7, 0, 0, 0, 100, 100, 96, 0)
checksum = 0
for i in range(0, 20, 2): checksum ^= struct.unpack("<H", placeable[i:i + 2])[0]
open(f"{tree}/pictures.wmf", "wb").write(placeable + struct.pack("<H", checksum) + header + records)
PY
# 200 files: two pages and a bit, every kind on each page.
for i in $(seq 1 50); do
  for f in top-down.bmp rle8.bmp screen.gif pictures.wmf; do
    ln "$tree/$f" "$tree/$i-$f"
  done
done
rm "$tree/top-down.bmp" "$tree/rle8.bmp" "$tree/screen.gif" "$tree/pictures.wmf"

alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program died (kernel log: $(dmesg 2>/dev/null | grep -i 'killed process' | tail -n1))"; }
write_settings PIC0=1 PIC1=0 PIC2=1 PIC3=0 PIC4=1 "Path=$tree" Size=0
start_xvfb
start_openbox
start_app
click_at $SCAN_START
wait_until 300 0.2 records_at_least 200 || { alive; fail "the scan found $(records) pictures"; }
sleep 5  # the first page's cells, each waited for up to a second
alive
xdotool mousemove --window "$WID" $(cell_centre 4)
viewer=$(open_viewer_here "the fourth cell")
sleep 1
alive
xdotool mousemove --window "$viewer" 10 10 click 1
wait_until 50 0.1 no_visible_window '^[0-9]+\*[0-9]+ ' || fail "the viewer did not close"
click_at $CMD_NEXT
sleep 5
alive
click_at $CMD_END
status=$(wait_app_exit)
[ "$status" = 0 ] || fail "exit status $status"
echo "ok: hostile pages inside a 512 MiB cgroup"
