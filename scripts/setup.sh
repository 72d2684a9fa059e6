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

# Configures and builds into $UPDATER_BUILD; extra arguments go to the configure step.
updater_build() {
    cmake -S "$UPDATER_ROOT" -B "$UPDATER_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
        cmake --build "$UPDATER_BUILD" -j "$UPDATER_JOBS"
}
