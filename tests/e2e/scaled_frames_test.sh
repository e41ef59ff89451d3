#!/usr/bin/env bash
# The skinned controls on a real X server scaled to 150 % and to 200 %
# (QT_SCALE_FACTOR): the panels' outline, shadow and corners measure the
# ratio times their widths on a plain screen (in whole screen pixels), and
# every button's frame is as wide right as left and bottom as top.
export E2E_SCREEN=2048x1536x24
source "$(dirname "$0")/lib.sh"
write_settings PIC0=1 PIC1=1 PIC2=1 PIC3=1 PIC4=1 Size=0
start_xvfb
for ratio in 1.5 2; do
  APP_PREFIX="env QT_SCALE_FACTOR=$ratio" start_app
  sleep 1
  s=$(shot "scaled_$ratio")
  read -r ox oy < <(window_origin)
  convert "$s" ppm:- | python3 -c '
import sys
ratio, ox, oy = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
width, pixels = int(fields[1]), data[at + 1:]
def px(x, y):
    p = 3 * ((oy + y) * width + ox + x)
    return tuple(pixels[p:p + 3])
def runs(points, test):
    """The runs (start, length) of consecutive points passing test."""
    out, start = [], None
    for i, p in enumerate(points + [None]):
        if p is not None and test(px(*p)):
            if start is None: start = i
        elif start is not None:
            out.append((start, i - start)); start = None
    return out
errors = []
def check(what, got, want):
    if got != want: errors.append("%s: %s, not %s" % (what, got, want))
pen, shadow = max(1, round(ratio)), round(5 * ratio)
purple = lambda c: c == (192, 0, 192)
fill = (224, 224, 224)
# The two panels: layout (8, 8) 593 x 97 and (8, 148) 593 x 313.
for name, (lx, ly, lw, lh) in {"GFXFrameX2": (8, 8, 593, 97), "GFXFrameX1": (8, 148, 593, 313)}.items():
    x0, y0 = int(lx * ratio), int(ly * ratio)
    w, h = int(lw * ratio) + 2, int(lh * ratio) + 2
    mid_y = y0 + int(lh * ratio) // 3
    row = [(x, mid_y) for x in range(x0 - 2, x0 + w + 4)]
    r = runs(row, purple)
    check(name + " left outline", r[0][1], pen)
    check(name + " right outline", r[-1][1], pen)
    # Beyond the right outline, the shadow: neither outline nor background.
    after = r[-1][0] + r[-1][1]
    back = px(*row[-1])
    n = 0
    while px(*row[after + n]) != back: n += 1
    check(name + " shadow right", n, shadow)
    mid_x = x0 + int(lw * ratio) // 2
    column = [(mid_x, y) for y in range(y0 - 2, y0 + h + 4)]
    r = runs(column, purple)
    check(name + " top outline", r[0][1], pen)
    check(name + " bottom outline", r[-1][1], pen)
    after = r[-1][0] + r[-1][1]
    n = 0
    while px(*column[after + n]) != back: n += 1
    check(name + " shadow below", n, shadow)
    # The corner: the top outline begins about three plain pixels in.
    top = column[r[0][0]][1]
    left = [p for p in row if purple(px(*p))][0][0]
    first = [x for x in range(left, left + 20 * pen) if purple(px(x, top))][0]
    if abs((first - left) - 3 * ratio) > 1:
        errors.append("%s corner starts %d pixels in, not about %.1f" % (name, first - left, 3 * ratio))
# The buttons: the frame (dark blue, or the disabled grey) as wide on both
# sides, across the middle row and down a column clear of the caption.
frame = lambda c: c in ((0, 60, 116), (201, 199, 186))
buttons = {"Cmd_Folder": (16, 36, 77), "Scan_Start": (8, 108, 77), "Cmd_Stop": (520, 108, 77),
           "Cmd_Copy": (8, 464, 97), "Cmd_Befor": (336, 508, 25), "Cmd_Page": (364, 508, 109), "Cmd_End": (504, 508, 93)}
for name, (lx, ly, lw) in buttons.items():
    x0, y0 = int(lx * ratio), int(ly * ratio)
    mid_y = y0 + int(12.5 * ratio)
    r = runs([(x, mid_y) for x in range(x0 - 3, x0 + int(lw * ratio) + 4)], frame)
    check(name + " frame left against right", r[0][1], r[-1][1])
    col_x = x0 + int(3 * ratio) + 2 * pen
    r = runs([(col_x, y) for y in range(y0 - 3, y0 + int(25 * ratio) + 4)], frame)
    if len(r) >= 2: check(name + " frame top against bottom", r[0][1], r[-1][1])
    else: errors.append(name + " no frame rows at x %d: %s" % (col_x, r))
for e in errors: print(e)
sys.exit(1 if errors else 0)
' "$ratio" "$ox" "$oy" || fail "at $ratio: the frames above"
  kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
done
echo "scaled frames: passed"
