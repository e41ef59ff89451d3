#!/usr/bin/env bash
# One click, one Click, under a window manager: three scans in a row, each
# started by one click on ｽｷｬﾝ開始 and stopped by one click on ｽﾄｯﾌﾟ while the
# walk runs; then, after a fresh start on a list of three pages, > > < >
# ends on page 3.  Each button here is disabled while it has the focus
# between two of its clicks.
source "$(dirname "$0")/lib.sh"

# A big tree, walked by a program that runs a fifth of the time, so that
# the walk lasts seconds on any machine and a second walk as well (the
# listings of the first are kept).
tree="$E2E_DIR/big"
python3 - "$tree" <<'EOF'
import os, sys
root = sys.argv[1]
for d in range(300):
    folder = f"{root}/d{d:03}"
    os.makedirs(folder)
    for f in range(1000):
        open(f"{folder}/p{f}.jpg", "w").close()
EOF
total=300000
slow_down() {
  (
    while kill -STOP "$APP_PID" 2>/dev/null; do
      sleep 0.04
      kill -CONT "$APP_PID" 2>/dev/null || break
      sleep 0.01
    done
  ) &
  SLOW_PID=$!
}
full_speed() {
  kill "$SLOW_PID" 2>/dev/null || true
  wait "$SLOW_PID" 2>/dev/null || true
  kill -CONT "$APP_PID"
}

# A scan runs while its list file grows.
growing() {
  local before
  before=$(records)
  sleep 0.3
  [ "$(records)" -gt "$before" ]
}
still() {
  local before
  before=$(records)
  sleep 0.6
  [ "$(records)" = "$before" ]
}

write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$tree" Size=0
start_xvfb
start_openbox
start_app
slow_down
for round in 1 2 3; do
  click_at $SCAN_START
  wait_until 10 0 growing || fail "scan $round: one click on ｽｷｬﾝ開始 started no scan"
  click_at $CMD_STOP
  wait_until 10 0 still || fail "scan $round: the walk did not stop"
  n=$(records)
  [ "$n" -lt "$total" ] || fail "scan $round: one click on ｽﾄｯﾌﾟ did not stop the walk"
  sleep 1  # the first page fills
done
full_speed
click_at $CMD_END
wait_app_exit >/dev/null

# Three pages of pictures, coloured by the page their record falls on.
pictures="$E2E_DIR/pages"
mkdir -p "$pictures"
for i in $(seq 1 250); do : >"$pictures/p$i.bmp"; done
write_settings PIC0=1 PIC1=0 PIC2=0 PIC3=0 PIC4=0 "Path=$pictures" Size=0
start_app
click_at $SCAN_START
wait_until 100 0.1 records_at_least 250 || fail "the page scan found $(records) pictures"
sleep 1
click_at $CMD_END
wait_app_exit >/dev/null
colours=(red 'rgb(0,200,0)' blue)
for c in 0 1 2; do convert -size 32x32 xc:"${colours[$c]}" "BMP3:$E2E_DIR/page$c.bmp"; done
i=0
while read -r path; do
  cp "$E2E_DIR/page$((i / 98)).bmp" "$path"
  i=$((i + 1))
done < <(list_in_order)

start_app
sleep 1
expect_page() {  # colour after
  local s
  s=$(shot "page_after_$2")
  [ "$(page_colours "$s" 1)" = "$1=1 " ] || fail "after $2 cell 1 shows $(page_colours "$s" 1)"
}
expect_page red start
CMD_BEFOR="348 520"
step=0
for click in next next befor next; do
  step=$((step + 1))
  case $click in next) click_at $CMD_NEXT ;; befor) click_at $CMD_BEFOR ;; esac
  sleep 0.7
  case $step in 1) want=green ;; 2) want=blue ;; 3) want=green ;; 4) want=blue ;; esac
  expect_page "$want" "$step.$click"
done
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: one click, one Click"
