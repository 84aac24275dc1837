#!/usr/bin/env bash
# Lints every manual page in a folder (default doc/man): groff with all its
# warnings on, and man -l at 80 columns, must render each page without a
# single warning. Run by the tests; needs groff (Debian: groff-base) and man.
set -euo pipefail

dir=${1:-"$(dirname "$0")/../doc/man"}
shopt -s nullglob
pages=("$dir"/*.[1-9])
if [ ${#pages[@]} -eq 0 ]; then
  echo "no manual pages in $dir"
  exit 1
fi

status=0
for page in "${pages[@]}"; do
  warnings=$(groff -t -man -ww -z -Tutf8 "$page" 2>&1)
  if command -v man >/dev/null; then
    warnings+=$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
  fi
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
  # Every page names itself and has the sections a reader looks for.
  for section in NAME DESCRIPTION "SEE ALSO"; do
    if ! grep -q "^\.SH \"\?$section\"\?$" "$page"; then
      echo "$page: no $section section"
      status=1
    fi
  done
done
echo "${#pages[@]} manual pages linted"
exit $status
