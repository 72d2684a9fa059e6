# Shared by the scripts in this folder: installs what the build needs (Debian 12) and builds.
# Sourced, not run.

UPDATER_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
UPDATER_BUILD=${UPDATER_BUILD:-$UPDATER_ROOT/build}
UPDATER_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libftdi1-dev libusb-1.0-0-dev
                  libcli11-dev nlohmann-json3-dev
                  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core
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

# Prints the Debian mirror this machine's apt uses: the first URI of an enabled "deb" entry that
# is not the security archive, from the deb822 files (sources.list.d/*.sources) first, then the
# one-line format (sources.list, sources.list.d/*.list). Fails with a message when there is
# none: the scripts never guess a mirror of their own. UPDATER_APT_ETC (default /etc/apt) names
# the folder to read.
updater_debian_mirror() {
    local etc=${UPDATER_APT_ETC:-/etc/apt} mirror=
    local deb822=() oneline=()
    for f in "$etc"/sources.list.d/*.sources; do [ -f "$f" ] && deb822+=("$f"); done
    for f in "$etc"/sources.list "$etc"/sources.list.d/*.list; do [ -f "$f" ] && oneline+=("$f"); done
    if [ ${#deb822[@]} -gt 0 ]; then
        # One stanza a paragraph; comment lines inside it are ignored.
        mirror=$(awk 'BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; uris = ""; enabled = "yes"
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = " " substr($i, 7) " "
                    else if ($i ~ /^URIs:/) uris = substr($i, 6)
                    else if ($i ~ /^Enabled:/) enabled = tolower(substr($i, 9))
                }
                gsub(/[ \t]+/, " ", types); gsub(/^ +| +$/, "", enabled)
                if (types !~ / deb / || enabled == "no") next
                n = split(uris, u, /[ \t]+/)
                for (k = 1; k <= n; k++)
                    if (u[k] != "" && u[k] !~ /security/) { print u[k]; exit }
            }' "${deb822[@]}")
    fi
    if [ -z "$mirror" ] && [ ${#oneline[@]} -gt 0 ]; then
        # deb [options] URI suite components
        mirror=$(awk '$1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if (i <= NF && $i !~ /security/) { print $i; exit }
            }' "${oneline[@]}")
    fi
    if [ -z "$mirror" ]; then
        echo "No Debian mirror found in this machine's apt sources ($etc/sources.list.d/*.sources," \
            "$etc/sources.list): add the Debian archive there first." >&2
        return 1
    fi
    echo "${mirror%/}"
}
