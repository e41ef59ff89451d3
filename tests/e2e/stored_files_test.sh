#!/usr/bin/env bash
# The two stored files, kept or clearly reported.  Two windows at once: the
# second window's scan, while the first one's scan writes the result list,
# keeps its results in memory and says so once; the first one's list holds
# exactly its own scan, also after a restart.  Then an installed program run
# by a normal user whose home is read-only, full, or missing: every scan
# runs to its end, and what could not be kept is told once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
need_root

message_box() { visible_window '^Rindova$'; }
has_message_box() { [ -n "$(message_box)" ]; }
no_message_box() { [ -z "$(message_box)" ]; }
# Closes the message box on screen; fails when none comes.
# (The next message may follow at once under the same title: the one
# closed is told by its window id.)
close_message_box() {  # what
  wait_until 80 0.1 has_message_box || fail "no message: $1"
  local box
  box=$(message_box)
  xdotool mousemove --window "$box" 20 10
  sleep 0.2
  xdotool key Return
  wait_until 30 0.1 sh -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" ||
    fail "the message box did not close: $1"
}
# The number of message boxes shown one after another, each closed.
count_messages() {  # seconds to wait for the first
  local n=0
  wait_until $(($1 * 10)) 0.1 has_message_box || { echo 0; return; }
  while has_message_box; do
    shot "message_${case:-two}_$n" >/dev/null
    close_message_box "message $((n + 1))"
    n=$((n + 1))
    sleep 0.5
  done
  echo "$n"
}

# The sorted paths of the result list, read at once (a list of 100,000).
sorted_list() { fold -b -w 255 "$E2E_APP/Rindova.pth" | sed 's/ *$//' | sort; }

second_pid=""
mounts=()
cleanup() {
  [ -n "$second_pid" ] && kill -CONT "$second_pid" 2>/dev/null && kill "$second_pid" 2>/dev/null
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
  e2e_cleanup
}
trap cleanup EXIT

start_xvfb

# --- Two windows at once --------------------------------------------------
big="$E2E_DIR/big"
python3 -c '
import os, sys
for d in range(400):
    folder = os.path.join(sys.argv[1], "d%d" % d)
    os.makedirs(folder)
    for f in range(250): open(os.path.join(folder, "p%d.jpg" % f), "w").close()
' "$big"
small="$E2E_DIR/small"
mkdir -p "$small"
for f in $(seq 1 150); do : >"$small/s$f.jpg"; done
expected_big=$(find "$big" -name '*.jpg' | sort)

write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$big" Size=0
start_app
first_pid=$APP_PID first_wid=$WID
# The first window's scan is stopped (SIGSTOP) as soon as it has written a
# few records, so it holds the list while the second window scans.
python3 -c '
import os, signal, sys, time
list_file, pid = sys.argv[1], int(sys.argv[2])
end = time.time() + 20
while time.time() < end:
    try:
        if os.stat(list_file).st_size >= 255 * 20: break
    except FileNotFoundError: pass
    time.sleep(0.0005)
os.kill(pid, signal.SIGSTOP)
open(sys.argv[3], "w").close()
' "$E2E_APP/Rindova.pth" "$first_pid" "$E2E_DIR/stopped" &
click_at $SCAN_START
# (The watcher leaves a mark; bash's wait would also see the stopped window.)
wait_until 300 0.1 test -e "$E2E_DIR/stopped" || fail "the first window was not stopped"
[ "$(records)" -lt 100000 ] || fail "the first scan ended before it could be stopped"

write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=$small" Size=0
QT_QPA_PLATFORM=xcb "$E2E_APP/rindova" >"$E2E_DIR/second.log" 2>&1 &
second_pid=$!
title='^Rindova  Designed by Brelum Ver\.1\.6\.0$'
second_window() { xdotool search --all --onlyvisible --pid "$second_pid" --name "$title" 2>/dev/null | head -n1; }
wait_until 100 0.1 sh -c "[ -n \"\$(xdotool search --all --onlyvisible --pid $second_pid --name '$title' 2>/dev/null)\" ]" ||
  fail "the second window did not appear"
WID=$(second_window)
# Its start-up reload shows the first window's records so far; Scan_Start
# answers once that is done.
count_shown() { [ "$(region_colours "$(shot second_start)" $LBL_F_CNT_REGION)" -gt 1 ]; }
wait_until 100 0.2 count_shown || fail "the second window did not reload the list"
sleep 0.5
click_at $SCAN_START
wait_until 80 0.1 has_message_box || { shot no_held_message >/dev/null; fail "the second window did not say its results are not kept ($E2E_DIR)"; }
shot held_message >/dev/null
close_message_box "list held"
s=$(shot second_after_scan)
[ "$(region_colours "$s" $LBL_F_CNT_REGION)" -gt 1 ] || fail "the second window shows no count"

kill -CONT "$first_pid"
wait_until 300 0.1 sh -c "[ \"\$(( \$(stat -c %s '$E2E_APP/Rindova.pth') / 255 ))\" -ge 100000 ]" ||
  fail "the first scan did not finish: $(records) records"
sleep 1
[ "$(sorted_list)" = "$expected_big" ] || fail "the first window's list is mixed or short"

# The second window again: the list is free now, so its scan replaces it,
# and the first window's later pages stay its own (from memory).
click_at $SCAN_START
wait_until 100 0.1 sh -c "[ \"\$(( \$(stat -c %s '$E2E_APP/Rindova.pth') / 255 ))\" = 150 ]" ||
  fail "the second scan did not write its list: $(records) records"
sleep 1
[ "$(sorted_list)" = "$(find "$small" -name '*.jpg' | sort)" ] || fail "the second list is mixed"
no_message_box || fail "told twice"
kill "$second_pid"
wait "$second_pid" 2>/dev/null || true
second_pid=""
WID=$first_wid APP_PID=$first_pid
click_at $CMD_END
wait_app_exit >/dev/null

# --- Homes that cannot keep the files -------------------------------------
prefix="$E2E_DIR/prefix"
mkdir -p "$prefix/bin" "$prefix/share/metainfo"
cp "$E2E_PROGRAM" "$prefix/bin/rindova"
: >"$prefix/share/metainfo/org.example.rindova.metainfo.xml"
chmod -R 755 "$prefix"
read -r uid < <(free_uids 1)
tree="$E2E_DIR/tree"
mkdir -p "$tree"
for f in $(seq 1 200); do : >"$tree/p$f.jpg"; done
chmod -R 755 "$tree"

for case in read-only full missing; do
  home="$E2E_DIR/home-$case"
  case $case in
    read-only)
      mkdir -p "$home"
      mount -t tmpfs -o size=1m,mode=700,uid="$uid",gid="$uid" tmpfs "$home" || { echo "skip: no tmpfs"; exit 77; }
      mounts+=("$home")
      mkdir -p "$home/.runtime"; chown "$uid:$uid" "$home/.runtime"
      mount -o remount,ro "$home"
      messages=2 ;;
    full)
      mkdir -p "$home"
      mount -t tmpfs -o size=32k,mode=700,uid="$uid",gid="$uid" tmpfs "$home"
      mounts+=("$home")
      mkdir -p "$home/.runtime"; chown "$uid:$uid" "$home/.runtime"
      dd if=/dev/zero of="$home/filler" bs=4k count=5 status=none
      messages=1 ;;
    missing)
      home="/nonexistent-rindova-$$"
      messages=2 ;;
  esac
  start_app as_user "$uid" "$home" "$prefix/bin/rindova"
  scan_typed_folder "$tree" $PCHECK_JPG "$home/.local/share/rindova" 0
  n=$(count_messages 20)
  [ "$n" = "$messages" ] || fail "$case home: $n messages, expected $messages"
  shot "after_scan_$case" >/dev/null
  s=$(shot "count_$case")
  [ "$(region_colours "$s" $LBL_F_CNT_REGION)" -gt 1 ] || fail "$case home: no count after the scan"
  # Each file is told about once: a later scan tells only of a file that
  # was kept before (a full disk may refuse the criteria only now).
  click_at $SCAN_START
  again=$(count_messages 3)
  [ $((n + again)) -le 2 ] && { [ "$case" = full ] || [ "$again" = 0 ]; } ||
    fail "$case home: told again on the next scan ($again)"
  if [ "$case" = full ]; then
    kept=$(records "$home/.local/share/rindova")
    [ "$kept" -lt 200 ] || fail "the full home kept all $kept records"
  fi
  click_at $CMD_END
  wait_app_exit >/dev/null
done
echo "ok: two windows, read-only, full and missing homes"
