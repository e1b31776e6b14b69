#!/usr/bin/env python3
"""Compare two FB2 files by meaning.

Usage:
    tools/fb2-compare.py ORIGINAL.fb2 COPY.fb2        compare; exit 0 when equal
    tools/fb2-compare.py --dump BOOK.fb2              print the canonical form
    tools/fb2-compare.py --text ORIGINAL.fb2 COPY.fb2 compare only the text, the
                                                      attributes and the comments

Typical use: check that opening and saving a book keeps everything in it,

    quillfold --resave book.fb2 /tmp/copy.fb2 && tools/fb2-compare.py book.fb2 /tmp/copy.fb2

Both files are reduced to a canonical form that leaves out only what FB2 gives no
meaning to, and the forms are compared line by line; the first differences are
printed. Left out or unified:

- white space that is not content: runs of XML white space (space, tab, CR, LF)
  count as one space; white space between block elements and at the start and end
  of a paragraph is dropped (a no-break space is text and always counts);
- the order of attributes and the namespace prefixes of element and attribute
  names (l:href, xlink:href and href are the same), and namespace declarations;
- letter case of element and attribute names;
- a `p` with neither attributes nor content, which is the same as `empty-line`;
- `binary` elements that nothing refers to, and the order of `binary` elements;
  a binary is compared by its decoded bytes, and its content type by the image
  format those bytes have (so image/jpg and image/jpeg are the same);
- the attributes of the FictionBook root and of `stylesheet`; the text of all
  `stylesheet` elements is taken as one, white space around braces, colons and
  semicolons left out;
- the XML declaration, document type and processing instructions.

Everything else must be identical: the element tree, attribute values, text and
comments.

With --text the element structure is left out: the text of the book (white space
collapsed), the set of attributes (name and value, wherever they stand) and the
comments must be the same. It shows whether a copy whose structure changed has
still kept every word.

Exit status: 0 equal, 1 different, 2 a file cannot be read or parsed.
"""

import base64
import codecs
import difflib
import hashlib
import re
import sys
import xml.parsers.expat

XML_SPACE = re.compile(r"[ \t\r\n]+")

# Elements whose content is running text, where white space between inline
# elements separates words.
PARAGRAPHS = {"p", "v", "subtitle", "text-author", "td", "th"}
# Elements inside running text.
INLINE = {"strong", "emphasis", "strikethrough", "sub", "sup", "code", "style", "a", "image"}


class Node:
    __slots__ = ("name", "attrs", "children")

    # attrs: (name, value) pairs; two attributes whose names differ only in letter
    # case stay two pairs.

    def __init__(self, name, attrs):
        self.name = name
        self.attrs = attrs
        self.children = []


def local(name):
    return name.rsplit(":", 1)[-1].lower()


# How the document's first bytes name its encoding, as Quillfold reads them: a
# byte-order mark, or the way the first "<" is written in the wider Unicode
# encodings (the bytes of the mark, how many of them are the mark, the encoding).
MARKS = (
    (b"\x00\x00\xfe\xff", 4, "utf-32-be"),
    (b"\xff\xfe\x00\x00", 4, "utf-32-le"),
    (codecs.BOM_UTF8, 3, "utf-8"),
    (b"\xfe\xff", 2, "utf-16-be"),
    (b"\xff\xfe", 2, "utf-16-le"),
    (b"<\x00\x00\x00", 0, "utf-32-le"),
    (b"\x00\x00\x00<", 0, "utf-32-be"),
    (b"<\x00", 0, "utf-16-le"),
    (b"\x00<", 0, "utf-16-be"),
)
DECLARATION = re.compile(r"\sencoding\s*=\s*([\"'])([^\"']*)\1")


def lookup_encoding(label):
    """The codec an encoding label names. Quillfold's toolkit matches labels leniently,
    letters and digits alone counting ("Windows-1?251" is windows-1251); so here."""
    try:
        return codecs.lookup(label).name
    except LookupError:
        pass
    key = re.sub(r"[^a-z0-9]", "", label.lower())
    import encodings.aliases
    for alias, codec in encodings.aliases.aliases.items():
        if re.sub(r"[^a-z0-9]", "", alias) == key:
            return codecs.lookup(codec).name
    for candidate in (key, re.sub(r"^windows", "cp", key), re.sub(r"^koi8", "koi8_", key)):
        try:
            return codecs.lookup(candidate).name
        except LookupError:
            continue
    return None


def encoding_of(data):
    """The encoding and the length of the mark, decided as Quillfold decides them:
    the mark wins over the declaration; a declaration is read only when the bytes
    start with "<?xml", and one that names a Unicode encoding for bytes written one
    byte a character means UTF-8; no declaration means UTF-8."""
    for mark, size, encoding in MARKS:
        if data.startswith(mark):
            return encoding, size
    if not data.startswith(b"<?xml"):
        return "utf-8", 0
    end = data.find(b"?>")
    if end < 0:
        return "utf-8", 0
    match = DECLARATION.search(data[:end].decode("latin-1"))
    if not match:
        return "utf-8", 0
    name = lookup_encoding(match.group(2))
    if name is None:
        return "utf-8", 0
    if name.startswith(("utf-16", "utf-32", "utf_16", "utf_32")) or name in ("utf-8", "utf-8-sig"):
        return "utf-8", 0
    return name, 0


def byte_as_code_point(error):
    """A byte a single-byte code page leaves undefined (0x98 of windows-1251) reads as
    the code point of its value, as the toolkit's (and the WHATWG) tables have it."""
    return chr(error.object[error.start]), error.start + 1


codecs.register_error("fb2-compare-byte", byte_as_code_point)


def decode(data):
    """The document's text, decoded by its byte-order mark or its declaration."""
    encoding, size = encoding_of(data)
    if encoding.startswith(("utf", "UTF")):
        return data[size:].decode(encoding)
    return data[size:].decode(encoding, "fb2-compare-byte")


def parse(path):
    with open(path, "rb") as f:
        text = decode(f.read())
    # The text is handed over decoded; its declaration must not name another encoding.
    text = re.sub(r"^\s*<\?xml[^>]*\?>", "", text, count=1)
    root = Node("#document", [])
    stack = [root]
    parser = xml.parsers.expat.ParserCreate("UTF-8")  # no namespace processing

    def start(name, attrs):
        node = Node(local(name), [])
        for key, value in attrs.items():
            if key == "xmlns" or key.startswith("xmlns:"):
                continue
            node.attrs.append((local(key), value))
        node.attrs.sort()
        stack[-1].children.append(node)
        stack.append(node)

    def end(name):
        stack.pop()

    def chars(data):
        children = stack[-1].children
        if children and isinstance(children[-1], str):
            children[-1] += data
        else:
            children.append(data)

    def comment(data):
        stack[-1].children.append(("#comment", data))

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = chars
    parser.CommentHandler = comment
    parser.Parse(text.encode("utf-8"), True)
    return root


def image_format(data):
    signatures = ((b"\x89PNG\r\n\x1a\n", "png"), (b"\xff\xd8", "jpeg"), (b"GIF8", "gif"),
                  (b"BM", "bmp"), (b"II*\0", "tiff"), (b"MM\0*", "tiff"))
    for magic, name in signatures:
        if data.startswith(magic):
            return name
    if data[:4] == b"RIFF" and data[8:12] == b"WEBP":
        return "webp"
    return None


def content_type_format(value):
    value = value.strip().lower()
    if value.startswith("image/"):
        value = value[6:]
    return {"jpg": "jpeg", "pjpeg": "jpeg", "x-png": "png", "x-ms-bmp": "bmp"}.get(value, value)


class Canonical:
    def __init__(self, document):
        self.lines = []
        self.fiction = next((c for c in document.children
                             if isinstance(c, Node) and c.name == "fictionbook"), None)
        self.refs = set()
        self.collect_refs(document)
        for child in document.children:
            if isinstance(child, tuple):
                self.lines.append("comment %r" % child[1])
            elif isinstance(child, Node):
                self.root(child)

    def collect_refs(self, node):
        for key, value in node.attrs:
            if key == "href" and value.startswith("#"):
                self.refs.add(value[1:])
        for child in node.children:
            if isinstance(child, Node):
                self.collect_refs(child)

    def root(self, node):
        self.lines.append("<%s>" % node.name)
        styles = []
        binaries = []
        for child in node.children:
            if isinstance(child, tuple):
                self.lines.append("  comment %r" % child[1])
            elif isinstance(child, Node):
                if child.name == "stylesheet":
                    styles.append(self.text_of(child))
                elif child.name == "binary":
                    binaries.append(child)
                else:
                    self.element(child, 1)
        style = XML_SPACE.sub(" ", "".join(styles)).strip()
        style = re.sub(r"\s*([{};:])\s*", r"\1", style)
        if style:
            self.lines.append("  stylesheet %r" % style)
        for binary in sorted(binaries, key=lambda b: dict(b.attrs).get("id", "")):
            attrs = dict(binary.attrs)
            name = attrs.get("id", "")
            if name not in self.refs:
                continue
            text = re.sub(r"\s+", "", self.text_of(binary))
            try:
                data = base64.b64decode(text)
            except ValueError:
                data = text.encode("latin-1", "replace")
            kind = image_format(data)
            if kind is None and "content-type" in attrs:
                kind = content_type_format(attrs["content-type"])
            extra = {k: v for k, v in attrs.items() if k not in ("id", "content-type")}
            self.lines.append("  binary %r %s %s %d bytes sha1 %s" % (
                name, kind, sorted(extra.items()), len(data), hashlib.sha1(data).hexdigest()))
            for offset, comment in binary_comments(binary):
                self.lines.append("    comment %r after %d base64 characters" % (comment, offset))
        self.lines.append("</%s>" % node.name)

    @staticmethod
    def text_of(node):
        parts = []
        for child in node.children:
            if isinstance(child, str):
                parts.append(child)
        return "".join(parts)

    def element(self, node, depth):
        pad = "  " * depth
        if node.name in ("p", "empty-line") and not node.attrs and self.is_empty(node):
            self.lines.append(pad + "<empty-line>")
            return
        attrs = " ".join("%s=%r" % kv for kv in node.attrs)
        self.lines.append(pad + "<%s%s>" % (node.name, " " + attrs if attrs else ""))
        if node.name in PARAGRAPHS:
            self.running_text(node, depth + 1)
        else:
            for child in node.children:
                if isinstance(child, tuple):
                    self.lines.append(pad + "  comment %r" % child[1])
                elif isinstance(child, Node):
                    self.element(child, depth + 1)
                else:
                    text = XML_SPACE.sub(" ", child).strip()
                    if text:
                        self.lines.append(pad + "  text %r" % text)
        self.lines.append(pad + "</%s>" % node.name)

    @staticmethod
    def is_empty(node):
        for child in node.children:
            if isinstance(child, (Node, tuple)):
                return False
            if XML_SPACE.sub("", child):
                return False
        return True

    def running_text(self, node, depth):
        """Paragraph content as a flat list of tokens; a space that follows a space
        (across inline tags) or stands at either end counts for nothing."""
        tokens = []

        def walk(n):
            for child in n.children:
                if isinstance(child, str):
                    tokens.append(["text", XML_SPACE.sub(" ", child)])
                elif isinstance(child, tuple):
                    tokens.append(["comment", child[1]])
                else:
                    attrs = " ".join("%s=%r" % kv for kv in child.attrs)
                    tokens.append(["start", child.name + (" " + attrs if attrs else "")])
                    walk(child)
                    tokens.append(["end", child.name])

        walk(node)
        space = True  # at the start a space counts for nothing
        for token in tokens:
            if token[0] == "text":
                if space and token[1].startswith(" "):
                    token[1] = token[1][1:]
                if token[1]:
                    space = token[1].endswith(" ")
        for token in reversed(tokens):
            if token[0] == "text":
                token[1] = token[1].rstrip(" ")
                if token[1]:
                    break
        pad = "  " * depth
        for kind, value in tokens:
            if kind == "text":
                if value:
                    self.lines.append(pad + "text %r" % value)
            elif kind == "comment":
                self.lines.append(pad + "comment %r" % value)
            elif kind == "start":
                self.lines.append(pad + "<%s>" % value)
            else:
                self.lines.append(pad + "</%s>" % value)


BASE64_CHAR = re.compile(r"[A-Za-z0-9+/=]")


def binary_comments(binary):
    """The comments inside a binary element, each with the number of base64
    characters (padding included) before it: the place it keeps in the same bytes."""
    comments = []
    count = 0
    for child in binary.children:
        if isinstance(child, str):
            count += len(BASE64_CHAR.findall(child))
        elif isinstance(child, tuple):
            comments.append((count, child[1]))
    return comments


def references(node, refs):
    for key, value in node.attrs:
        if key == "href" and value.startswith("#"):
            refs.add(value[1:])
    for child in node.children:
        if isinstance(child, Node):
            references(child, refs)
    return refs


def canonical(path):
    return Canonical(parse(path)).lines


def text_form(path):
    """The words, attributes and comments of the book, its structure left out."""
    words = []  # the text pieces, in document order
    attributes = []
    comments = []
    binaries = []

    def walk(node, top):
        if node.name == "binary":
            # A binary nothing refers to is not part of the book; the comments inside
            # one that is count where they stand in it.
            # Binaries have no order of their own: theirs are listed by binary.
            name = dict(node.attrs).get("id", "")
            if name in refs:
                binaries.append((name, ["comment %r in binary %r" % (c, name)
                                        for _, c in binary_comments(node)]))
            return
        if node.name == "stylesheet":
            return
        if not top:
            attributes.extend("%s=%r" % kv for kv in node.attrs)
        for child in node.children:
            if isinstance(child, str):
                words.append(child)
            elif isinstance(child, tuple):
                comments.append("comment %r" % child[1])
            elif child.name in INLINE:
                walk(child, False)
            else:
                # The edges of a block element separate words.
                words.append(" ")
                walk(child, child.name == "fictionbook")
                words.append(" ")

    document = parse(path)
    refs = references(document, set())
    walk(document, True)
    # Text of neighbouring elements runs together, so a word split or merged by the
    # copy shows.
    text = XML_SPACE.split("".join(words))
    for _, inside in sorted(binaries):
        comments.extend(inside)
    return ["text " + w for w in text if w] + sorted(attributes) + comments


def main(argv):
    form = canonical
    if len(argv) == 4 and argv[1] == "--text":
        form = text_form
        argv = argv[:1] + argv[2:]
    elif len(argv) == 3 and argv[1] == "--dump":
        try:
            lines = canonical(argv[2])
        except (OSError, xml.parsers.expat.ExpatError) as e:
            print("%s: %s" % (argv[2], e), file=sys.stderr)
            return 2
        print("\n".join(lines))
        return 0
    if len(argv) != 3:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    forms = []
    for path in argv[1:]:
        try:
            forms.append(form(path))
        except (OSError, xml.parsers.expat.ExpatError) as e:
            print("%s: %s" % (path, e), file=sys.stderr)
            return 2
    if forms[0] == forms[1]:
        return 0
    diff = list(difflib.unified_diff(forms[0], forms[1], argv[1], argv[2], n=2, lineterm=""))
    print("\n".join(diff[:60]))
    if len(diff) > 60:
        print("... %d more lines of differences" % (len(diff) - 60))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
