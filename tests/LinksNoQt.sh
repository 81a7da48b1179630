#!/bin/sh
# Usage: LinksNoQt.sh WITH_QT FILE...
# Fails when any FILE loads a Qt library, directly or through another
# library. WITH_QT, a program that does load Qt, shows that the check sees it.
set -u
loads_qt() {
  libraries=$(ldd "$1") || { echo "ldd cannot read $1" >&2; exit 2; }
  echo "$libraries" | grep -q 'libQt6'
}
loads_qt "$1" || { echo "no Qt library seen in $1" >&2; exit 1; }
shift
status=0
for file in "$@"; do
  if loads_qt "$file"; then
    echo "$file loads Qt:" >&2
    ldd "$file" | grep 'libQt6' >&2
    status=1
  fi
done
exit $status
