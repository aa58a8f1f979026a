#!/usr/bin/env bash
# Copies the seeds of the fuzzers from the fixtures into fuzz/corpus/<fuzzer>/,
# named seed-<folder>-<file>. Findings (crash-*, timeout-*, oom-*, leak-*,
# slow-unit-*) stay as they are: together they are the regression corpus that
# tests/robustness replays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
max_bytes=65536

seed() { # <fuzzer> <file>...
    local fuzzer=$1 file folder
    shift
    for file in "$@"; do
        [ -f "$file" ] || continue
        [ "$(stat -c %s "$file")" -le "$max_bytes" ] || continue
        folder=$(basename "$(dirname "$file")")
        cp "$file" "$here/corpus/$fuzzer/seed-$folder-$(basename "$file")"
    done
}

for fuzzer in picture_loader wmf emf; do
    mkdir -p "$here/corpus/$fuzzer"
    # The crafted seeds (seed-crafted-*, written by write_crafted_seeds) stay.
    find "$here/corpus/$fuzzer" -name 'seed-*' ! -name 'seed-crafted-*' -delete
done
shopt -s nullglob nocaseglob
pictures=(ico cur gif jpg jpeg bmp dib wmf emf)
for ext in "${pictures[@]}"; do
    seed picture_loader "$root"/tests/fixtures/pictures/*."$ext" "$root"/tests/fixtures/bad/*."$ext" \
        "$root"/tests/fixtures/metafile/*."$ext" "$root"/samples/*."$ext"
done
seed wmf "$root"/tests/fixtures/metafile/*.wmf "$root"/tests/fixtures/metafile/records/*.wmf \
    "$root"/tests/fixtures/metafile/gditext/*.wmf "$root"/tests/fixtures/bad/*.wmf \
    "$root"/samples/*.wmf
seed emf "$root"/tests/fixtures/metafile/*.emf "$root"/tests/fixtures/metafile/emfplus/*.emf \
    "$root"/tests/fixtures/metafile/records/*.emf "$root"/tests/fixtures/metafile/gditext/*.emf \
    "$root"/tests/fixtures/bad/*.emf "$root"/samples/*.emf
