#!/usr/bin/env bash
# The main window on a real X server: it appears with its caption, the size
# box enables the bounds, Exit ends the program with status 0.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_app

s1=$(shot main_window)
[ "$(region_colours "$s1" 0 0 606 565)" -gt 20 ] || fail "the window looks empty"
before=$(region_colour "$s1" $T_FROM 20 10)
click_at $CHK_SIZE
s2=$(shot size_ticked)
after=$(region_colour "$s2" $T_FROM 20 10)
[ "$before" != "$after" ] || fail "T_From did not change when Chk_Size was ticked ($before)"
click_at $CHK_SIZE
s3=$(shot size_unticked)
[ "$(region_colour "$s3" $T_FROM 20 10)" = "$before" ] || fail "T_From did not go back"

click_at $CMD_END
status=$(wait_app_exit)
[ "$status" = 0 ] || fail "exit status $status"
echo "ok: main window"
