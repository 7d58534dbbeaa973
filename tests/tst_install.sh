#!/usr/bin/env bash
# Installs into a temporary prefix, never the user's: a second install and an uninstall must leave the
# family's ledger, config.ini and backup/ as they were; the installed entry files pass their validators.
#   tst_install.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail

cmake=$1 build=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing here may reach the real home, whatever a tool does with it, nor the shared temp folder: the program
# stopped below by timeout leaves its skin folder there until its next start.
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
# A space and a quote in the prefix exercise the quoting of the launcher and of the desktop entry.
prefix="$work/pre fix'd"
program_dir="$prefix/lib/vantora"
ledger="$program_dir/vantora.dll"
config="$program_dir/config.ini"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mode_of() { stat -c %a "$1"; }
# Width and height from a PNG's IHDR.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

install_once() { "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }; }

# First install: everything is placed, the ledger as a private copy of the seed.
install_once
shipped=(
    lib/vantora/vantora lib/vantora/skin/Topaz.asz lib/vantora/skin/Walnut/Options.dat bin/vantora
    share/applications/vantora.desktop share/metainfo/org.example.pavoline.vantora.metainfo.xml
    share/icons/hicolor/scalable/apps/vantora.svg
)
for size in 48 64 128 256; do
    shipped+=("share/icons/hicolor/${size}x${size}/apps/vantora.png")
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vantora.png"
    [ -f "$icon" ] && [ "$(png_size "$icon")" != "${size}x${size}" ] && fail "$icon is $(png_size "$icon")"
done
for f in "${shipped[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/vantora" ] || fail "launcher not executable"
cmp -s "$ledger" "$build/seed/vantora.dll" || fail "first ledger is not the seed"
[ "$(mode_of "$ledger")" = 600 ] || fail "ledger mode $(mode_of "$ledger"), not 600"
printf '[skin]\nname=Topaz\n' | cmp -s - "$config" || fail "config.ini: $(cat "$config")"

# The desktop entry starts the launcher of this prefix, and the launcher the installed program: it finds
# its ledger beside itself and waits at the login instead of reporting a missing ledger.
grep -qxF "Exec=\"$prefix/bin/vantora\"" "$prefix/share/applications/vantora.desktop" ||
    fail "desktop entry: $(grep ^Exec= "$prefix/share/applications/vantora.desktop")"
set +e
out=$(cd "$work" && QT_QPA_PLATFORM=offscreen VANTORA_SCRIPTED_BOXES=ok timeout 3 "$prefix/bin/vantora" 2>/dev/null)
status=$?
set -e
[ "$status" = 124 ] && [ -z "$out" ] || fail "launcher: status $status, output: $out"
# That first start of the day made the day's backup beside the ledger: an SQLite file, owner-only, in an
# owner-only folder.
daily="$program_dir/backup/vantora-$(date +%F).dll"
[ -f "$daily" ] || fail "no daily backup after the first start: $(ls -A "$program_dir/backup" 2>&1)"
[ ! -f "$daily" ] || [ "$(mode_of "$daily")" = 600 ] || fail "daily backup mode $(mode_of "$daily"), not 600"
[ "$(mode_of "$program_dir/backup")" = 700 ] || fail "backup folder mode $(mode_of "$program_dir/backup"), not 700"
[ "$(head -c 15 "$daily" 2>/dev/null)" = "SQLite format 3" ] || fail "the daily backup is no SQLite file"

desktop-file-validate "$prefix/share/applications/vantora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.example.pavoline.vantora.metainfo.xml" ||
    fail "appstreamcli validate"

# The family keeps records and picks another skin; a second install must keep both byte for byte.
printf 'records of the family' >>"$ledger"
printf '[skin]\nname=Walnut\n' >"$config"
cp -p "$ledger" "$work/ledger.kept"
cp -p "$config" "$work/config.kept"
install_once
cmp -s "$ledger" "$work/ledger.kept" || fail "second install changed the ledger"
cmp -s "$config" "$work/config.kept" || fail "second install changed config.ini"
[ "$(mode_of "$ledger")" = 600 ] || fail "ledger mode after second install $(mode_of "$ledger")"

# Uninstall removes the program and leaves exactly the family's files, and says where they are.
mkdir -p "$program_dir/backup"
printf 'a backup' >"$program_dir/backup/vantora-1.dll"
"$cmake" -DPREFIX="$prefix" -P "$source/cmake/Uninstall.cmake" >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log"; exit 1; }
grep -qF "$program_dir" "$work/uninstall.log" || fail "uninstall does not name $program_dir"
left=$(cd "$prefix" && find . ! -type d | sort | tr '\n' ' ')
expected=$(printf '%s\n' ./lib/vantora/backup/vantora-1.dll "./lib/vantora/backup/${daily##*/}" \
    ./lib/vantora/config.ini ./lib/vantora/vantora.dll | sort | tr '\n' ' ')
[ "$left" = "$expected" ] || fail "left after uninstall: $left"
[ ! -e "$program_dir/skin" ] || fail "skin/ left after uninstall"
cmp -s "$ledger" "$work/ledger.kept" || fail "uninstall changed the ledger"
cmp -s "$config" "$work/config.kept" || fail "uninstall changed config.ini"

# Installing again afterwards still keeps them.
install_once
cmp -s "$ledger" "$work/ledger.kept" || fail "install after uninstall changed the ledger"
cmp -s "$config" "$work/config.kept" || fail "install after uninstall changed config.ini"

[ "$failures" = 0 ]
