# Helpers shared by the packaging tests (sourced, not run).

# The options a --help text names: every "-x" or "--name" that starts a word.
# Reads the help on standard input; prints one option per line, sorted.
help_options() {
  grep -oE '(^|[][[:space:],(])--?[A-Za-z0-9][A-Za-z0-9-]*' |
    sed -E 's/^[^-]+//' | sort -u
}

# The options a rendered manual page documents in its OPTIONS section: the
# option lines of its entries (rendered at the entry indentation, starting
# with "-"). Reads the troff file named by $1; prints one option per line.
manpage_options() {
  MANWIDTH=200 LC_ALL=C.UTF-8 man --no-hyphenation --no-justification -l "$1" |
    sed -e 's/.\x08//g' |
    awk '/^[A-Z]/ { in_options = ($0 == "OPTIONS") } in_options' |
    grep -E '^ {7}-' |
    grep -oE '(^|[[:space:],])--?[A-Za-z0-9][A-Za-z0-9-]*' |
    sed -E 's/^[^-]+//' | sort -u
}
