#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, if any are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libfreetype-dev librsvg2-dev libx11-dev libxtst-dev
  libcurl4-openssl-dev libsndfile1-dev
  fonts-roboto-unhinted
  clang clang-format libclang-rt-14-dev
  xvfb xauth xdotool imagemagick python3 sox
  locales
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# A real DAW for the test that renders through the bundle; only what it needs to run headless.
# Where Debian offers no Ardour the test says so and is skipped.
if ! dpkg-query -W -f='${Status}' ardour 2>/dev/null | grep -q "install ok installed"; then
  [ ${#missing[@]} -gt 0 ] || "${sudo_cmd[@]}" apt-get update -qq
  if apt-cache show ardour >/dev/null 2>&1; then
    echo "Installing: ardour"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends ardour
  else
    echo "ardour is not in the package sources: the DAW render test will be skipped" >&2
  fi
fi

# A locale with a decimal comma, so the tests can prove that numbers ignore the host's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
