#!/bin/sh
# make-icons.sh OUTDIR NAME...
#
# Puts OUTDIR/16x16/NAME.png and OUTDIR/24x24/NAME.png for every NAME, taken from the
# Debian icon themes: a theme's PNG of that size where one exists (Tango first, then
# Adwaita's legacy set), otherwise the theme's SVG rendered at that size (Breeze, then
# Adwaita), otherwise a larger PNG of the name scaled down. Fails when a name has no
# picture in any theme, so that a missing icon breaks the build instead of the menus.
set -e
out=$1
shift
themes=/usr/share/icons

find_png() { # name size
    for dir in "$themes/Tango/$2x$2" "$themes/Adwaita/$2x$2/legacy" "$themes/Adwaita/$2x$2"; do
        [ -d "$dir" ] || continue
        f=$(find "$dir" -name "$1.png" 2>/dev/null | head -n 1)
        [ -n "$f" ] && { echo "$f"; return 0; }
    done
    return 0
}

find_svg() { # name size
    for dir in "$themes/breeze/actions/$2" "$themes/breeze/actions/22" "$themes/breeze" \
               "$themes/Tango/scalable" "$themes/Adwaita/scalable"; do
        [ -d "$dir" ] || continue
        f=$(find "$dir" -name "$1.svg" 2>/dev/null | head -n 1)
        [ -n "$f" ] && { echo "$f"; return 0; }
    done
    find "$themes/Adwaita/scalable" -name "$1-symbolic.svg" 2>/dev/null | head -n 1
}

find_large_png() { # name
    for s in 32 48 64 256; do
        f=$(find_png "$1" $s)
        [ -n "$f" ] && { echo "$f"; return 0; }
    done
    return 0
}

for size in 16 24; do
    mkdir -p "$out/${size}x${size}"
done

for name in "$@"; do
    for size in 16 24; do
        dest="$out/${size}x${size}/$name.png"
        src=$(find_png "$name" $size)
        if [ -n "$src" ]; then
            cp "$src" "$dest"
            continue
        fi
        src=$(find_svg "$name" $size)
        if [ -n "$src" ]; then
            rsvg-convert -w $size -h $size -o "$dest" "$src"
            continue
        fi
        src=$(find_large_png "$name")
        if [ -n "$src" ]; then
            convert "$src" -resize ${size}x${size} "$dest"
            continue
        fi
        echo "make-icons: no theme has an icon named $name" >&2
        exit 1
    done
done
