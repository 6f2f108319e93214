#!/usr/bin/env bash
# Builds the game and plays it: in GAME_FOLDER when one is given, else on the demo data set.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNOR_TESTS=OFF > /dev/null
cmake --build "$here/build" -j"$(nproc)" --target velunor demo_data
folder="${1:-$here/build/demo}"
cd "$folder"
exec "$here/build/velunor"
