#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exit code is the verdict.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
orb_install_packages
orb_build
# The benchmarks are only built here, never run: a change that breaks one shows.
cmake --build build --target benches
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2)
# The Debian package, built after the tests that make its screenshots.
scripts/check_package.sh build
