#!/usr/bin/env bash
# The program installed into a prefix by root and used by two users and by
# root, who may write beside it: each types a folder of their own, scans it,
# and after a restart finds their own criteria and results in their own
# ~/.local/share/rindova; nothing is written beside the installed program,
# and no installed folder is writable by all users.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
need_root

install_into_prefix
writable=$(find "$prefix" -perm /022 ! -type l)
[ -z "$writable" ] || fail "installed for others to write: $writable"
installed=$(find "$prefix" -printf '%p %s %m %T@\n' | sort)

start_xvfb
read -r -d '' first second < <(free_uids 2; printf '\0') || true
users=("$first" "$second" 0)
declare -A home tree expected
for uid in "${users[@]}"; do
  home[$uid]=$(make_home "$uid")
  tree[$uid]="${home[$uid]}/pictures-$uid"
  mkdir -p "${tree[$uid]}/sub"
  for f in $(seq 1 30); do : >"${tree[$uid]}/p$f.jpg"; : >"${tree[$uid]}/sub/q$f.gif"; done
  chown -R "$uid:$uid" "${tree[$uid]}"
done
# The first user and root tick JPG, the second user GIF: criteria differ too.
expected[$first]=$(find "${tree[$first]}" -name '*.jpg' | sort)
expected[$second]=$(find "${tree[$second]}" -name '*.gif' | sort)
expected[0]=$(find "${tree[0]}" -name '*.jpg' | sort)
rewritten_since() { [ "$(stat -c %.9Y "$2" 2>/dev/null)" != "$1" ]; }  # time file
declare -A tick=([$first]=$PCHECK_JPG [$second]=$PCHECK_GIF [0]=$PCHECK_JPG)

for uid in "${users[@]}"; do
  own="${home[$uid]}/.local/share/rindova"
  start_app as_user "$uid" "${home[$uid]}" "$program"
  [ ! -e "$own" ] || fail "user $uid: $own made before any write"
  scan_typed_folder "${tree[$uid]}" ${tick[$uid]} "$own" 30 || fail "user $uid: no results in $own"
  sleep 0.5
  [ "$(list_paths "$own")" = "${expected[$uid]}" ] || fail "user $uid: results differ"
  shot "scanned-$uid" >/dev/null
  click_at $CMD_END
  wait_app_exit >/dev/null
  [ "$(stat -c '%u %a' "$own")" = "$uid 700" ] || fail "user $uid: $own is $(stat -c '%u %a' "$own")"
  grep -q "Path=${tree[$uid]}" "$own/Rindova.ini" || fail "user $uid: criteria not kept"
done

# After a restart each user has their results back and, with nothing typed,
# scans their own folder for their own type again.
for uid in "${users[@]}"; do
  own="${home[$uid]}/.local/share/rindova"
  start_app as_user "$uid" "${home[$uid]}" "$program"
  s=$(shot "restarted-$uid")
  [ "$(region_colours "$s" $LBL_F_CNT_REGION)" -gt 1 ] || fail "user $uid: count empty after restart"
  [ "$(list_paths "$own")" = "${expected[$uid]}" ] || fail "user $uid: results lost in the restart"
  written=$(stat -c %.9Y "$own/Rindova.pth")
  click_at $SCAN_START
  wait_until 100 0.1 rewritten_since "$written" "$own/Rindova.pth" ||
    fail "user $uid: no scan after restart"
  sleep 0.5
  [ "$(list_paths "$own")" = "${expected[$uid]}" ] || fail "user $uid: restarted scan differs"
  click_at $CMD_END
  wait_app_exit >/dev/null
done

[ "$(find "$prefix" -printf '%p %s %m %T@\n' | sort)" = "$installed" ] ||
  fail "something changed beside the installed program"
echo "ok: two users and root on one install, each with their own files"
