# Shared by scripts/test and scripts/demo: installs what the build needs (Debian 12) and builds.
# Sourced, not run.

UPDATER_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
UPDATER_BUILD=${UPDATER_BUILD:-$UPDATER_ROOT/build}
UPDATER_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libftdi1-dev libusb-1.0-0-dev
                  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core)

updater_install_packages() {
    local missing=()
    for p in "${UPDATER_PACKAGES[@]}"; do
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

updater_build() {
    cmake -S "$UPDATER_ROOT" -B "$UPDATER_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
        cmake --build "$UPDATER_BUILD" -j "$(nproc 2>/dev/null || echo 2)"
}
