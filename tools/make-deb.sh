#!/bin/sh
# Builds Quillfold in Release mode into build-deb/ and makes the Debian package
# quillfold_VERSION_ARCH.deb there (installing what the build needs first).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build-deb" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-deb" -j "$(nproc)"
cd "$top/build-deb"
cpack -G DEB
