#!/bin/sh
# Makes the README's pictures of the annotation editor, the genre list, the author dialog
# and the settings dialog in docs/, from a book of the shared corpus, under a virtual X
# server.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
book=${1:-"$top/../shared/corpus/fb2document/BasicTestFile.fb2"}
cmake --build "$top/build" --target quillfold-shots
xvfb-run -a -s "-screen 0 1280x1024x24" "$top/build/shots/quillfold-shots" "$book" "$top/docs"
