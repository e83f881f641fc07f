# Sourced by the check scripts (zip-test.sh, package-test.sh, the screenshots): the blocks they
# share. Every message starts with the script's name.
#   fail <text>                  the message on standard error, then exit 1
#   requireTools <tool...>       fails naming the first one missing
#   requireFile <file> <what>    fails when <file> is not there
#   atExit <command text>        run when the script ends, the last given first; one failing
#                                (set -e or not) does not keep the others from running
#   makeWork                     `work`: a fresh temporary folder, removed at the end
#   statusOf <command...>        runs it and sets `status` to its exit status, whatever it is
#   waitForEnd <pid> <text>      gives the process ten seconds to end, else fails with <text>;
#                                then sets `status` to its exit status
#   checkTarvex <label> <out folder> <image> <command...>
#                                lists <image> with "<command> l" and extracts it with
#                                "<command> x" in <out folder>: as many files as listed
scriptName=$(basename "$0" .sh)

fail() {
  echo "$scriptName: $*" >&2
  exit 1
}

requireTools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
  done
}

requireFile() {
  [ -e "$1" ] || fail "no $1${2:+ ($2)}"
}

_atExit=()
_runAtExit() {
  local command
  for command in "${_atExit[@]}"; do eval "$command" || true; done
}
atExit() {
  _atExit=("$1" "${_atExit[@]}")
  trap _runAtExit EXIT
}

makeWork() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$scriptName.XXXXXX")
  atExit 'rm -rf "$work"'
}

statusOf() {
  set +e
  "$@"
  status=$?
  set -e
}

waitForEnd() {
  local _
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "$2"; fi
  statusOf wait "$1"
}

checkTarvex() {
  local label=$1 out=$2 image=$3 expected
  shift 3
  mkdir -p "$out"
  # Under Wine the lines end in CRLF.
  (cd "$out" && "$@" l "$image") | tr -d '\r' >"$out.list"
  expected=$(grep -c "^Found '" "$out.list" || true)
  [ "$expected" -gt 0 ] || fail "$label l listed no file"
  (cd "$out" && "$@" x "$image") >/dev/null
  [ "$(ls "$out" | wc -l)" -eq "$expected" ] || fail "$label x did not write the $expected files it listed"
  echo "$label listed and extracted $expected files"
}
