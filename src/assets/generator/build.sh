#!/usr/bin/env bash
# Builds the picture generator in a scratch folder and prints the path of its binary.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${LUMARVO_GENERATOR_BUILD:-${TMPDIR:-/tmp}/lumarvo-asset-generator}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel >/dev/null
echo "$build/lumarvo-asset-generator"
