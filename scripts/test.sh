#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the project three ways:
# the normal build, the address + undefined sanitizer build, and the thread sanitizer
# build (for the tests of the threaded code: foundation, data model, binding templates,
# formulas, plug-in framework, the host bridge, the platform frameworks' run time and run loops, the native view
# layer, the skin reader, the skin model elements, the skin UI builder, the publication of the plug-in core
# into skin models, the widgets and their model bindings, plug-in hosting).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

run() {
  local preset=$1; shift
  echo "=== ${preset} build ==="
  cmake --preset "${preset}" >/dev/null
  cmake --build "build/${preset}" -j "${jobs}"
  ctest --test-dir "build/${preset}" -j "${jobs}" --output-on-failure --no-tests=error "$@"
}

run default
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run asan
# The thread sanitizer needs a fixed address-space layout on kernels with high mmap randomisation.
tsan_wrap=()
if setarch "$(uname -m)" -R true 2>/dev/null; then tsan_wrap=(setarch "$(uname -m)" -R); fi
echo "=== tsan build ==="
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "${jobs}"
TSAN_OPTIONS=halt_on_error=1 "${tsan_wrap[@]}" ctest --test-dir build/tsan -j "${jobs}" --output-on-failure --no-tests=error -L 'foundation|datamodel|binding|formula|plugin|rtas|platform|macos|skin|skinmodel|skinui|editor|widgets|host|vst|vst3|au'
