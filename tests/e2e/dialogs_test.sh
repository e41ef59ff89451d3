#!/usr/bin/env bash
# Qt's dialogs under a window manager, in the windows' language: the
# message box (one OK button, no icon) and the folder dialog, whose buttons
# are Japanese and whose accept button reads ＯＫ as its title asks.  The
# texts themselves are checked by the widget test; here the real dialogs
# open over the window, take the keyboard, keep it when the window behind
# is clicked, and close.
source "$(dirname "$0")/lib.sh"
write_settings PIC0=0 PIC1=0 PIC2=0 PIC3=0 PIC4=0 Size=0
start_xvfb
start_openbox
start_app

# No type ticked: the message box.
click_at $SCAN_START
wait_until 50 0.1 has_visible_window '^Rindova$' || fail "no message box"
box=$(visible_window '^Rindova$')
sleep 0.3
s=$(shot message_box)
# The button holds its caption only: no pixel of the style's (green) icon
# in the lower half of the box, where the button is.
read -r bx by bw bh < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x = $NF}
  /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
green=$(convert "$s" -crop "${bw}x$((bh / 2))+$bx+$((by + bh / 2))" +repage txt:- |
  sed -nE 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p' |
  awk '$2 > $1 + 10 && $2 > $3 + 20 {n++} END {print n + 0}')
[ "$green" = 0 ] || fail "the message box button shows an icon ($green green pixels)"
# A click on the window it blocks (openbox gives that window the focus)
# leaves the keyboard with the box: Return still closes it.
click_at 300 146
sleep 0.3
xdotool key Return
wait_until 30 0.1 no_visible_window '^Rindova$' || fail "Return did not close the message box"

# The folder dialog, cancelled with Escape: the search folder is emptied.
click_at 54 48   # Cmd_Folder
TITLE='ﾌｫﾙﾀﾞをｸﾘｯｸして選択状態にしてから'
wait_until 50 0.1 has_visible_window "$TITLE" || fail "no folder dialog"
sleep 0.5
shot folder_dialog >/dev/null
xdotool key Escape
wait_until 30 0.1 no_visible_window "$TITLE" || fail "Escape did not close the folder dialog"
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: dialogs"
