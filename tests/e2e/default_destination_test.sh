#!/usr/bin/env bash
# The installed program, used by a normal user who has chosen no destination
# folder: one right-click copies the picture into ~/Pictures, which the
# user's user-dirs.dirs names, with the picture's modification time; nothing
# but the two stored files goes to ~/.local/share/rindova.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
need_root

install_into_prefix

uid=$(free_uids 1)
home=$(make_home "$uid")
mkdir -p "$home/Pictures" "$home/.config" "$home/camera"
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Pictures"\n' \
  >"$home/.config/user-dirs.dirs"
convert -size 64x64 xc:'rgb(0,200,0)' -quality 95 "$home/camera/green.jpg"
touch -d '2001-02-03 04:05:06' "$home/camera/green.jpg"
chown -R "$uid:$uid" "$home"
own="$home/.local/share/rindova"

start_xvfb
start_app as_user "$uid" "$home" "$program"
scan_typed_folder "$home/camera" $PCHECK_JPG "$own" 1 || fail "no results in $own"
sleep 1
copy_cell 1
shot copied >/dev/null
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "exit status"

cmp -s "$home/Pictures/green.jpg" "$home/camera/green.jpg" || fail "no copy in ~/Pictures"
[ "$(stat -c '%u %Y' "$home/Pictures/green.jpg")" = "$uid $(stat -c %Y "$home/camera/green.jpg")" ] ||
  fail "the copy is not the user's with the picture's time: $(stat -c '%u %y' "$home/Pictures/green.jpg")"
[ "$(ls -A "$own" | tr '\n' ' ')" = "Rindova.ini Rindova.pth " ] ||
  fail "$own holds: $(ls -A "$own")"
echo "ok: the installed program copies into ~/Pictures while no destination is chosen"
