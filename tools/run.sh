#!/bin/sh
# Builds Quillfold (installing what the build needs) and starts the editor with the
# given books; with no book it opens a blank one.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target quillfold -j "$(nproc)"
exec "$top/build/app/quillfold" "$@"
