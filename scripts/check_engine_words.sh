#!/usr/bin/env bash
# Fails when something only the SQLite engine understands appears in the
# program's sources outside src/data/: its C interface (sqlite3_, sqlite3.h),
# the rowid, a PRAGMA (a preprocessor #pragma is no SQL and is let through).
# Tests and benchmarks may speak to the engine directly (a benchmark's plain
# baseline does); only src/ is checked.
# Run as: check_engine_words.sh <src folder>
set -euo pipefail
src=${1:?usage: check_engine_words.sh <src folder>}
hits=$(cd "$src" && grep -rnIiE --include='*.cpp' --include='*.h' \
    -e 'sqlite3(_|\.h)' -e '(^|[^[:alnum:]_])rowid([^[:alnum:]_]|$)' -e 'pragma' . |
    grep -v '^\./data/' |
    grep -viE '^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*pragma([[:space:]]|$)' || true)
if [[ -n "$hits" ]]; then
    echo "Only src/data/ may use what only SQLite understands; found:"
    echo "$hits"
    exit 1
fi
echo "engine words: only src/data/ uses what only SQLite understands"
