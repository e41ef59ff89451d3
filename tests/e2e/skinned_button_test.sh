#!/usr/bin/env bash
# The skinned button under real input: the orange glow under the pointer,
# the pushed-in face while held, the blue focus glow once the pointer leaves
# a held button, no Click for a focused button released outside, and exactly
# one Click (one message box) for a click.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_app

pixel() {  # shot x y -> "r g b"
  region_colour "$1" "$2" "$3" 1 1
}
expect_colour() {  # what "r g b" r g b tolerance
  read -r r g b <<<"$2"
  local d=$(( (r - $3) * (r - $3) + (g - $4) * (g - $4) + (b - $5) * (b - $5) ))
  [ "$d" -le $(( $6 * $6 )) ] || fail "$1: got ($r,$g,$b), expected ($3,$4,$5)"
}
visible_boxes() { xdotool search --onlyvisible --name '^Rindova$' 2>/dev/null | wc -l; }
some_box() { [ "$(visible_boxes)" -ge 1 ]; }

# Scan_Start: client (8, 108), 77 x 25.  The glow rows: the second row from
# the top and the third from the bottom, in the middle of the face.
TOP_GLOW="46 110"
BOTTOM_GLOW="46 130"

xdotool mousemove --window "$WID" 300 300
sleep 0.3
s=$(shot button_normal)
expect_colour "normal bottom band" "$(pixel "$s" $BOTTOM_GLOW)" 214 208 194 30

xdotool mousemove --window "$WID" $SCAN_START
sleep 0.3
s=$(shot button_highlight)
expect_colour "highlight top glow" "$(pixel "$s" $TOP_GLOW)" 255 240 207 25
expect_colour "highlight bottom glow" "$(pixel "$s" $BOTTOM_GLOW)" 229 151 0 40

xdotool mousedown 1
sleep 0.3
s=$(shot button_pressed)
expect_colour "pressed frame, set in" "$(pixel "$s" $TOP_GLOW)" 0 60 116 40

xdotool mousemove --window "$WID" 300 300
sleep 0.4   # the hover check runs every 100 ms
s=$(shot button_selected)
expect_colour "focus bottom glow" "$(pixel "$s" $BOTTOM_GLOW)" 105 130 238 45
xdotool mouseup 1
sleep 0.6
[ "$(visible_boxes)" = 0 ] || fail "a focused button released outside clicked"

click_at $SCAN_START
wait_until 30 0.1 some_box
sleep 0.3
[ "$(visible_boxes)" = 1 ] || fail "one click gave $(visible_boxes) message boxes"
box=$(visible_window '^Rindova$')
xdotool mousemove --window "$box" 20 10
sleep 0.2
xdotool key Return
wait_until 30 0.1 no_visible_window '^Rindova$' || fail "the message box did not close"

click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: skinned button"
