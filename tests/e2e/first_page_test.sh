#!/usr/bin/env bash
# A page request while a scan fills its first page: with page 3 shown, a new
# scan of the same 230 large pictures resets the scroll bar to page 1, which
# enables >; a click on > during the fill shows page 2, whole, under 2/3ﾍﾟｰｼﾞ.
# On one processor the pictures decode slowly enough for the click to land
# inside the fill.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/large"
mkdir -p "$tree"
colours=(red 'rgb(0,200,0)' blue)
for c in 0 1 2; do
  convert -size 3000x2000 xc:"${colours[$c]}" -quality 92 -interlace JPEG "$E2E_DIR/page$c.jpg"
done
for i in $(seq 1 230); do ln "$E2E_DIR/page0.jpg" "$tree/p$i.jpg"; done
APP_PREFIX="taskset -c 0"
# Waits until cells 1..n show the colour (and the rest of the grid, black),
# up to 90 s: on one busy processor the 3000 x 2000 pictures decode slowly.
wait_page() {  # colour n
  local want="$1=$2 "
  [ "$2" -lt 98 ] && want="black=$((98 - $2)) $want"
  for _ in $(seq 180); do
    [ "$(page_colours "$(shot page)" 98)" = "$want" ] && return 0
    sleep 0.5
  done
  return 1
}

write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$tree" Size=0
start_xvfb
start_openbox
start_app
click_at $SCAN_START
wait_until 100 0.1 records_at_least 230 || fail "the scan found $(records) pictures"
first=$(list_in_order)
# Each picture takes the colour of the page its record falls on.
i=0
while read -r path; do
  ln -f "$E2E_DIR/page$((i / 98)).jpg" "$path"
  i=$((i + 1))
done <<<"$first"
wait_page red 98 || fail "the first page shows $(page_colours "$(shot page1)" 98)"
click_at $CMD_NEXT
wait_page green 98 || fail "page 2 shows $(page_colours "$(shot page2)" 98)"
click_at $CMD_NEXT
wait_page blue 34 || fail "page 3 shows $(page_colours "$(shot page3)" 34)"

click_at $SCAN_START
# The click on > goes in once the fill shows its first cells (a busy machine
# may take a while to list the tree and decode the first picture).
for _ in $(seq 100); do
  filling=$(page_colours "$(shot filling)" 98)
  [[ "$filling" == *red=* ]] && break
  sleep 0.1
done
click_at $CMD_NEXT
case "$filling" in
  black=*red=*) ;;
  *) fail "> was not clicked during the first page: the grid showed $filling" ;;
esac
wait_until 100 0.2 records_at_least 230 || fail "the second scan found $(records) pictures"
[ "$(list_in_order)" = "$first" ] || fail "the second scan listed the tree in another order"
wait_page green 98 || fail "> during the first page left $(page_colours "$(shot after)" 98)"
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: a page request inside the first page"
