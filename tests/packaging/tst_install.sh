#!/bin/sh
# tst_install.sh CHECK DESTDIR BUILD_DIR VERSION
#
# install:  installs the build into DESTDIR with prefix /usr and runs the installed
#           program's --version.
# files:    every file a desktop needs is where freedesktop and Debian expect it.
# desktop:  the desktop entry passes desktop-file-validate.
# metainfo: the AppStream metainfo passes appstreamcli validate --no-net.
# manpage:  the manual page renders without a warning.
# mime:     the types the desktop entry opens are the shared MIME database's own, and
#           they match a real .fb2 book and a zipped one.
# Exits 77 (skipped) when a tool it needs is missing.
set -u
check=$1
dest=$2
build=$3
version=$4
id=org.tarnwell.Quillfold
share="$dest/usr/share"
desktop="$share/applications/$id.desktop"
status=0

fail() {
    echo "FAIL: $*"
    status=1
}

need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "SKIP: $1 is not installed"
        exit 77
    fi
}

case "$check" in
install)
    rm -rf "$dest"
    DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null || exit 1
    out=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen "$dest/usr/bin/quillfold" --version 2>/dev/null)
    [ "$out" = "Quillfold $version" ] || fail "installed --version printed '$out'"
    ;;
files)
    for f in \
        "$dest/usr/bin/quillfold" \
        "$desktop" \
        "$share/metainfo/$id.metainfo.xml" \
        "$share/man/man1/quillfold.1.gz" \
        "$share/icons/hicolor/scalable/apps/$id.svg" \
        "$share/doc/quillfold/copyright"; do
        [ -s "$f" ] || fail "missing $f"
    done
    for size in 16 24 32 48 64 128 256; do
        png="$share/icons/hicolor/${size}x${size}/apps/$id.png"
        [ -s "$png" ] || { fail "missing $png"; continue; }
        # A PNG's width and height are big-endian words at bytes 16 and 20.
        dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
        [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
    done
    [ -x "$dest/usr/bin/quillfold" ] || fail "the program is not executable"
    # Nothing installed may point back into the build folder.
    if grep -rlF "$build" "$share" >/dev/null 2>&1; then
        fail "installed files name the build folder: $(grep -rlF "$build" "$share")"
    fi
    ;;
desktop)
    need desktop-file-validate
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    grep -q '^Exec=quillfold %F$' "$desktop" || fail "Exec line"
    grep -q "^Icon=$id\$" "$desktop" || fail "Icon line"
    grep -q '^GenericName=E-book Editor$' "$desktop" || fail "GenericName"
    grep -q '^Name\[ru\]=' "$desktop" || fail "no Russian name"
    grep -q '^Comment\[ru\]=' "$desktop" || fail "no Russian comment"
    ;;
metainfo)
    need appstreamcli
    appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli"
    grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" \
        || fail "the release is not $version"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
        "$share/metainfo/$id.metainfo.xml" || fail "launchable"
    ;;
manpage)
    need man
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/quillfold.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warnings: $warnings"
    page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/quillfold.1.gz" 2>/dev/null)
    for option in --resave --check --report --encoding --format --shard --resume --help --version \
            "EXIT STATUS" FILES EXAMPLES; do
        echo "$page" | grep -q -- "$option" || fail "the manual page lacks $option"
    done
    ;;
mime)
    db=/usr/share/mime/packages/freedesktop.org.xml
    if [ ! -f "$db" ]; then
        echo "SKIP: the shared MIME database ($db) is not installed"
        exit 77
    fi
    need python3
    types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' ')
    [ -n "$types" ] || fail "the desktop entry opens no type"
    corpus="${FB_SHARED_DIR:-}/corpus"
    python3 - "$db" "$corpus" $types <<'PY' || status=1
import fnmatch, io, os, sys, zipfile
import xml.etree.ElementTree as ET

db, corpus, types = sys.argv[1], sys.argv[2], sys.argv[3:]
ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
known = {}
for t in ET.parse(db).getroot().iter(ns + "mime-type"):
    known[t.get("type")] = [g.get("pattern") for g in t.iter(ns + "glob")]
ok = True
for t in types:
    if t not in known:
        print("FAIL: %s is not in the shared MIME database" % t)
        ok = False
if not os.path.isdir(corpus):
    print("corpus not found at %s: the file match is not tried" % corpus)
    sys.exit(0 if ok else 1)

book = next(os.path.join(corpus, d, f) for d in sorted(os.listdir(corpus))
            if os.path.isdir(os.path.join(corpus, d))
            for f in sorted(os.listdir(os.path.join(corpus, d))) if f.endswith(".fb2"))
data = open(book, "rb").read()
# A zipped copy of the book, named as such books are.
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(os.path.basename(book), data)
for name, head in ((os.path.basename(book), data[:256]),
                   (os.path.basename(book) + ".zip", buf.getvalue()[:256])):
    matched = [t for t in types if any(fnmatch.fnmatch(name, g) for g in known.get(t, []))]
    if not matched:
        print("FAIL: no type of the desktop entry matches %s" % name)
        ok = False
    else:
        print("%s -> %s" % (name, matched[0]))
zipped = buf.getvalue()
if not (zipped.startswith(b"PK\x03\x04") and b".fb2" in zipped[30:256]):
    print("FAIL: the zipped book does not match the database's magic for zipped FB2")
    ok = False
if b"<FictionBook" not in data[:256 + 512]:
    print("note: %s has no <FictionBook within its first bytes" % book)
sys.exit(0 if ok else 1)
PY
    ;;
*)
    echo "unknown check $check"
    exit 2
    ;;
esac
exit $status
