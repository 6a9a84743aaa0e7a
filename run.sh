#!/usr/bin/env bash
# Installs what is missing, builds, prepares the shop folder and starts the program.
set -euo pipefail
repo="$(cd "$(dirname "$0")" && pwd)"
cd "$repo"
source scripts/setup.sh
orb_install_packages
orb_build

shop="${ORBPRO_HOME:-$HOME/ORBPro}"
mkdir -p "$shop"
cp -f build/BPHELP.MDB "$shop/BPHELP.MDB"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. ORB Pro Shop is a desktop program: run ./run.sh from a desktop" >&2
    echo "session, or start a virtual one, e.g.:  apt-get install xvfb && xvfb-run ./run.sh" >&2
    exit 1
fi
cd "$shop"
exec "$repo/build/orbpro"
