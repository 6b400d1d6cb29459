#!/usr/bin/env bash
# The system's main job on a fresh machine: installs what is missing, builds the
# command-line host and renders the shipped sample through the Flexible Distortion
# effect with a few settings.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build build/default -j "$(nproc)" --target tavrel-host

# The settings: the transfer curve bends at its up point (input 0.5 gives 0.75,
# above it the curve flattens towards 1), with rounded corners (Smooth 30 %);
# Drive 3 pushes the signal 18 dB harder into that bend (the up point moves to
# 0.5 x 10^(-0.9) = 0.063), so the pluck clips softly and plainly; 2x
# oversampling keeps the new harmonics from folding back; a low cut at 80 Hz
# before the curve, a 4 dB cut of the highs after it and 6 dB less output.
mkdir -p build/demo
output=build/demo/pluck-distorted.wav
build/default/tools/tavrel-host render tools/data/pluck.wav "${output}" \
  --set "X+ Up=0.5" --set "Y+ Up=0.75" --set "Smooth=30" --set "Drive=3" --set "Oversample=2x" \
  --set "Pre LC Frequency=80" --set "Post HS Gain=-4" --set "Out Gain=-6"
echo "Result: $(pwd)/${output}"
