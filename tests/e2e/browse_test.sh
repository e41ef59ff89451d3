#!/usr/bin/env bash
# Browsing on a real X server: a scan of real files of the five formats fills
# the grid with their colours; paging forward and back; the viewer opens on a
# double-click with the picture's size in its title and closes on a click; a
# right-click copies the file into the destination folder.
source "$(dirname "$0")/lib.sh"
here=$(dirname "$(readlink -f "$0")")
tree="$E2E_DIR/pictures"
dest="$E2E_DIR/dest"
mkdir -p "$tree/grey" "$dest"
convert -size 64x64 xc:'rgb(255,0,0)' "BMP3:$tree/red.bmp"
convert -size 64x64 xc:'rgb(0,200,0)' -quality 95 "$tree/green.jpg"
convert -size 64x64 xc:'rgb(0,0,255)' "$tree/blue.gif"
convert -size 32x32 xc:'rgb(255,255,0)' "$tree/yellow.ico"
python3 "$here/make_wmf.py" "$tree/magenta.wmf" 255 0 255
for i in $(seq 1 100); do convert -size 40x30 xc:'rgb(128,128,128)' "$tree/grey/g$i.jpg"; done

write_settings PIC0=1 PIC1=1 PIC2=1 PIC3=1 PIC4=1 "Path=$tree/" Size=0 "CopyF=$dest"
start_xvfb
start_app
click_at $SCAN_START
wait_until 200 0.1 records_at_least 105
[ "$(records)" = 105 ] || fail "expected 105 records, found $(records)"
sleep 2

s1=$(shot grid_page1)
page1=$(page_colours "$s1" 98)
# The listed walk takes the five files of the top folder first.
[ "$page1" = "blue=1 green=1 grey=93 magenta=1 red=1 yellow=1 " ] || fail "page 1 cells: $page1"

click_at $CMD_NEXT
sleep 1
s2=$(shot grid_page2)
page2=$(page_colours "$s2" 98)
[ "$page2" = "black=91 grey=7 " ] || fail "page 2 cells: $page2"
click_at 348 520   # Cmd_Befor
sleep 1
s3=$(shot grid_page1_again)
[ "$(page_colours "$s3" 98)" = "$page1" ] || fail "page 1 differs after paging back"

# The viewer: a double-click on cell 1, the picture's size in the title.
xdotool mousemove --window "$WID" $(cell_centre 1)
sleep 0.2
viewer=$(open_viewer_here)
title=$(xdotool getwindowname "$viewer")
case "$title" in "64*64 $tree/"*|"32*32 $tree/"*) ;; *) fail "viewer title: $title" ;; esac
shot viewer >/dev/null
xdotool mousemove 5 5 click 1
sleep 0.5
wait_until 20 0.1 no_visible_window "$VIEWER_TITLE" || fail "the viewer did not close"

# The copy: a right-click on cell 1 copies its file and says so.
click_at $(cell_centre 1) 3
wait_until 50 0.1 has_visible_window '^Rindova$' || fail "no message after the copy"
box=$(visible_window '^Rindova$')
shot copied >/dev/null
# Without a window manager the keyboard follows the pointer.
xdotool mousemove --window "$box" 20 10
sleep 0.2
xdotool key Return
wait_until 30 0.1 no_visible_window '^Rindova$' || fail "the message box did not close"
copied=$(ls "$dest")
[ "$(echo "$copied" | wc -l)" = 1 ] || fail "destination holds: $copied"
cmp -s "$dest/$copied" "$tree/$copied" || fail "the copy differs from $tree/$copied"

click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: browse"
