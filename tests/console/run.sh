#!/usr/bin/env bash
# ctest's console_e2e: installs the pinned Playwright (npm ci from the committed lock, into the build
# folder, no browser download) and runs the console's end-to-end tests in Debian's Chromium.
#   run.sh SERVER_BIN GAME_BIN WORK SHOTS
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="$(realpath "$1")" game="$(realpath "$2")" work="$(realpath -m "$3")" shots="$(realpath -m "$4")"
command -v node >/dev/null && command -v npm >/dev/null || { echo "console_e2e: needs node and npm (scripts/setup --test)" >&2; exit 1; }
[ -x /usr/bin/chromium ] || { echo "console_e2e: needs Debian's chromium (scripts/setup --test)" >&2; exit 1; }
mkdir -p "$work/npm"
cp "$here/package.json" "$here/package-lock.json" "$here/console.e2e.mjs" "$work/npm/"
# Installed again only when the lock changed.
if ! cmp -s "$here/package-lock.json" "$work/npm/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$work/npm" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$here/package-lock.json" "$work/npm/node_modules/.installed-lock"
fi
export PT_SERVER_BIN="$server" PT_GAME_BIN="$game" PT_SEED_SCRIPT="$here/../../scripts/seed-leaderboard"
export PT_CONSOLE_WORK="$work/run" PT_CONSOLE_SHOTS="$shots"
cd "$work/npm"
exec node --test console.e2e.mjs
