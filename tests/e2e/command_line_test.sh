#!/usr/bin/env bash
# The real program's command line: --help and --version need no display and
# write nothing; a refused command line says why in one line on standard
# error, exits non-zero and writes nothing; `rindova FOLDER` puts FOLDER in
# the search folder box without scanning, and the scan it then starts walks
# that folder.
source "$(dirname "$0")/lib.sh"
program="$E2E_APP/rindova"
nothing_written() { [ "$(ls -A "$E2E_APP")" = rindova ] || fail "$1 wrote: $(ls -A "$E2E_APP")"; }

out=$(env -u DISPLAY "$program" --help) || fail "--help exited $?"
[[ "$out" == "Usage: rindova [OPTION]... [FOLDER]"* ]] || fail "--help printed: $out"
out=$(env -u DISPLAY "$program" --version) || fail "--version exited $?"
[[ "$(head -n1 <<<"$out")" =~ ^rindova\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $out"
nothing_written "--help and --version"

for args in "--scan" "$E2E_DIR/missing" "$E2E_DIR $E2E_DIR"; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY "$program" $args >"$E2E_DIR/out" 2>"$E2E_DIR/err" || status=$?
  [ "$status" -ne 0 ] || fail "'$args' exited 0"
  [ ! -s "$E2E_DIR/out" ] || fail "'$args' wrote on standard output"
  [ "$(wc -l <"$E2E_DIR/err")" = 1 ] || fail "'$args' said: $(cat "$E2E_DIR/err")"
  grep -q '^rindova: ' "$E2E_DIR/err" || fail "'$args' said: $(cat "$E2E_DIR/err")"
  nothing_written "'$args'"
done

pics="$E2E_DIR/写真 folder"
mkdir -p "$pics/sub"
: >"$pics/a.jpg"
: >"$pics/sub/b.jpg"
write_settings PIC0=0 PIC1=1 PIC2=0 PIC3=0 PIC4=0 "Path=/elsewhere" Size=0
start_xvfb
cd "$E2E_DIR"
start_app "$program" "写真 folder"
sleep 0.5
[ ! -e "$E2E_APP/Rindova.pth" ] || fail "the folder given was scanned at once"
grep -q 'Path=/elsewhere' "$E2E_APP/Rindova.ini" || fail "the settings changed before a scan"
click_at $SCAN_START
wait_until 50 0.1 records_at_least 2 || fail "the scan found $(records) files"
[ "$(list_paths)" = "$(printf '%s\n' "$pics/a.jpg" "$pics/sub/b.jpg")" ] || fail "scanned: $(list_paths)"
grep -q "Path=$pics" "$E2E_APP/Rindova.ini" || fail "the folder given was not the search folder"
click_at $CMD_END
wait_app_exit >/dev/null
echo "command line: passed"
