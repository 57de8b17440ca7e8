#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, so running it again
# costs nothing. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libsqlite3-dev libboost-context-dev libfreetype-dev libpng-dev libgif-dev libedit-dev
    fonts-wine fonts-wqy-microhei
    libgtest-dev libgmock-dev
    clang-format clang-tidy
    imagemagick
    clang libclang-rt-14-dev
    libcpp-httplib-dev
    libgcab-dev gcab
    chromium
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# The browser test drives Chromium from Node.js; a Node.js from elsewhere with its own npm will do.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
run_as_root=()
if [ "$(id -u)" -ne 0 ]; then
    run_as_root=(sudo)
fi
"${run_as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
