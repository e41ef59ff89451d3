#!/usr/bin/env bash
# Two copies of the program started one after the other under openbox: the
# second window does not hide the first one but stands a cascade step (the
# frame's height) right and down from it, inside the screen; a third goes a
# step further.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/pictures"
mkdir -p "$tree"
write_settings PIC0=1 PIC1=0 PIC2=0 PIC3=0 PIC4=0 "Path=$tree/" Size=0
OTHER_PIDS=()
stop_others() { for pid in "${OTHER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done; e2e_cleanup; }
trap stop_others EXIT

title='^Rindova  Designed by Brelum Ver\.1\.6\.0$'
windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l; }

start_xvfb
start_openbox
start_app
read -r left0 top0 width height < <(framed "$WID")
for copy in 2 3; do
  QT_QPA_PLATFORM=xcb "$E2E_APP/rindova" >"$E2E_DIR/app$copy.log" 2>&1 &
  OTHER_PIDS+=($!)
  wait_until 100 0.1 sh -c "[ \$(xdotool search --onlyvisible --name '$title' 2>/dev/null | wc -l) -ge $copy ]" ||
    fail "copy $copy: no window"
  sleep 0.5
done
shot three_copies >/dev/null
places=$(for w in $(xdotool search --onlyvisible --name "$title"); do framed "$w"; done | sort -n -k1)
step=$((height - $(xwininfo -id "$WID" | awk '/Height:/ {print $NF}')))
expected=$(for k in 0 1 2; do echo "$((left0 + k * step)) $((top0 + k * step)) $width $height"; done)
[ "$places" = "$expected" ] || fail "windows framed at
$places
expected
$expected"
[ $((left0 + 2 * step + width)) -le 1024 ] && [ $((top0 + 2 * step + height)) -le 768 ] ||
  fail "a copy left the screen"
echo "ok: copies cascade (step $step)"
