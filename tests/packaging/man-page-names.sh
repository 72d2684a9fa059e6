#!/usr/bin/env bash
# The manual pages name only what the package installs: every command of their EXAMPLES starts
# with an installed program, and every page they refer to, name (section), is an installed page.
# Usage: man-page-names.sh PAGE...
set -euo pipefail
programs=" talvora-updater talvora-updater-cli " # the package's /usr/bin
pages=" talvora-updater(1) talvora-updater-cli(1) "
status=0
for page in "$@"; do
    # roff's \- is a plain hyphen in a name.
    text=$(sed 's/\\-/-/g' "$page")
    # The lines between .EX and .EE in the EXAMPLES section; a line ending in \e goes on.
    while read -r first _; do
        [ -n "$first" ] || continue
        if [[ $programs != *" $first "* ]]; then
            echo "$page: an example runs \"$first\", which the package does not install" >&2
            status=1
        fi
    done < <(awk '/^\.SH/ { examples = ($2 == "EXAMPLES") }
        examples && /^\.EX/ { inside = 1; next }
        examples && /^\.EE/ { inside = 0; next }
        inside { if (!continued) print; continued = /\\e$/ }' <<<"$text")
    while read -r name section; do
        if [[ $pages != *" $name($section) "* ]]; then
            echo "$page: refers to $name($section), which the package does not install" >&2
            status=1
        fi
    done < <(sed -n 's/^\.BR \([^ ]*\) (\([0-9]\)).*/\1 \2/p' <<<"$text")
done
[ $status = 0 ] && echo "$# pages: every example and reference names an installed program or page"
exit $status
