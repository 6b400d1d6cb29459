#!/usr/bin/env bash
# The system's main job on a fresh machine: installs what is missing, builds the
# command-line host and renders the shipped sample through the Flexible Distortion
# effect with a few settings.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build build/default -j "$(nproc)" --target tavrel-host

mkdir -p build/demo
output=build/demo/pluck-distorted.wav
build/default/tools/tavrel-host render tools/data/pluck.wav "${output}" \
  --set "Drive=6" --set "Smooth=30" --set "Oversample=2x" \
  --set "Pre LC Frequency=80" --set "Post HS Gain=-4" --set "Out Gain=-6"
echo "Result: $(pwd)/${output}"
