#!/usr/bin/env bash
# Checks the two Debian packages as a user gets them, then installs them on this machine, runs
# the installed programs from /usr/bin and removes them again, leaving the machine as it was:
#   lintian (no errors) on each; corvane-tools holds the console programs and needs no Qt,
#   corvane holds the Qt program and depends on corvane-tools of its version;
#   desktop-file-validate, appstreamcli validate, man --warnings on each manual page and its
#   agreement with the program's own usage text; dpkg -i; tarvex and corvane-tool on the
#   sample images; corvane on Qt's offscreen platform and, under Xvfb, up to its shown main
#   window, taking an image apart with the tarvex beside it and closed through its own Exit;
#   dpkg --purge.
#   scripts/package-test.sh <corvane-tools_<version>_amd64.deb> <corvane_<version>_amd64.deb> \
#     <folder of sample images>
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/xvfb-display.sh
[ $# -eq 3 ] || { echo "usage: $0 <corvane-tools.deb> <corvane.deb> <samples folder>" >&2; exit 2; }
toolsDeb=$(realpath "$1")
deb=$(realpath "$2")
samples=$(realpath "$3")
image=japan-0100.bin
requireFile "$samples/$image" "the sample image"
requireTools lintian desktop-file-validate appstreamcli man dpkg-deb Xvfb xdotool python3
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

makeWork
installed=0 xvfb="" program="" beside=()
atExit '[ $installed -eq 0 ] || "${sudo_cmd[@]}" dpkg --purge corvane corvane-tools >/dev/null ||
  echo "package-test: could not remove corvane and corvane-tools" >&2
  # A faulty corvane may have written beside itself; none of these was there before.
  [ $installed -eq 0 ] || "${sudo_cmd[@]}" rm -f "${beside[@]}"'
atExit stopXvfb
atExit '[ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null'

for package in "$toolsDeb" "$deb"; do
  echo "--- lintian $(basename "$package")"
  # As root lintian says it would rather not be; that line is the only one dropped.
  lintian --fail-on error --display-info "$package" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error "$package" >/dev/null 2>&1 || fail "lintian reports errors in $(basename "$package")"
done

echo "--- what each package holds and needs"
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$toolsDeb" Package)" = corvane-tools ] || fail "$(basename "$toolsDeb") is no corvane-tools"
[ "$(dpkg-deb -f "$deb" Package)" = corvane ] || fail "$(basename "$deb") is no corvane"
dpkg-deb -f "$deb" Depends | grep -qF "corvane-tools (= $version)" ||
  fail "corvane does not depend on corvane-tools (= $version): $(dpkg-deb -f "$deb" Depends)"
! dpkg-deb -f "$toolsDeb" Depends | grep -qi 'qt' ||
  fail "corvane-tools depends on Qt: $(dpkg-deb -f "$toolsDeb" Depends)"
holds() { dpkg-deb -c "$1" | awk '{print $6}' | grep -qx "./usr/bin/$2"; }
for file in tarvex corvane-tool; do
  holds "$toolsDeb" $file || fail "corvane-tools lacks /usr/bin/$file"
  ! holds "$deb" $file || fail "corvane holds /usr/bin/$file too"
done
holds "$deb" corvane || fail "corvane lacks /usr/bin/corvane"
! holds "$toolsDeb" corvane || fail "corvane-tools holds /usr/bin/corvane"
echo "corvane-tools: tarvex and corvane-tool, no Qt; corvane: the Qt program, on corvane-tools (= $version)"

echo "--- the files of the packages"
dpkg-deb -x "$toolsDeb" "$work/root"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
desktop=$(ls "$root"/usr/share/applications/*.desktop)
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate: $metainfo"
for size in 16 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/corvane.png" ] || fail "no ${size}x${size} icon"
done
pages=()
for program in "$root"/usr/bin/*; do
  page=$root/usr/share/man/man1/$(basename "$program").1.gz
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  pages+=("$page")
done
# The page as a reader sees it, wide enough that no line of a quoted usage text is broken.
render() { MANWIDTH=200 LC_ALL=C man --warnings -E ascii -l "$1" 2>"$work/man.err" | col -b; }
for page in "${pages[@]}"; do
  render "$page" >"$work/page.txt"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man --warnings: $(basename "$page")"; }
  [ -s "$work/page.txt" ] || fail "$(basename "$page") renders empty"
  echo "man --warnings $(basename "$page"): no warnings"
done

echo "--- dpkg -i"
for package in corvane corvane-tools; do
  if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q 'install ok installed'; then
    fail "$package is installed already: this test removes what it installs, so it stops here"
  fi
done
beside=(/usr/bin/set.ini /usr/bin/bioslist.txt)
for file in /usr/bin/tarvex /usr/bin/corvane /usr/bin/corvane-tool "${beside[@]}"; do
  [ ! -e $file ] || fail "$file exists outside the package"
done
installed=1
"${sudo_cmd[@]}" dpkg -i "$toolsDeb" "$deb"

echo "--- the installed programs' usage texts agree with their manual pages"
statusOf /usr/bin/tarvex >"$work/usage.txt"
[ $status -eq 1 ] || fail "tarvex without arguments: exit status $status, expected 1"
render /usr/share/man/man1/tarvex.1.gz >"$work/page.txt"
tail -n +2 "$work/usage.txt" | while IFS= read -r line; do
  grep -qF -- "$line" "$work/page.txt" || fail "tarvex.1 lacks the usage line: $line"
done
echo "tarvex.1 quotes every line of tarvex's usage text"
if [ -x /usr/bin/corvane-tool ]; then
  render /usr/share/man/man1/corvane-tool.1.gz >"$work/page.txt"
  # Its --help, and the --help of each command it lists under "Subcommands:".
  /usr/bin/corvane-tool --help >"$work/help.txt"
  for command in $(sed -n '/^Subcommands:/,/^[^ ]/s/^  \([a-z][a-z0-9-]*\).*/\1/p' "$work/help.txt"); do
    /usr/bin/corvane-tool "$command" --help >>"$work/help.txt"
    grep -q "^   $command\$" "$work/page.txt" || fail "corvane-tool.1 has no part for the command $command"
  done
  for option in $(grep -oE -- '(^|[^[:alnum:]-])--?[[:alnum:]][[:alnum:]-]*' "$work/help.txt" |
                  grep -oE -- '--?[[:alnum:]][[:alnum:]-]*' | sort -u); do
    grep -qF -- "$option" "$work/page.txt" || fail "corvane-tool.1 lacks the option $option"
  done
  for section in "EXIT STATUS" "EXAMPLES"; do
    grep -q "^$section\$" "$work/page.txt" || fail "corvane-tool.1 has no $section section"
  done
  echo "corvane-tool.1 names every command and option of corvane-tool's --help texts"
fi

echo "--- tarvex from /usr/bin"
checkTarvex tarvex "$work/out" "$samples/$image" /usr/bin/tarvex

if [ -x /usr/bin/corvane-tool ]; then
  echo "--- corvane-tool from /usr/bin"
  /usr/bin/corvane-tool scan --format json "$samples" >"$work/scan.json"
  python3 - "$work/scan.json" "$samples/$image" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))
paths = [row["path"] for row in rows]
assert any(p.endswith("/" + sys.argv[2].rsplit("/", 1)[1]) for p in paths), paths
print("corvane-tool scan found %d images" % len(rows))
PY
fi

# corvane's settings in a home of its own: the splash off and the image folder chosen, so
# that it starts straight into its main window. The installed program must read them there
# even as root, for whom /usr/bin is writable.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config
mkdir -p "$XDG_CONFIG_HOME/corvane"
settings=$XDG_CONFIG_HOME/corvane/set.ini
printf '[corvane]\r\nscreen=true\r\nbiosdir=%s/\r\n' "$samples" >"$settings"
cp "$settings" "$work/set.ini.before"

echo "--- corvane from /usr/bin on the offscreen platform"
statusOf env -C "$work" QT_QPA_PLATFORM=offscreen timeout 4 /usr/bin/corvane 2>"$work/corvane.err"
[ $status -eq 124 ] || { cat "$work/corvane.err" >&2; fail "corvane ended by itself (status $status)"; }
besideCheck() {
  for file in "${beside[@]}"; do [ ! -e "$file" ] || fail "corvane wrote $file beside itself"; done
}
besideCheck
echo "corvane ran until the time limit ended it"

echo "--- corvane from /usr/bin under Xvfb: Decompose BIOS, then Action, Exit"
startXvfb "$work" 1024x768x24
mkdir "$work/decomposed"
(cd "$work/decomposed" && exec /usr/bin/corvane) >/dev/null 2>&1 &
program=$!
# The main window comes first only when the settings were found: else the folder browser would.
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" --name '^Corvane$' | head -n1)
[ -n "$window" ] || fail "corvane's main window did not show"
xdotool windowfocus --sync "$window"
# Home and Down select the second image of the list (sent to the window, as the list takes them);
# the menus' keys are typed into the focused window (XTEST). Decompose BIOS runs
# the tarvex beside /usr/bin/corvane in a folder named after it, in corvane's current folder,
# and says nothing when it succeeds: a notice box (no tarvex found) would take the Exit keys.
menu() { xdotool key alt+a; sleep 0.3; xdotool key "$1"; sleep 0.3; }
xdotool key --window "$window" Home Down
sleep 0.3
menu d
menu x
waitForEnd "$program" "corvane did not end on Action, Exit"
program=""
stopXvfb
[ $status -eq 0 ] || fail "corvane ended with status $status"
chosen=$(cd "$samples" && ls | sed -n 2p)
[ -f "$work/decomposed/$chosen/RESET" ] && [ ! -e "$work/decomposed/$chosen/tarvex" ] ||
  { ls -R "$work/decomposed" >&2; fail "Decompose BIOS did not take $chosen apart in $work/decomposed"; }
echo "corvane showed its main window, took $chosen apart with /usr/bin/tarvex and ended on Exit"
besideCheck
grep -q "^biosdir=$samples/" "$settings" || fail "corvane lost its settings in $settings"

echo "--- dpkg --purge"
"${sudo_cmd[@]}" dpkg --purge corvane corvane-tools
installed=0
for file in tarvex corvane corvane-tool; do
  [ ! -e /usr/bin/$file ] || fail "/usr/bin/$file is left after removal"
done
echo "package-test: passed"
