#!/usr/bin/env bash
# The translation sources are up to date with the code: lupdate, run over a copy of each
# translations/*.ts with the options the build uses, changes nothing. A text added to the code
# (or changed, or removed) without `cmake --build build --target updater_lupdate` fails here.
# Usage: translations-up-to-date.sh SOURCE_FOLDER LUPDATE OPTIONS...
set -euo pipefail
source_folder=$1 lupdate=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copies=()
for ts in "$source_folder"/translations/*.ts; do
    cp "$ts" "$work/"
    copies+=("$work/${ts##*/}")
done
(cd "$source_folder" && "$lupdate" "$@" -ts "${copies[@]}")
status=0
for ts in "$source_folder"/translations/*.ts; do
    diff -u "$ts" "$work/${ts##*/}" || status=1
done
[ $status = 0 ] || echo "The translation sources above are out of date with the code: run" \
    "cmake --build build --target updater_lupdate, translate what is new and commit them." >&2
[ $status = 0 ] && echo "every translation source is up to date with the code (${#copies[@]} files)"
exit $status
