#!/usr/bin/env bash
# The program as a screen reader sees it from outside, through AT-SPI on a
# D-Bus session of its own: the skinned buttons are push buttons named by
# their captions with a press action, the panels are named; pressing
# ｽｷｬﾝ開始 through its action runs the scan, after which the count label
# reads the count and the cells are named by the paths they show.
if [ -z "${RINDOVA_E2E_OWN_BUS:-}" ]; then
  if ! command -v dbus-run-session >/dev/null || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    [ ! -e /usr/share/dbus-1/services/org.a11y.Bus.service ]; then
    echo "skipped: no D-Bus session, AT-SPI bus or pyatspi (at-spi2-core, python3-pyatspi)"
    exit 77
  fi
  RINDOVA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi
source "$(dirname "$0")/lib.sh"
tree="$E2E_DIR/pictures"
mkdir -p "$tree"
convert -size 16x16 xc:'rgb(255,0,0)' "BMP3:$tree/red.bmp"
convert -size 16x16 xc:'rgb(0,0,255)' "BMP3:$tree/blue.bmp"
write_settings PIC0=1 PIC1=0 PIC2=0 PIC3=0 PIC4=0 "Path=$tree/" Size=0
start_xvfb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_app

/usr/bin/python3 - "$tree" "$E2E_APP/Rindova.pth" <<'PY' || fail "as a screen reader sees it: see above"
import os, sys, time
import pyatspi

tree, pth = sys.argv[1], sys.argv[2]

def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and (a.name or "").lower() == "rindova":
            return a
    return None

def walk(node, found):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        found.append((child.getRoleName(), child.name or "", child))
        walk(child, found)
    return found

def seen():
    a = app()
    return walk(a, []) if a is not None else []

def wait(test, what):
    for _ in range(100):
        nodes = seen()
        if test(nodes):
            return nodes
        time.sleep(0.1)
    sys.exit("not seen: %s; seen: %s" % (what, sorted({(r, n) for r, n, _ in nodes})))

nodes = wait(lambda ns: any(n == "ｽｷｬﾝ開始" for _, n, _ in ns), "the ｽｷｬﾝ開始 button")
buttons = {n: node for role, n, node in nodes if role == "push button"}
for caption in ("ｽｷｬﾝ開始", "ｽﾄｯﾌﾟ", "終了", "検索ﾌｫﾙﾀﾞ", "ｺﾋﾟｰ先ﾌｫﾙﾀﾞ"):
    if caption not in buttons:
        sys.exit("no push button %s among %s" % (caption, sorted(buttons)))
names = {n for _, n, _ in nodes}
for panel in ("検索条件", "検索結果"):
    if panel not in names:
        sys.exit("no panel named %s" % panel)
start = buttons["ｽｷｬﾝ開始"]
# Enabled once the start-up reload is done.
for _ in range(50):
    if start.getState().contains(pyatspi.STATE_ENABLED):
        break
    time.sleep(0.1)
action = start.queryAction()
actions = [action.getName(i) for i in range(action.nActions)]
if "Press" not in actions:
    sys.exit("ｽｷｬﾝ開始 has the actions %s, no Press" % actions)
action.doAction(actions.index("Press"))
for _ in range(100):
    if os.path.exists(pth) and os.path.getsize(pth) >= 2 * 255:
        break
    time.sleep(0.1)
else:
    sys.exit("pressing ｽｷｬﾝ開始 through AT-SPI ran no scan")
want = {os.path.join(tree, "red.bmp"), os.path.join(tree, "blue.bmp")}
wait(lambda ns: want <= {n for r, n, _ in ns if r == "image"}, "cells named by their paths")
wait(lambda ns: any(r == "label" and n.startswith("ﾌｧｲﾙ数") and n.split()[-1] == "2"
                    for r, n, _ in ns), "the count label reading 2")
print("ok: AT-SPI sees the buttons, panels, cells and the count")
PY
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"
echo "ok: screen reader"
