# Helpers for the end-to-end tests: a private Xvfb, the program copied into a
# folder of its own (it keeps its two files beside itself), xdotool input at
# the layout's coordinates, screenshots.  Sourced by the *_test.sh scripts.
set -euo pipefail

E2E_PROGRAM=$(readlink -f "$1")
E2E_DIR=$(mktemp -d /tmp/rindova-e2e.XXXXXX)
E2E_APP="$E2E_DIR/app"
E2E_SHOTS=${E2E_SHOTS:-$E2E_DIR/shots}
mkdir -p "$E2E_APP" "$E2E_SHOTS"
cp "$E2E_PROGRAM" "$E2E_APP/rindova"
XVFB_PID=""
WM_PID=""
APP_PID=""

e2e_cleanup() {
  local status=$?
  [ "$status" = 0 ] || [ "$status" = 77 ] || [ -n "${E2E_LOGS_SHOWN:-}" ] || show_logs
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# What the program, the window manager and the X server said, on stderr:
# the test's folder goes with the test, so a failure shows them first.
show_logs() {
  E2E_LOGS_SHOWN=1
  local log
  for log in "$E2E_DIR"/app.log "$E2E_DIR"/openbox.log "$E2E_DIR"/xvfb.log; do
    [ -s "$log" ] || continue
    echo "--- $(basename "$log") (display ${DISPLAY:-none}) ---" >&2
    tail -n 200 "$log" >&2
  done
}

fail() {
  echo "FAIL: $*" >&2
  show_logs
  exit 1
}

# Runs the command until it succeeds: at most `tries` times, `pause` seconds apart.
wait_until() {  # tries pause command...
  local tries=$1 pause=$2
  shift 2
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep "$pause"
  done
  return 1
}

# The id of the first visible window whose title matches the pattern.
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
has_visible_window() { [ -n "$(visible_window "$1")" ]; }
no_visible_window() { ! has_visible_window "$1"; }

# The viewer's title: the picture's width*height, a blank and its path.
VIEWER_TITLE='^[0-9]+\*[0-9]+ /'
# Double-clicks where the pointer rests and waits for the viewer; prints its
# window id.  `where` names the place in the failure message.
open_viewer_here() {  # [where]
  xdotool click --repeat 2 --delay 80 1
  wait_until 50 0.1 has_visible_window "$VIEWER_TITLE" || fail "the viewer did not open${1:+ on $1}"
  visible_window "$VIEWER_TITLE"
}

# Right-clicks cell n to copy its file, waits for the message that says so
# and closes it with Return.  `what` names the copy in the failure message.
copy_cell() {  # n [what]
  click_at $(cell_centre "$1") 3
  wait_until 50 0.1 has_visible_window '^Rindova$' || fail "no message after the copy${2:+ $2}"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$(visible_window '^Rindova$')" 20 10
  sleep 0.2
  xdotool key Return
  wait_until 30 0.1 no_visible_window '^Rindova$' || fail "the message box did not close"
}

# A private X server on a display that no other server holds: Xvfb takes
# the first free one itself (-displayfd), so tests run side by side, here or
# from other trees, never share or steal one.  -noreset: by default the
# server resets when its last client leaves and drops a client connecting
# meanwhile, so a program started while xdotool polls for its window could
# find no display and abort ("could not connect to display").  Returns once
# the server answers.
start_xvfb() {
  local fifo="$E2E_DIR/display" display=""
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp \
    3>"$fifo" >"$E2E_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  read -r -t 30 display <"$fifo" || true
  rm -f "$fifo"
  [ -n "$display" ] || fail "Xvfb gave no display"
  export DISPLAY=":$display"
  wait_until 100 0.1 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}

# A window manager on the display, as users have one: frames, a title bar,
# click to focus.  Returns once it manages the screen.
start_openbox() {
  openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
  WM_PID=$!
  wait_until 300 0.1 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    fail "openbox did not start: $(cat "$E2E_DIR/openbox.log")"
}

# Starts the program (or the command given) and waits for its main window;
# WID holds its id.  APP_PREFIX, when set, is a command the program runs
# under (taskset ...).
start_app() {
  [ $# -gt 0 ] || set -- "$E2E_APP/rindova"
  # shellcheck disable=SC2086
  echo "--- start: $* ---" >>"$E2E_DIR/app.log"
  QT_QPA_PLATFORM=xcb ${APP_PREFIX:-} "$@" >>"$E2E_DIR/app.log" 2>&1 &
  APP_PID=$!
  local title='^Rindova  Designed by Brelum Ver\.1\.6\.0$'
  wait_until 100 0.1 has_visible_window "$title" || fail "main window did not appear"
  WID=$(visible_window "$title")
  sleep 0.5  # the start-up reload's timer and the first paint
}

# Clicks at x, y in the window's client pixels.
click_at() {
  xdotool mousemove --window "$WID" "$1" "$2"
  sleep 0.15
  xdotool click "${3:-1}"
  sleep 0.25
}

# Waits for the program to end; prints its exit status.
wait_app_exit() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "program did not end"
  wait "$APP_PID" || status=$?
  APP_PID=""
  echo "$status"
}

shot() { import -window root "$E2E_SHOTS/$1.png"; echo "$E2E_SHOTS/$1.png"; }

# The framed outline of a window: "left top width height"; without a window
# manager (no frame) the window itself.
framed() {  # window id
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,) || true
  if [ -z "$b" ]; then
    [ -z "$WM_PID" ] || fail "no frame extents on window $1"
    l=0 r=0 t=0 b=0
  fi
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The window's top-left corner on the screen, as "x y".
# (xdotool's position is off by the frame under a window manager.)
window_origin() {
  xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
}

# Mean colour of a region of a screenshot, in client pixels: "r g b".
region_colour() {  # shot x y w h
  local ox oy
  read -r ox oy < <(window_origin)
  convert "$1" -crop "$4x$5+$((ox + $2))+$((oy + $3))" -resize 1x1\! -depth 8 txt:- |
    tail -n1 | sed -E 's/.*\(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3/' | awk '{printf "%d %d %d\n", $1, $2, $3}'
}

# The number of distinct colours in a region: 1 for an empty one.
region_colours() {  # shot x y w h
  local ox oy
  read -r ox oy < <(window_origin)
  convert "$1" -crop "$4x$5+$((ox + $2))+$((oy + $3))" -unique-colors txt:- | tail -n +2 | wc -l
}

# Thumbnail cells: centres in client pixels and the colours they show.
cell_centre() {  # n -> "x y" in client pixels
  local n=$1
  echo "$((16 + 8 + 40 * ((n - 1) % 14) + 16)) $((156 + 8 + 40 * ((n - 1) / 14) + 16))"
}
# The colours of cells 1..n, each named by the mean of 4 x 4 pixels at its
# centre, counted: "black=91 grey=7 ".  One read of the screenshot.
page_colours() {  # shot n
  local ox oy
  read -r ox oy < <(window_origin)
  convert "$1" -crop "560x280+$((ox + 24))+$((oy + 164))" +repage ppm:- | python3 -c '
import collections, sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:  # P6 width height maxval, blanks between
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
width, pixels = int(fields[1]), data[at + 1:]
names = {"red": (255, 0, 0), "green": (0, 200, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0),
         "magenta": (255, 0, 255), "grey": (128, 128, 128), "black": (0, 0, 0)}
def name(rgb):
    for n, c in names.items():
        if all((a - b) ** 2 < 900 for a, b in zip(rgb, c)): return n
    return "other(%d,%d,%d)" % rgb
seen = collections.Counter()
for n in range(int(sys.argv[1])):
    x0, y0 = 40 * (n % 14) + 16, 40 * (n // 14) + 16
    sums = [0, 0, 0]
    for y in range(y0, y0 + 4):
        for x in range(x0, x0 + 4):
            p = 3 * (y * width + x)
            for k in range(3): sums[k] += pixels[p + k]
    seen[name(tuple(v // 16 for v in sums))] += 1
print("".join("%s=%d " % kv for kv in sorted(seen.items())))
' "$2"
}

# The result list file of the program's folder, or of the folder given.
records() { local f="${1:-$E2E_APP}/Rindova.pth"; [ -f "$f" ] && echo $(($(stat -c %s "$f") / 255)) || echo 0; }
records_at_least() { [ "$(records "${2:-}")" -ge "$1" ]; }  # count [folder]

# The paths of the result list file, one a line, in record order: dd cuts
# the 255-byte records into lines and drops their trailing blanks, in one
# process however long the list.
list_in_order() {  # [folder]
  local f="${1:-$E2E_APP}/Rindova.pth" n
  n=$(records "${1:-}")
  [ "$n" -gt 0 ] || return 0
  dd if="$f" bs=255 count="$n" cbs=255 conv=unblock status=none
}
list_paths() { list_in_order "$@" | sort; }  # [folder]

# Starts the program, starts a scan with the stored criteria and kills the
# program (SIGKILL) once 300 records are written; then checks what is left:
# whole records only, each naming a file (the paths as the command given
# lists them, one a line), the same list after a restart and the count
# shown again.  The program has ended afterwards; KILLED_RECORDS holds the
# number of records.
scan_killed_and_restarted() {  # list-command
  start_app
  click_at $SCAN_START
  wait_until 100 0.05 records_at_least 300 || fail "the killed scan wrote $(records) records"
  kill -9 "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  KILLED_RECORDS=$(records)
  [ "$KILLED_RECORDS" -ge 300 ] || fail "only $KILLED_RECORDS records before the kill"
  [ $(($(stat -c %s "$E2E_APP/Rindova.pth") % 255)) = 0 ] || fail "a record was cut"
  "$1" | while IFS= read -r p; do [ -f "$p" ] || fail "record names no file: ${p:0:80}"; done
  start_app
  [ "$(records)" = "$KILLED_RECORDS" ] || fail "the restart changed the list"
  local s
  s=$(shot reloaded_after_kill)
  [ "$(region_colours "$s" $LBL_F_CNT_REGION)" -gt 1 ] || fail "count label empty after the kill"
  click_at $CMD_END
  wait_app_exit >/dev/null
}

write_settings() {  # lines key=value
  { printf '[Section]\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; } >"$E2E_APP/Rindova.ini"
}

# Main window controls, client pixels (layout twips / 15, containers added).
SCAN_START="46 120"
CMD_STOP="558 120"
CMD_END="550 520"
CHK_SIZE="54 76"
T_FROM="122 78"
LBL_F_CNT_REGION="540 78 58 16"
CMD_PAGE="418 520"
CMD_NEXT="492 520"
