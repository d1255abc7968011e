#!/usr/bin/env bash
# Installs what is missing, builds (the web version too: scripts/web.sh), and
# runs every test; then the fuzz targets briefly and the suite again under
# the sanitizers (scripts/sanitize.sh). PORUKANE_QUICK=1 stops after the plain suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
scripts/web.sh --test
ctest --test-dir build --output-on-failure -j"$(nproc)"
[ "${PORUKANE_QUICK:-0}" = 1 ] && exit 0
scripts/sanitize.sh
