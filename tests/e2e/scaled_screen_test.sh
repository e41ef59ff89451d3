#!/usr/bin/env bash
# A screen scaled to 200 % (QT_SCALE_FACTOR=2) on a real X server, with a
# photograph that carries an EXIF orientation: the cells show their pictures
# at the screen's resolution (a one-pixel checkerboard stays black and
# white), the turned photograph shows upright in its cell and in the viewer,
# whose title gives its upright size.
export E2E_SCREEN=2048x1536x24
source "$(dirname "$0")/lib.sh"
pics="$E2E_DIR/pictures"
mkdir -p "$pics"
# 64 x 64 pixels of alternating black and white: sharp only when each
# picture pixel is a screen pixel.
convert -size 2x2 pattern:gray50 -scale 100% -write mpr:c +delete -size 64x64 tile:mpr:c \
  "BMP3:$pics/checker.bmp"
# Stored 200 x 100, red left and blue right, tagged "turn 90 degrees
# clockwise to show": upright it is 100 x 200, red on top.
convert -size 100x100 xc:'rgb(255,0,0)' -size 100x100 xc:'rgb(0,0,255)' +append \
  -quality 95 "$pics/turned.jpg"
python3 - "$pics/turned.jpg" <<'PY'
import struct, sys
# An EXIF block with one entry, Orientation = 6, right after the SOI marker.
tiff = b"II*\0" + struct.pack("<IHHHIHHI", 8, 1, 0x0112, 3, 1, 6, 0, 0)
body = b"Exif\0\0" + tiff
data = open(sys.argv[1], "rb").read()
segment = b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
open(sys.argv[1], "wb").write(data[:2] + segment + data[2:])
PY
python3 - "$E2E_APP/Rindova.pth" "$pics/checker.bmp" "$pics/turned.jpg" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for p in sys.argv[2:]:
        b = p.encode()
        f.write(b + b" " * (255 - len(b)))
PY

start_xvfb
APP_PREFIX="env QT_SCALE_FACTOR=2" start_app
sleep 1.5
s=$(shot scaled_grid)
read -r ox oy < <(window_origin)
# Cell n's top-left in screen pixels: its layout place doubled.
cell_region() {  # n -> "64x64+x+y" on the screen
  local n=$1
  echo "64x64+$((ox + 2 * (24 + 40 * ((n - 1) % 14))))+$((oy + 2 * (164 + 40 * ((n - 1) / 14))))"
}
# Pixels of cell 1 that are pure black or pure white (all 4096 when sharp;
# a 32-pixel picture blown up shows grey).
sharp=$(convert "$s" -crop "$(cell_region 1)" +repage -depth 8 txt:- | tail -n +2 |
  grep -cE '#(000000|FFFFFF)')
[ "$sharp" -ge 4000 ] || fail "cell 1 not drawn at the screen's resolution: $sharp of 4096 pixels pure"
# Cell 2: red in its top half, blue in its bottom half.
colour_at() {  # shot x y -> "r g b"
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 |
    sed -E 's/.*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/' | awk '{printf "%d %d %d\n", $1, $2, $3}'
}
read -r x y < <(cell_region 2 | sed -E 's/64x64\+([0-9]+)\+([0-9]+)/\1 \2/')
top=$(colour_at "$s" $((x + 32)) $((y + 12)))
bottom=$(colour_at "$s" $((x + 32)) $((y + 52)))
[[ "$top" == "25"[0-5]" "?" "? ]] || fail "cell 2 top is not red: $top"
[[ "$bottom" == ?" "?" 25"[0-5] ]] || fail "cell 2 bottom is not blue: $bottom"

# The viewer on the turned photograph: upright size in the title, red on top.
xdotool mousemove $((x + 32)) $((y + 32))
sleep 0.2
viewer=$(open_viewer_here)
title=$(xdotool getwindowname "$viewer")
[ "$title" = "100*200 $pics/turned.jpg" ] || fail "viewer title: $title"
sleep 0.5
v=$(shot scaled_viewer)
# The picture is centred in screen pixels: 100 x 200 of them.
# (JPEG colours: within a fuzz; its edge with the blue half may blend by a row.)
red=$(convert "$v" -fuzz 15% -fill black +opaque 'rgb(255,0,0)' -fill white -opaque 'rgb(255,0,0)' \
  -trim -format '%w %h' info:)
read -r rw rh <<<"$red"
if [ "$rw" != 100 ] || [ "$rh" -lt 99 ] || [ "$rh" -gt 101 ]; then
  fail "the red half in the viewer measures $red screen pixels, not 100 x 100"
fi
xdotool mousemove 5 5 click 1
wait_until 20 0.1 no_visible_window "$VIEWER_TITLE" || fail "the viewer did not close"
echo "scaled screen: passed"
