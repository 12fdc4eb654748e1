#!/usr/bin/env bash
# Installs what is missing, builds, starts the Firebird test server on loopback
# and runs the whole test suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test
tools/build.sh
# The server-route tests log in with this password; it exists only on the test server.
export VELMAR_TEST_SERVER=localhost
export VELMAR_TEST_SERVER_PASSWORD=${VELMAR_TEST_SERVER_PASSWORD:-velmar-test-pw}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo tools/start-test-server.sh "$VELMAR_TEST_SERVER_PASSWORD"
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
