#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and builds
# into build/. Sourced by run.sh and test.sh.
set -euo pipefail

ORB_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite libzip-dev zlib1g-dev libsqlite3-dev
    libqt6sql6-psql postgresql postgresql-client
    mdbtools-dev mdbtools
    fonts-dejavu-core fonts-liberation
    dpkg-dev file librsvg2-bin lintian desktop-file-utils appstream
)

orb_install_packages() {
    local missing=()
    for p in "${ORB_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

orb_build() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
    cmake --build "$root/build"
}
