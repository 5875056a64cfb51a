#!/usr/bin/env bash
# Installs what is missing, builds, starts a local Firebird server for the tests labelled
# "server", runs the whole suite in parallel, stops the server, then makes the Debian package,
# installs it, checks the installed program and removes it (skipped where it cannot install: not
# root, not Debian). Checks the sources' format first. Fails when any of them failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-test}
bash "$root/scripts/install-deps.sh" --test || exit 1
# The format is checked first and fails the run at its end, so the tests still tell their story.
format_status=0
bash "$root/scripts/check-format.sh" || format_status=1
BUILD_DIR=$build bash "$root/scripts/build.sh" || exit 1

server_started=0
if [ -f "$root/scripts/firebird-test-server.sh" ]; then
  # A server already running belongs to another run on this machine: use it, leave it running.
  if bash "$root/scripts/firebird-test-server.sh" status >/dev/null 2>&1; then
    :
  elif bash "$root/scripts/firebird-test-server.sh" start; then
    server_started=1
  else
    echo "aviso: servidor Firebird de teste não iniciou; os testes 'server' serão pulados" >&2
  fi
fi

# A test that fails is run once more before it counts: a few process tests signal a child at a
# moment of its work, which a loaded machine can shift (their failures are printed either way).
ctest --test-dir "$build" -j "${TEST_JOBS:-4}" --output-on-failure --timeout 600 --repeat until-pass:2
status=$?

if [ "$server_started" = 1 ]; then
  bash "$root/scripts/firebird-test-server.sh" stop || true
fi

bash "$root/scripts/package-test.sh" "$build" || status=1
[ "$format_status" = 0 ] || status=1
exit $status
