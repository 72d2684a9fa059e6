# Shared by the scripts in this folder: installs what the build needs (Debian 12) and builds.
# Sourced, not run.

UPDATER_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
UPDATER_BUILD=${UPDATER_BUILD:-$UPDATER_ROOT/build}
UPDATER_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-l10n-tools qt6-translations-l10n
                  libftdi1-dev libusb-1.0-0-dev
                  libcli11-dev nlohmann-json3-dev
                  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core
                  fonts-wqy-microhei
                  umockdev libumockdev-dev)
UPDATER_JOBS=$(nproc 2>/dev/null || echo 2)

# Installs the packages named (default: the build's own) that are not installed yet. As root
# it runs apt-get; otherwise it prints the exact line to run and fails.
updater_install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${UPDATER_PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These packages are missing; install them and run this again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into $UPDATER_BUILD, installing what the build needs first; extra
# arguments go to the configure step.
updater_build() {
    updater_install_packages || return 1
    cmake -S "$UPDATER_ROOT" -B "$UPDATER_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
        cmake --build "$UPDATER_BUILD" -j "$UPDATER_JOBS"
}

# Builds (as updater_build) and runs the main suite: every test of the build, on Qt's offscreen
# platform.
updater_main_suite() {
    updater_build "$@" && updater_run_tests
}

# Runs every test of the build in $UPDATER_BUILD, on Qt's offscreen platform.
updater_run_tests() {
    (cd "$UPDATER_BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$UPDATER_JOBS")
}

# Copies the source as it is now (the files git knows, changed or not, and new ones it does not
# ignore) into the folder $1, without the build folders.
updater_copy_source() {
    mkdir -p "$1"
    (cd "$UPDATER_ROOT" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' - |
        xargs -0 cp --parents --no-dereference -t "$1")
}

# Prints the Debian mirror this machine's apt uses for a release (default bookworm): the first
# address of an enabled "deb" entry for that suite with the main component, from the deb822
# files (sources.list.d/*.sources) first, then the one-line format (sources.list,
# sources.list.d/*.list). Only an address debootstrap and a deb-src entry can use is taken
# (http, https, ftp, file; a "mirror+file:" list gives its first mirror): not a CD-ROM, not
# another vendor's repository. Fails with a message when there is none: the scripts never
# guess a mirror of their own. UPDATER_APT_ETC (default /etc/apt) names the folder to read.
updater_debian_mirror() {
    local suite=${1:-bookworm} etc=${UPDATER_APT_ETC:-/etc/apt} f candidates mirror=
    local deb822=() oneline=()
    for f in "$etc"/sources.list.d/*.sources; do [ -f "$f" ] && deb822+=("$f"); done
    for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do [ -f "$f" ] && oneline+=("$f"); done
    # The addresses of the entries for the suite's main component, in order.
    candidates=$(
        if [ ${#deb822[@]} -gt 0 ]; then
            # One stanza a paragraph; comment lines inside it are ignored.
            awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
                function field(line, name) { sub("^" name ":[ \t]*", "", line); return " " line " " }
                {
                    types = uris = suites = components = ""; enabled = " yes "
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^Types:/) types = field($i, "Types")
                        else if ($i ~ /^URIs:/) uris = $i
                        else if ($i ~ /^Suites:/) suites = field($i, "Suites")
                        else if ($i ~ /^Components:/) components = field($i, "Components")
                        else if ($i ~ /^Enabled:/) enabled = tolower(field($i, "Enabled"))
                    }
                    gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
                    gsub(/[ \t]+/, " ", components); gsub(/[ \t]+/, " ", enabled)
                    if (types !~ / deb / || enabled == " no " || index(suites, " " suite " ") == 0 ||
                        components !~ / main /) next
                    sub(/^URIs:[ \t]*/, "", uris)
                    n = split(uris, u, /[ \t]+/)
                    for (k = 1; k <= n; k++) if (u[k] != "") print u[k]
                }' "${deb822[@]}"
        fi
        if [ ${#oneline[@]} -gt 0 ]; then
            # deb [options] URI suite components...
            awk -v suite="$suite" '$1 == "deb" {
                    i = 2
                    if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                    if (i + 2 > NF || $(i + 1) != suite) next
                    for (c = i + 2; c <= NF && $c !~ /^#/; c++) if ($c == "main") { print $i; next }
                }' "${oneline[@]}"
        fi
    )
    while read -r address; do
        case $address in
        mirror+file:*)
            # A list of mirrors, one a line (with tab-separated notes after it): the first.
            address=$(awk '$0 !~ /^[ \t]*(#|$)/ { print $1; exit }' "${address#mirror+file:}" 2>/dev/null) ||
                true
            ;;
        esac
        # The address's scheme, the part before its first colon.
        case ${address%%:*} in
        http | https | ftp | file)
            mirror=$address
            break
            ;;
        esac
    done <<<"$candidates"
    if [ -z "$mirror" ]; then
        echo "No Debian mirror for $suite found in this machine's apt sources" \
            "($etc/sources.list.d/*.sources, $etc/sources.list): add the Debian archive there first." >&2
        return 1
    fi
    echo "${mirror%/}"
}

# The mirror for a Debian release ($1: bookworm, trixie): the machine's entry for that release,
# else its entry for another release. One Debian archive serves every release, so a Debian 12
# machine's mirror also serves Debian 13.
updater_debian_archive() {
    local suite
    for suite in "$1" bookworm trixie; do
        updater_debian_mirror "$suite" 2>/dev/null && return 0
    done
    updater_debian_mirror "$1"
}

# The Debian releases the scripts make roots of: the number, its code name.
updater_debian_release() {
    case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    *)
        echo "Debian $1 is not a release the scripts know (12 or 13)" >&2
        return 1
        ;;
    esac
}

# Unpacks a minimal Debian root of release $1 (12 or 13) into the empty folder $2, for the
# architecture $3 (default this machine's; another one runs through qemu's binfmt_misc entry,
# see updater_register_qemu), from a base made once with debootstrap and kept in
# /var/cache/updater/clean-root/debian<N>-<arch>.tar (which may be removed to start afresh), and
# readies it for apt: the machine's resolver, no services started, no terminal needed by dpkg.
# Needs root and, the first time, the network.
updater_debian_root() {
    local number=$1 root=$2 arch=${3:-$(dpkg --print-architecture)} suite
    local cache=/var/cache/updater/clean-root base mirror
    suite=$(updater_debian_release "$number") || return 1
    base=$cache/debian$number-$arch.tar
    mkdir -p "$cache"
    if [ ! -f "$base" ]; then
        mirror=${UPDATER_DEBIAN_MIRROR:-}
        [ -n "$mirror" ] || mirror=$(updater_debian_archive "$suite") || return 1
        echo "--- debootstrap: a minimal Debian $number root, kept as $base"
        local made
        made=$(mktemp -d)
        debootstrap --arch="$arch" --variant=minbase "$suite" "$made/base" "$mirror" \
            >"$made/debootstrap.log" ||
            { tail -20 "$made/debootstrap.log"; rm -rf --one-file-system "$made"; return 1; }
        tar -C "$made/base" -cf "$base.part" . && mv "$base.part" "$base"
        rm -rf --one-file-system "$made"
    fi
    tar -C "$root" -xf "$base" || return 1
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    echo 'Dpkg::Use-Pty "0";' >"$root/etc/apt/apt.conf.d/90no-pty"
}

# The packages apt downloads into a root of release $1 (and architecture $2, default this
# machine's) are kept here between runs.
updater_debian_root_archives() {
    local folder=/var/cache/updater/clean-root/archives
    [ "$1" = 12 ] || folder+=-debian$1
    [ -z "${2:-}" ] || [ "$2" = "$(dpkg --print-architecture)" ] || folder+=-$2
    mkdir -p "$folder" && echo "$folder"
}

# Ends every process whose root is the folder $1 (what a test left running in a root), so that
# the root's mounts can go.
updater_end_processes_in() {
    local root link pid
    root=$(readlink -f "$1")
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null
    done
    return 0
}

# Starts a headless Wayland compositor (weston, with its CPU renderer so that screenshots can be
# taken, and its debug protocol, which weston-screenshooter needs) whose socket is
# $1/wayland-updater: the folder $1 is made for it alone (0700), so that the name is free whatever
# else runs on the machine. Sets weston_pid; weston's log is $1/weston.log.
updater_start_weston() {
    local runtime=$1 help renderer=--use-pixman backend=headless-backend.so
    mkdir -p "$runtime" && chmod 0700 "$runtime"
    # Weston 12 and later name the backend and renderer differently.
    help=$(weston --help 2>&1 || true)
    grep -q -- '--renderer' <<<"$help" && renderer=--renderer=pixman
    grep -q 'headless-backend.so' <<<"$help" || backend=headless
    XDG_RUNTIME_DIR=$runtime weston --backend=$backend $renderer --width=1280 --height=800 \
        --socket=wayland-updater --idle-time=0 --debug --log="$runtime/weston.log" \
        </dev/null >/dev/null 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
        [ -S "$runtime/wayland-updater" ] && return 0
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "weston did not start:" >&2
    tail -20 "$runtime/weston.log" >&2 || true
    return 1
}

# Makes the kernel run arm64 programs through qemu-aarch64-static (qemu-user-static's
# binfmt_misc entry, with the flag F: the emulator is found also inside a root), so that apt can
# run an arm64 root's own programs. Sets qemu_registered=1 when this call made the entry, which
# updater_unregister_qemu then removes again. Needs root.
updater_register_qemu() {
    local misc=/proc/sys/fs/binfmt_misc
    qemu_registered=0
    updater_install_packages qemu-user-static || return 1
    [ -e "$misc/register" ] || mount -t binfmt_misc binfmt_misc "$misc" || return 1
    [ -e "$misc/qemu-aarch64" ] && return 0
    grep -v '^#' /usr/lib/binfmt.d/qemu-aarch64.conf >"$misc/register" || return 1
    qemu_registered=1
}
updater_unregister_qemu() {
    [ "${qemu_registered:-0}" = 1 ] || return 0
    echo -1 >/proc/sys/fs/binfmt_misc/qemu-aarch64
    qemu_registered=0
}

# Starts the installed talvora-updater as the root $1's user "user" in a Wayland session on a
# headless weston of this machine (which the root's user reaches through a bind mount; Qt picks
# its Wayland platform from the session's type, as in a user's session), waits up to $3 seconds
# for its "Hardware Not Present" window and ends it. The protocol's log (WAYLAND_DEBUG) goes to
# $2/wayland.log; the caller's arrays and variables `mounts` and `weston_pid` get the mount and
# the compositor, which the caller's clean-up removes. Fails with a message unless the window was
# shown with the desktop entry's name, com.talvora.updater, as its app id.
updater_no_box_on_wayland_in_root() {
    local root=$1 work=$2 patience=${3:-30} pid
    updater_start_weston "$work/wayland" || return 1
    chmod 0711 "$work/wayland" && chmod 0777 "$work/wayland/wayland-updater"
    mkdir -p "$root/tmp/wayland"
    mount --bind "$work/wayland" "$root/tmp/wayland" && mounts+=("$root/tmp/wayland")
    chroot "$root" install -d -o user -g user -m 0700 /tmp/runtime-user
    chroot --userspec=user:user "$root" env -i HOME=/home/user PATH=/usr/bin:/bin \
        XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=/tmp/wayland/wayland-updater \
        XDG_RUNTIME_DIR=/tmp/runtime-user WAYLAND_DEBUG=client talvora-updater \
        >"$work/wayland.log" 2>&1 &
    pid=$!
    for _ in $(seq $((patience * 5))); do
        grep -q 'set_title("Hardware Not Present")' "$work/wayland.log" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.2
    done
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    chroot "$root" rm -rf /tmp/runtime-user
    grep -E 'set_(title|app_id)\(' "$work/wayland.log" | sed 's/^\[[0-9. ]*\] *//'
    grep -v '^\[' "$work/wayland.log" | grep -v '^ *->' | head -20
    if ! grep -q 'set_title("Hardware Not Present")' "$work/wayland.log"; then
        echo "no \"Hardware Not Present\" window on Wayland" >&2
        return 1
    fi
    if ! grep -q 'set_app_id("com.talvora.updater")' "$work/wayland.log"; then
        echo "the window's app id is not com.talvora.updater, the desktop entry's name" >&2
        return 1
    fi
}
