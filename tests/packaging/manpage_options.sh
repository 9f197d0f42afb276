#!/usr/bin/env bash
# Fails when the program's --help and its manual page list different options.
#   manpage_options.sh PAGE.1 PROGRAM [ARG...]
# runs "PROGRAM ARG... --help" and compares the options it names with those
# the OPTIONS section of PAGE.1 documents, both ways: an option missing from
# the page, and a page entry for an option the program no longer has.
set -euo pipefail
source "$(dirname "$0")/options.sh"
page=$1
shift

help=$("$@" --help) || { echo "'$* --help' failed" >&2; exit 1; }
from_help=$(help_options <<<"$help")
from_page=$(manpage_options "$page")
if [ -z "$from_help" ] || [ -z "$from_page" ]; then
  echo "no options found (--help: '${from_help}', page: '${from_page}')" >&2
  exit 1
fi

status=0
missing=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
stale=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
if [ -n "$missing" ]; then
  echo "in --help but not documented under OPTIONS in $(basename "$page"):" $missing >&2
  echo "(add an entry to docs/man/$(basename "$page").scd)" >&2
  status=1
fi
if [ -n "$stale" ]; then
  echo "documented in $(basename "$page") but not in --help:" $stale >&2
  status=1
fi
[ "$status" = 0 ] && echo "$(basename "$page") documents every option:" $from_help
exit "$status"
