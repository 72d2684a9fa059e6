#!/usr/bin/env bash
# The scripts take the Debian mirror from the machine's apt sources and never guess one: each
# case is an /etc/apt of its own and the mirror a script must find there (or none: a failure
# with a message). Usage: debian-mirror.sh SCRIPTS_FOLDER
set -euo pipefail
source "$1/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# check NAME WANTED: the mirror found in $work/NAME (WANTED empty: none, and a message).
check() {
    local found rc=0
    found=$(UPDATER_APT_ETC=$work/$1 updater_debian_mirror 2>"$work/$1.err") || rc=$?
    if [ -z "$2" ]; then
        if [ $rc = 0 ] || ! grep -q "No Debian mirror for bookworm found" "$work/$1.err"; then
            echo "$1: expected no mirror and a message, got \"$found\" (status $rc)" >&2
            status=1
        fi
    elif [ $rc != 0 ] || [ "$found" != "$2" ]; then
        echo "$1: expected $2, got \"$found\" (status $rc): $(cat "$work/$1.err")" >&2
        status=1
    fi
}
case_dir() { mkdir -p "$work/$1/sources.list.d" && echo "$work/$1"; }

# Debian 12's own layout: one deb822 file with the release and the security archive.
d=$(case_dir deb822)
cat >"$d/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# a comment inside the stanza
URIs: http://mirror.example.org/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
SOURCES
check deb822 http://mirror.example.org/debian

# Source-only, disabled and other releases' stanzas, and another vendor's repository (another
# suite, no main), are passed over; the second address of a stanza is taken when the first
# cannot be used.
d=$(case_dir deb822-others)
cat >"$d/sources.list.d/a.sources" <<'SOURCES'
Types: deb
URIs: https://vendor.example.com/linux/debian
Suites: stable
Components: stable

Types: deb-src
URIs: http://sources.example.org/debian
Suites: bookworm
Components: main

Enabled: no
Types: deb
URIs: http://disabled.example.org/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://trixie.example.org/debian
Suites: trixie
Components: main

Types: deb deb-src
URIs: cdrom:[Debian GNU/Linux 12]/ http://second.example.org/debian
Suites: bookworm
Components: contrib main
SOURCES
check deb822-others http://second.example.org/debian

# The one-line format, with options in brackets; a CD-ROM and the security archive first.
d=$(case_dir one-line)
cat >"$d/sources.list" <<'SOURCES'
# deb http://commented.example.org/debian bookworm main
deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD]/ bookworm contrib main
deb-src http://sources.example.org/debian bookworm main
deb http://security.example.org/debian-security bookworm-security main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://one.example.org/debian bookworm main non-free-firmware
SOURCES
check one-line http://one.example.org/debian

# An installer's one-line Debian entries beside another vendor's deb822 file.
d=$(case_dir vendor-beside)
cat >"$d/sources.list.d/vendor.sources" <<'SOURCES'
Types: deb
URIs: https://vendor.example.com/linux/debian
Suites: bookworm
Components: stable
SOURCES
cp "$work/one-line/sources.list" "$d/"
check vendor-beside http://one.example.org/debian

# A cloud image's list of mirrors: its first.
d=$(case_dir mirror-list)
mkdir -p "$d/mirrors"
printf '# mirrors\nhttp://first.example.org/debian\tpriority:1\nhttp://next.example.org/debian\n' \
    >"$d/mirrors/debian.list"
printf 'Types: deb\nURIs: mirror+file://%s\nSuites: bookworm\nComponents: main\n' \
    "$d/mirrors/debian.list" >"$d/sources.list.d/debian.sources"
check mirror-list http://first.example.org/debian

# deb822 first when both are there.
d=$(case_dir both)
cp "$work/deb822/sources.list.d/debian.sources" "$d/sources.list.d/"
cp "$work/one-line/sources.list" "$d/"
check both http://mirror.example.org/debian

# Nothing, only the security archive, or only another release: no mirror.
case_dir none >/dev/null
check none ""
d=$(case_dir security-only)
echo "deb http://security.example.org/debian-security bookworm-security main" >"$d/sources.list"
check security-only ""
d=$(case_dir other-release)
echo "deb http://trixie.example.org/debian trixie main" >"$d/sources.list"
check other-release ""

# A release's root takes that release's entry, else the machine's entry for another release (one
# Debian archive serves every release), never the security archive; none at all is a failure.
archive() { # case, release, wanted ("" = none)
    local found rc=0
    found=$(UPDATER_APT_ETC=$work/$1 updater_debian_archive "$2" 2>"$work/$1.err") || rc=$?
    if [ "$found" != "$3" ] || { [ -z "$3" ] && [ $rc = 0 ]; }; then
        echo "$1: the archive for $2 should be \"$3\", is \"$found\" (status $rc)" >&2
        status=1
    fi
}
archive deb822 trixie http://mirror.example.org/debian
archive other-release trixie http://trixie.example.org/debian
archive other-release bookworm http://trixie.example.org/debian
archive security-only trixie ""
archive none trixie ""

[ $status = 0 ] && echo "every apt sources case gives its mirror"
exit $status
