#!/usr/bin/env bash
# Window geometry without and with a window manager (openbox), from the
# first opening on: the main window's framed outline is centred across the screen, one
# third of the free height below its top, and the
# viewer's framed outline is the screen, at its first opening as at its
# second.  The frame is what the window manager reports around the window.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/screen"
mkdir -p "$tree"
convert -size 1024x768 xc:'rgb(0,0,255)' "BMP3:$tree/screen.bmp"

near() { [ $(( ($1 - $2) * ($1 - $2) )) -le 1 ]; }

write_settings PIC0=1 PIC1=0 PIC2=0 PIC3=0 PIC4=0 "Path=$tree" Size=0
start_xvfb
for manager in none openbox; do
[ "$manager" = openbox ] && start_openbox
start_app
read -r left top width height < <(framed "$WID")
near "$left" $(( (1024 - width) / 2 )) && near "$top" $(( (768 - height) / 3 )) ||
  fail "main window framed at $left,$top ${width}x$height: not where Load put it"
[ "$manager" = none ] || [ "$height" -gt 565 ] || fail "main window has no title bar ($height high)"

click_at $SCAN_START
wait_until 50 0.1 records_at_least 1 || fail "the scan found nothing"
sleep 1
VIEWER_TITLE='^1024\*768 /'
for opening in first second; do
  xdotool mousemove --window "$WID" $(cell_centre 1)
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  wait_until 50 0.1 has_visible_window "$VIEWER_TITLE" || fail "the viewer did not open"
  sleep 0.5
  viewer=$(visible_window "$VIEWER_TITLE")
  shot "viewer_$opening" >/dev/null
  outline=$(framed "$viewer")
  [ "$outline" = "0 0 1024 768" ] || fail "$manager: $opening viewer framed at $outline"
  xdotool mousemove 512 400 click 1
  wait_until 30 0.1 no_visible_window "$VIEWER_TITLE" || fail "the viewer did not close"
  sleep 0.3
done
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
done
echo "ok: window frames"
