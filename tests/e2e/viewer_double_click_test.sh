#!/usr/bin/env bash
# Under openbox, a double-click on the open viewer closes it and opens
# nothing: the second click of the pair does not reach the cell beneath.
# One picture covers the cell beneath the pointer, the other leaves it white:
# the press that closes is once on the picture, once on the surface.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/pictures"
mkdir -p "$tree"
convert -size 900x700 xc:'rgb(255,0,0)' "BMP3:$tree/big.bmp"
convert -size 20x20 xc:'rgb(0,0,255)' "BMP3:$tree/small.bmp"

write_settings PIC0=1 PIC1=0 PIC2=0 PIC3=0 PIC4=0 "Path=$tree/" Size=0
start_xvfb
start_openbox
start_app
click_at $SCAN_START
wait_until 50 0.1 records_at_least 2 || fail "the scan found too little"
sleep 1
for cell in 1 2; do
  xdotool mousemove --window "$WID" $(cell_centre $cell)
  sleep 0.2
  viewer=$(open_viewer_here "cell $cell")
  title=$(xdotool getwindowname "$viewer")
  sleep 0.5
  xdotool click --repeat 2 --delay 150 1
  sleep 1
  no_visible_window "$VIEWER_TITLE" || fail "a double-click on the viewer of $title left a viewer open"
done
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: a double-click closes the viewer"
