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
