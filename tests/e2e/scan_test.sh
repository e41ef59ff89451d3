#!/usr/bin/env bash
# A scan through the real window on a generated tree: the result list file
# names exactly what an independent listing finds; a restart reloads it; a
# program killed mid-scan leaves every record written so far.
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/tree"
mkdir -p "$tree"
for d in $(seq 1 40); do
  mkdir -p "$tree/d$d/sub"
  for f in $(seq 1 25); do
    : >"$tree/d$d/p$f.jpg"; : >"$tree/d$d/sub/q$f.JPEG"; : >"$tree/d$d/n$f.txt"
  done
  : >"$tree/d$d/.hidden.jpg"
done
mkfifo "$tree/fifo.jpg"
ln -s "$tree" "$tree/loop"
expected=$(find "$tree" -path '*/.*' -prune -o -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print | sort)

write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$tree" Size=0
start_xvfb
start_app
click_at $SCAN_START
wait_until 300 0.1 records_at_least 2000
sleep 1
[ "$(list_paths)" = "$expected" ] || { diff <(list_paths) <(echo "$expected") | head; fail "result list differs from find"; }
shot after_scan >/dev/null
grep -q "Path=$tree" "$E2E_APP/Rindova.ini" || fail "criteria not saved"
click_at $CMD_END
wait_app_exit >/dev/null

# A restart shows the count again.
start_app
s=$(shot restarted)
[ "$(region_colours "$s" $LBL_F_CNT_REGION)" -gt 1 ] || fail "count label empty after restart"
click_at $CMD_END
wait_app_exit >/dev/null

# Killed in the middle of a scan: every record written is whole and reloads.
for d in $(seq 41 400); do
  mkdir -p "$tree/e$d"
  for f in $(seq 1 50); do : >"$tree/e$d/r$f.jpg"; done
done
scan_killed_and_restarted list_paths
echo "ok: scan, restart, kill"
