#!/usr/bin/env bash
# The viewer under openbox with a panel (tint2): its frame is the work area
# the panel leaves, not the whole screen; → steps to the next result across
# the page's end, with the title following; Esc closes it and the main
# window shows the page of the result last seen; F fits a large picture.
source "$(dirname "$0")/lib.sh"
command -v tint2 >/dev/null || { echo "skipped: no tint2"; exit 77; }
tree="$E2E_DIR/pictures"
mkdir -p "$tree/z"
for i in $(seq 1 98); do convert -size 40x30 xc:'rgb(128,128,128)' "$tree/g$i.jpg"; done
# The walk takes the files of the top folder first: results 99 and 100.
convert -size 1600x1200 xc:'rgb(255,0,0)' "BMP3:$tree/z/r1.bmp"
convert -size 1600x1200 xc:'rgb(255,0,0)' "BMP3:$tree/z/r2.bmp"
PANEL_PID=""
stop_panel() { [ -z "$PANEL_PID" ] || kill "$PANEL_PID" 2>/dev/null || true; e2e_cleanup; }
trap stop_panel EXIT

work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | cut -d, -f1-4 | tr -d ,; }
panel_up() { read -r _ _ _ h < <(work_area) && [ -n "$h" ] && [ "$h" -lt 768 ]; }

write_settings PIC0=1 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$tree/" Size=0
start_xvfb
start_openbox
tint2 >"$E2E_DIR/tint2.log" 2>&1 &
PANEL_PID=$!
wait_until 100 0.1 panel_up || fail "the panel keeps no work area clear: $(work_area)"
area=$(work_area)
start_app
click_at $SCAN_START
wait_until 200 0.1 records_at_least 100 || fail "the scan found $(records)"
sleep 2

xdotool mousemove --window "$WID" $(cell_centre 98)
sleep 0.2
viewer=$(open_viewer_here "cell 98")
sleep 0.5
outline=$(framed "$viewer")
[ "$outline" = "$area" ] || fail "viewer framed at $outline, the work area is $area"
case "$(xdotool getwindowname "$viewer")" in "40*30 $tree/g"*) ;; *) fail "viewer opened on $(xdotool getwindowname "$viewer")" ;; esac
xdotool key Right
wait_until 30 0.1 sh -c "xdotool getwindowname $viewer | grep -q '^1600\*1200 $tree/z/'" ||
  fail "→ did not step to result 99: $(xdotool getwindowname "$viewer")"
s=$(shot viewer_natural)
# At its natural size the red picture covers the whole work area; fitted,
# white shows left and right of it.
[ "$(convert "$s" -crop "4x4+10+400" -resize 1x1\! -depth 8 txt:- | tail -n1 | grep -c '#FF0000')" = 1 ] ||
  fail "the natural-size picture does not reach the left edge"
xdotool key f
sleep 0.5
s=$(shot viewer_fitted)
[ "$(convert "$s" -crop "4x4+10+400" -resize 1x1\! -depth 8 txt:- | tail -n1 | grep -c '#FFFFFF')" = 1 ] ||
  fail "the fitted picture still reaches the left edge"
case "$(xdotool getwindowname "$viewer")" in "1600*1200 $tree/z/"*) ;; *) fail "fitted title: $(xdotool getwindowname "$viewer")" ;; esac
xdotool key Escape
wait_until 30 0.1 no_visible_window "$VIEWER_TITLE" || fail "Esc did not close the viewer"
sleep 1.5
s=$(shot page_followed)
cells=$(page_colours "$s" 98)
[ "$cells" = "black=96 red=2 " ] || fail "after Esc the main window shows $cells, not page 2"
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: viewer keys in the work area"
