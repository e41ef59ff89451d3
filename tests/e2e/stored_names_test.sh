#!/usr/bin/env bash
# Names outside the Japanese code page keep their bytes in both stored files:
# a scan of a folder named with Hangul and an emoji, whose subfolder été
# holds pictures named é, Hangul, an emoji and a name that is not UTF-8,
# shows every picture on page 2, and again after a restart, where each
# opens in the viewer and copies under its own name.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/사진 😀"
sub="$tree/été"
mkdir -p "$sub"
for i in $(seq 1 98); do convert -size 40x30 xc:'rgb(128,128,128)' "$tree/g$i.jpg"; done
convert -size 64x64 xc:'rgb(255,0,0)' "BMP3:$sub/é.bmp"
convert -size 64x64 xc:'rgb(0,0,255)' "$sub/사진.gif"
convert -size 64x64 xc:'rgb(0,200,0)' -quality 95 "$sub/😀.jpg"
convert -size 32x32 xc:'rgb(255,255,0)' "$sub/$(printf 'caf\xe9\xff').ico"

dest="$E2E_DIR/dest"
mkdir -p "$dest"
write_settings PIC0=1 PIC1=1 PIC2=1 PIC3=1 PIC4=0 "Path=$tree/" Size=0 "CopyF=$dest"
start_xvfb
start_app
click_at $SCAN_START
wait_until 200 0.1 records_at_least 102
[ "$(records)" = 102 ] || fail "expected 102 records, found $(records)"
sleep 2
grep -qaF "Path=$tree/"$'\r' "$E2E_APP/Rindova.ini" || fail "the search folder lost its bytes"
records_text=$(list_in_order)
LC_ALL=C grep -qxF "$sub/$(printf 'caf\xe9\xff').ico" <<<"$records_text" || fail "a record lost its bytes"

expect_pages() {  # label: page 1 all grey, page 2 the four pictures of été
  local p1 p2
  p1=$(page_colours "$(shot "$1_page1")" 98)
  [ "$p1" = "grey=98 " ] || fail "$1, page 1 cells: $p1"
  click_at $CMD_NEXT
  sleep 1
  p2=$(page_colours "$(shot "$1_page2")" 4)
  [ "$p2" = "blue=1 green=1 red=1 yellow=1 " ] || fail "$1, page 2 cells: $p2"
}
expect_pages scan

click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
start_app
sleep 1
expect_pages restart

# Each picture of page 2 opens in the viewer, its name shown decoded (an
# invalid byte as U+FFFD), and copies under its own bytes.
for n in 1 2 3 4; do
  xdotool mousemove --window "$WID" $(cell_centre $n)
  sleep 0.2
  viewer=$(open_viewer_here "cell $n")
  titles+="$(xdotool getwindowname "$viewer")"$'\n'
  xdotool mousemove 5 5 click 1
  wait_until 30 0.1 no_visible_window "$VIEWER_TITLE" || fail "the viewer did not close"
  copy_cell $n "of cell $n"
done
grep -qF "$sub/caf"$'\xef\xbf\xbd\xef\xbf\xbd'".ico" <<<"$titles" || fail "viewer titles: $titles"
for name in é.bmp 사진.gif 😀.jpg "$(printf 'caf\xe9\xff').ico"; do
  cmp -s "$dest/$name" "$sub/$name" || fail "copy of $name"
done
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status after the restart"
echo "ok: stored names"
