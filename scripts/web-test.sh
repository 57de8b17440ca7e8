#!/usr/bin/env bash
# The browser test: starts `handset run` on a fresh image, opens its web page in headless Chromium
# and works it as a user would. Installs the npm packages of package-lock.json when they are
# missing (no browser is downloaded: the test drives Debian's chromium). The page's screenshot at
# 1280 x 900 is left in the build folder as web-page.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
if [ ! -f node_modules/playwright-core/package.json ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
fi
node tests/web/page_test.mjs "$build/bin/handset" "$build/web-page.png"
