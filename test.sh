#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exit code is the verdict.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
orb_install_packages
orb_build
# The benchmarks are only built here, never run: a change that breaks one shows.
cmake --build build --target benches
# The server tests run against a throwaway cluster on a Unix socket, stopped
# at the end whatever the verdict.
pg_out="$(scripts/pg_cluster.sh start)"
pg_dir="$(head -n 1 <<<"$pg_out")"
trap 'scripts/pg_cluster.sh stop "$pg_dir"' EXIT
export ORBPRO_TEST_PG="$(tail -n 1 <<<"$pg_out")"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2)
# The Debian package, built and checked after the tests.
scripts/check_package.sh build
