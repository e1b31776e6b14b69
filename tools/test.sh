#!/bin/sh
# Builds Quillfold with its tests (installing what they need) and runs the whole suite.
# Unit tests run on the offscreen platform; whole-program tests get a virtual X server.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)"
cd "$top/build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
