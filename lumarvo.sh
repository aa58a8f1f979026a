#!/bin/sh
# The entry point on a fresh Debian 12 machine, where make may not be there
# yet: installs every package the build and the tests need (make among them)
# through scripts/install-deps, then runs the make target given.
#   ./lumarvo.sh run     builds and opens the viewer in samples/
#   ./lumarvo.sh test    builds and passes every test
# Any other target of the Makefile works the same way (bench, test-asan, ...).
set -eu

if [ $# -eq 0 ]; then
    echo "usage: ./lumarvo.sh run | test | <make target> ..." >&2
    exit 2
fi

# A bare environment (env -i) has no PATH; give it the usual one.
: "${PATH:=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin}"
export PATH

cd "$(dirname "$0")"
scripts/install-deps
exec make "$@"
