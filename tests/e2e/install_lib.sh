# Helpers for the end-to-end tests of an installed program, run as users
# other than root: uids no account uses, each with a home of its own inside
# the test's folder, so nothing of the machine's accounts changes.  Sourced
# after lib.sh.

# Exits with CTest's skip status unless running as root.
need_root() { [ "$(id -u)" = 0 ] || { echo "skip: needs root (installs, runs as other users)"; exit 77; }; }

# The build folder of the program under test: the nearest one above it.
build_folder() {
  local build
  build=$(dirname "$E2E_PROGRAM")
  until [ -f "$build/CMakeCache.txt" ]; do
    [ "$build" = / ] && fail "no build folder above $E2E_PROGRAM"
    build=$(dirname "$build")
  done
  echo "$build"
}

# Installs the build into $E2E_DIR/prefix and sets `prefix` and `program`
# (the installed rindova).
install_into_prefix() {
  prefix="$E2E_DIR/prefix"
  cmake --install "$(build_folder)" --prefix "$prefix" >/dev/null
  program="$prefix/bin/rindova"
  [ -x "$program" ] || fail "no $program"
}

# The test's folder must be open to the other users.
chmod 755 "$E2E_DIR"

# Prints n uids that no account or group uses.
free_uids() {  # n
  local n=$1 uid
  for uid in $(seq 61000 61999); do
    getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null && continue
    echo "$uid"
    n=$((n - 1))
    [ "$n" = 0 ] && return 0
  done
  fail "no free uid"
}

# Makes the home folder of uid, with its runtime folder; prints it.
make_home() {  # uid
  local home="$E2E_DIR/home-$1"
  mkdir -p "$home/.runtime"
  chown -R "$1:$1" "$home"
  chmod 700 "$home" "$home/.runtime"
  echo "$home"
}

# Runs a command as uid with its home, as a login of that user would.
as_user() {  # uid home command...
  local uid=$1 home=$2
  shift 2
  setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME XDG_RUNTIME_DIR="$home/.runtime" \
    HOME="$home" USER="u$uid" LOGNAME="u$uid" "$@"
}

# Main window controls, client pixels (layout twips / 15, containers added).
TXT_FOLDER="340 50"
PCHECK_JPG="78 22"
PCHECK_GIF="138 22"

# Types the search folder into txt_Folder, ticks one type and scans; waits
# until the result list file in the user's folder holds at least count records.
scan_typed_folder() {  # folder type-check-box-x type-check-box-y user-folder count
  click_at $TXT_FOLDER
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  sleep 0.2
  click_at "$2" "$3"
  click_at $SCAN_START
  wait_until 100 0.1 records_at_least "$5" "$4"
}
