#!/usr/bin/env bash
# The type check boxes on screen: each indicator whole inside its 13-pixel
# box (a dark top and bottom edge, the layout's grey above and below), and
# every box, also ｻｲｽﾞ指定, on the layout's grey 224 beside its caption.
source "$(dirname "$0")/lib.sh"
write_settings PIC0=1 PIC1=0 PIC2=1 PIC3=0 PIC4=0 Size=1
start_xvfb
start_app
s=$(shot check_boxes)
grey() { [ "$(region_colour "$s" "$1" "$2" 1 1)" = "224 224 224" ]; }
dark() { read -r r g b < <(region_colour "$s" "$1" "$2" 1 1); [ "$r" -lt 200 ] && [ "$g" -lt 200 ]; }

# Client pixels: the panel at (8, 8); the boxes 13 high at its row 8.
lefts=(16 72 132 184 240)
widths=(49 53 45 45 53)
for k in 0 1 2 3 4; do
  x=$((lefts[k] + 6))
  grey "$x" 15 && grey "$x" 29 || fail "PCheck($k): the indicator leaves its box"
  dark "$x" 16 || fail "PCheck($k): no top edge"
  dark "$x" 28 || fail "PCheck($k): no bottom edge"
  grey $((lefts[k] + widths[k] - 1)) 22 || fail "PCheck($k) beside its caption: $(region_colour "$s" $((lefts[k] + widths[k] - 1)) 22 1 1)"
done
# ｻｲｽﾞ指定: 77 x 17 at (16, 68).
grey 92 76 || fail "Chk_Size beside its caption: $(region_colour "$s" 92 76 1 1)"
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: check boxes"
