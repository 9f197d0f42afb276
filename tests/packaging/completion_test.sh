#!/usr/bin/env bash
# Loads the bash completion of ruvqr-scan the way bash-completion does and
# checks what it offers for a table of command lines.
#   completion_test.sh COMPLETION_FILE RUVQR_SCAN
set -uo pipefail
completion=$1
program=$(realpath "$2")
source "$(dirname "$0")/options.sh"

bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "bash-completion is not installed" >&2; exit 1; }
# bash_completion only sets itself up in an interactive-like shell.
source "$bash_completion" || true
source "$completion" || { echo "cannot source $completion" >&2; exit 1; }
# Outside a real completion compopt refuses to run; what it would set (no
# space after a single match, slashes after folders) is not checked here.
compopt() { :; }

# The completion runs "ruvqr-scan --help": the built program under that name.
bin=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$bin" "$work"' EXIT
ln -s "$program" "$bin/ruvqr-scan"
export PATH="$bin:$PATH"

# Completes the end of LINE as bash would: words split at blanks, and at "="
# (one of bash's word-break characters), which becomes a word of its own.
# Prints the candidates sorted, separated by spaces.
complete_line() {
  local line=$1 word
  COMP_WORDS=()
  for word in $line; do
    while [[ $word == *=* ]]; do
      [ -n "${word%%=*}" ] && COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [ -n "$word" ] && COMP_WORDS+=("$word")
  done
  [[ $line == *[[:space:]=] ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _ruvqr_scan ruvqr-scan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

cd "$work" || exit 1
touch symbol.png symbol.jpg notes.txt -- -dash.png
mkdir shots

failures=0
check() { # LINE EXPECTED
  local got
  got=$(complete_line "$1")
  if [ "$got" != "$2" ]; then
    echo "FAIL: '$1' completes to '$got', expected '$2'" >&2
    failures=$((failures + 1))
  fi
}

# Command line                                   Expected candidates
check 'ruvqr-scan --fo'                          '--formats'
check 'ruvqr-scan --code39-'                     '--code39-check --code39-extended'
check 'ruvqr-scan --formats Q'                   'QR_CODE'
check 'ruvqr-scan --formats UPC'                 'UPC_A UPC_E'
check 'ruvqr-scan --formats QR_CODE,EAN_'        'QR_CODE,EAN_13 QR_CODE,EAN_8'
check 'ruvqr-scan --formats QR_CODE,ITF,CODE_9'  'QR_CODE,ITF,CODE_93'
check 'ruvqr-scan --formats=DATA'                'DATA_MATRIX'
check 'ruvqr-scan --ean-extensions '             '2 2,5 5'
check 'ruvqr-scan -j '                           ''
check 'ruvqr-scan --charset '                    ''
check 'ruvqr-scan sym'                           'symbol.jpg symbol.png'
check 'ruvqr-scan --raw sh'                      'shots'
check 'ruvqr-scan --json -- -'                   '-dash.png'

# Every long option of --help is offered after "-" (as bash-completion does,
# an option with a long and a short form is offered by its long form).
expected=$(ruvqr-scan --help | help_options | grep -- '^--' | tr '\n' ' ' | sed 's/ $//')
check 'ruvqr-scan -' "$expected"

# The format names are those the program accepts (its error message lists
# them for an unknown one).
accepted=$(ruvqr-scan --formats NO_SUCH_FORMAT x.png 2>&1 |
  sed -n 's/.*valid formats: \(.*\))$/\1/p' | tr -d ' ' | tr ',' '\n' | sort | tr '\n' ' ' |
  sed 's/ $//')
[ -n "$accepted" ] || { echo "FAIL: no format list in ruvqr-scan's error message" >&2; failures=$((failures + 1)); }
check 'ruvqr-scan --formats ' "$accepted"

if [ "$failures" -ne 0 ]; then
  echo "$failures completion case(s) failed" >&2
  exit 1
fi
echo "every completion case passed"
