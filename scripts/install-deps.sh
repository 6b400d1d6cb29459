#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libxerces-c-dev libtinyxml2-dev angelscript-dev
  libantlr3c-dev antlr3 default-jre-headless
  libcairo2-dev libpng-dev zlib1g-dev libosmesa6-dev
  libx11-dev xvfb
  # The X test extension's client library: the on-screen tests press keys and
  # buttons through it (they skip where it is missing).
  libxtst6
  libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libsimpleini-dev libboost-dev libsndfile1-dev libsmf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales
  # Test material: real VST 2 and VST3 plug-ins that the hosting tests load
  # as any host would (the tests skip where one is missing).
  zam-plugins dpf-plugins-vst lsp-plugins-vst dragonfly-reverb-vst
  # The OpenGL driver their editors draw with on the tests' virtual display.
  libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Tests check that numbers written and read as text ignore the process locale; they need one
# locale with a decimal comma.
need_locale() { ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }

if [ ${#missing[@]} -eq 0 ] && ! need_locale; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root (or install them with apt-get) and try again." >&2
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if need_locale; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
