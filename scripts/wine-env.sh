# Sourced by the scripts that run Windows programs: the project's own Wine prefix, quiet, no Mono/Gecko prompts.
_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${CORVANE_WINEPREFIX:-$_here/../build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
unset _here
