#!/usr/bin/env bash
# The translation sources are up to date with the code: lupdate, run over a copy of each
# translations/*.ts with the options the build uses, changes nothing. A text added to the code
# (or changed, or removed) without `cmake --build build --target updater_lupdate` fails here.
# So does a file that marks texts in a folder lupdate is not given: its texts would never reach
# the sources, and the window would show them in English without a word. (The files looked at
# are the C++ sources git knows, or without git those outside the build folders; the tests and
# the mark's own definition, texts/Translatable.h, are left out.)
# Usage: translations-up-to-date.sh SOURCE_FOLDER LUPDATE OPTIONS... (the folders among them)
set -euo pipefail
source_folder=$1 lupdate=$2
shift 2

read_folders=()
for argument in "$@"; do
    [[ $argument != -* && -d $source_folder/$argument ]] && read_folders+=("$argument")
done
unread=()
while IFS= read -r file; do
    top=${file%%/*}
    case " ${read_folders[*]} " in *" $top "*) ;; *) unread+=("$file") ;; esac
done < <(cd "$source_folder" &&
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . \( -name 'build*' -o -name out \) -prune -o \( -name '*.cpp' -o -name '*.h' \) \
            -print0 | sed -z 's|^\./||'
    fi | grep -zvE '^(tests/|texts/Translatable\.h$)' |
    xargs -0 -r grep -lE 'UPDATER_TEXT\(|QT_TRANSLATE_NOOP\(|translate\("|(^|[^A-Za-z_])tr\(' |
    sort)
if [ ${#unread[@]} -gt 0 ]; then
    echo "These files mark texts for the window, but lupdate does not read their folders:" >&2
    printf '  %s\n' "${unread[@]}" >&2
    echo "Add the folders to UPDATER_TEXT_FOLDERS in translations/CMakeLists.txt." >&2
    exit 1
fi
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
