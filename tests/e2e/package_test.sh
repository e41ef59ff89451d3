#!/usr/bin/env bash
# The Debian package: built by cpack from this build, checked by lintian,
# desktop-file-validate and appstreamcli, installed with apt-get, started as
# a normal user who scans a folder, and removed again, leaving the machine's
# packages and files as they were.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"
need_root
# One package test at a time on this machine, whichever tree it comes from.
# The lock is on a file every Debian system has, so it leaves nothing behind.
exec 9</usr/bin/dpkg
flock 9
if dpkg-query -W -f='${Status}' rindova 2>/dev/null | grep -q 'install ok installed'; then
  echo "skip: a rindova package is installed on this machine already"
  exit 77
fi

cpack -G DEB -B "$E2E_DIR/package" --config "$(build_folder)/CPackConfig.cmake" >/dev/null
deb=$(echo "$E2E_DIR"/package/rindova_*_amd64.deb)
[ -f "$deb" ] || fail "no package made"
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ ", $recommends," == *", fonts-noto-color-emoji,"* ]] || fail "Recommends lacks the emoji face: $recommends"
for needed in libqt6widgets6 fonts-ipafont-gothic qt6-qpa-plugins libqt6svg6 qt6-translations-l10n; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

# Everything the package needs is there (scripts/install_deps.sh), so
# installing it adds exactly one package and removing it leaves none behind.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y "$@"; }
packages() { dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort; }
new=$(apt_get --simulate install "$deb" | awk '/^Inst /{print $2}' | tr '\n' ' ')
[ "$new" = "rindova " ] || fail "installing would also add: $new (run scripts/install_deps.sh)"
before=$(packages)
package_cleanup() {
  dpkg-query -W -f='${Status}' rindova 2>/dev/null | grep -q 'install ok installed' &&
    apt_get purge rindova >/dev/null 2>&1
  e2e_cleanup
}
trap package_cleanup EXIT
apt_get install "$deb" >"$E2E_DIR/apt.log" 2>&1 || { cat "$E2E_DIR/apt.log"; fail "apt-get install"; }
files=$(dpkg-query -L rindova)

[ "$(stat -c '%U %a' /usr/bin/rindova)" = "root 755" ] || fail "/usr/bin/rindova: $(stat -c '%U %a' /usr/bin/rindova)"
desktop-file-validate /usr/share/applications/rindova.desktop || fail "desktop entry"
# A file manager opens a folder with it; no MimeType makes it the folders' default opener.
grep -qx 'Exec=rindova %f' /usr/share/applications/rindova.desktop || fail "Exec is not rindova %f"
! grep -q '^MimeType=' /usr/share/applications/rindova.desktop || fail "the entry claims a type"
appstreamcli validate --no-net /usr/share/metainfo/org.example.rindova.metainfo.xml >/dev/null ||
  fail "AppStream metadata"
for size in 16x16 32x32 48x48 256x256; do
  png=/usr/share/icons/hicolor/$size/apps/rindova.png
  [ "$(identify -format '%wx%h' "$png")" = "$size" ] || fail "$png is not $size"
done
[ -f /usr/share/icons/hicolor/scalable/apps/rindova.svg ] || fail "no scalable icon"
[ -f /usr/share/doc/rindova/copyright ] && [ -f /usr/share/doc/rindova/changelog.gz ] ||
  fail "no copyright or changelog"
grep -qx 'License: GPL-3.0-or-later' /usr/share/doc/rindova/copyright &&
  grep -qx 'Copyright: 2026 The Rindova authors' /usr/share/doc/rindova/copyright ||
  fail "the copyright file does not give the licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  /usr/share/metainfo/org.example.rindova.metainfo.xml || fail "AppStream gives another licence"

# A normal user starts it from the package and scans a folder of their own.
start_xvfb
read -r uid < <(free_uids 1)
home=$(make_home "$uid")
tree="$home/pictures"
mkdir -p "$tree/sub"
for f in $(seq 1 12); do : >"$tree/p$f.jpg"; : >"$tree/sub/q$f.jpg"; done
chown -R "$uid:$uid" "$tree"
own="$home/.local/share/rindova"
start_app as_user "$uid" "$home" /usr/bin/rindova
scan_typed_folder "$tree" $PCHECK_JPG "$own" 24 || fail "no results in $own"
sleep 0.5
[ "$(list_paths "$own")" = "$(find "$tree" -name '*.jpg' | sort)" ] || fail "results differ"
shot packaged >/dev/null
click_at $CMD_END
[ "$(wait_app_exit)" = 0 ] || fail "the program did not end cleanly"
[ "$(stat -c '%u %a' "$own")" = "$uid 700" ] || fail "$own is $(stat -c '%u %a' "$own")"

apt_get purge rindova >"$E2E_DIR/apt.log" 2>&1 || { cat "$E2E_DIR/apt.log"; fail "apt-get purge"; }
[ "$(packages)" = "$before" ] || fail "packages differ after the removal"
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "left after the removal: $path"
done <<<"$files"
echo "ok: package built, checked, installed, used and removed"
